// The page's files as the match server hands them out: one folder and nothing outside it, GET
// and HEAD alone, every file with its type, an ETag (an unchanged file costs a 304 and no body),
// "no-cache" so that every load asks, and gzip wherever the packed file is smaller. No socket
// here: the server program turns a request into a question and the answer into its bytes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skirmish {

// What the site needs of a request.
struct SiteQuestion {
    std::string_view method;  // "GET", "HEAD"; anything else is refused
    std::string_view target;  // "/index.html?x=1" as the request line has it
    std::string_view ifNoneMatch, acceptEncoding;
};

struct SiteAnswer {
    unsigned status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;        // empty for HEAD and 304
    std::size_t length = 0;  // the Content-Length: the body's, or what a GET would have had
};

// The site of one folder. An empty folder name is no site: every file is 404.
class Site {
  public:
    explicit Site(const std::string& folder);
    bool present() const { return !root_.empty(); }
    const std::string& root() const { return root_; }
    SiteAnswer answer(const SiteQuestion& q);

  private:
    struct File {
        int64_t modified = 0;  // nanoseconds since the epoch
        uint64_t size = 0;
        std::string etag, body, packed;  // `packed` empty when gzip would not shrink it
    };
    const File* file(const std::string& path, std::string& error);

    std::string root_;  // canonical, without a trailing slash
    std::map<std::string, std::shared_ptr<File>> files_;
};

// The target's path as a path within the site ("/a/b.js?x" -> "a/b.js"), percent-decoded.
// False when it cannot be one: no leading slash, a "..", a backslash or NUL, a bad escape.
bool sitePath(std::string_view target, std::string& path);
// `data` packed with gzip (no name, no time: the same bytes every time).
bool gzipped(std::string_view data, std::string& out);
// "Tue, 15 Nov 1994 08:12:31 GMT" for seconds since the epoch.
std::string httpDate(int64_t seconds);

}  // namespace skirmish
