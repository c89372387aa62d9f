// The page's files: the path checked before the disk is asked, the file found through every link
// and kept only when it is still inside the folder, then kept in memory with its tag and its
// packed bytes until it changes on disk.
#include "server/http_site.h"

#include <zlib.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace skirmish {

namespace {

namespace fs = std::filesystem;

// What is packed when it shrinks: text, the module, and pictures and sounds stored unpacked.
constexpr std::string_view kPacked[] = {".html", ".js",  ".wasm", ".bmp", ".bin", ".png",
                                        ".wav",  ".txt", ".json", ".css", ".svg", ".webmanifest"};

// Pairs an extension, dot included, with the Content-Type it is served under. The views point at
// string literals, so typeOf can hand one out without a copy.
struct Type {
    std::string_view extension, type;
};
constexpr Type kTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".txt", "text/plain; charset=utf-8"},
    {".json", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".wasm", "application/wasm"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".bmp", "image/bmp"},
    {".ico", "image/vnd.microsoft.icon"},
    {".wav", "audio/x-wav"},
};

// The last dot counts only when it comes after the last slash: "a.b/c" has no extension and
// "x.min.js" gives ".js". The result is a view into `path`, so it must not outlive it. Case is
// kept, so ".PNG" matches nothing in the two tables.
std::string_view extensionOf(std::string_view path) {
    const std::size_t slash = path.rfind('/'), dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return path.substr(dot);
}

// A file whose extension is missing or not in kTypes still gets a type, the one for plain bytes.
std::string_view typeOf(std::string_view path) {
    const std::string_view ext = extensionOf(path);
    for (const Type& t : kTypes)
        if (t.extension == ext) return t.type;
    return "application/octet-stream";
}

bool packs(std::string_view path) {
    const std::string_view ext = extensionOf(path);
    for (std::string_view p : kPacked)
        if (p == ext) return true;
    return false;
}

// The tag depends on the bytes alone, so a file rewritten with the same content keeps its tag. The
// quotes are part of an ETag. At its longest the text is 16 + 1 + 16 digits and dash, 2 quotes and
// the NUL, 36 of the 48 bytes; an empty body gives "cbf29ce484222325-0" in quotes.
std::string tagOf(const std::string& body) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : body)
        h = (h ^ c) * 1099511628211ull;
    char tag[48];
    std::snprintf(tag, sizeof tag, "\"%016llx-%llx\"", static_cast<unsigned long long>(h),
                  static_cast<unsigned long long>(body.size()));
    return tag;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether `within` is `root` or a path inside it (both canonical).
bool inside(const std::string& within, const std::string& root) {
    // The byte after the common prefix has to be a slash; without that test "/srv/site2/a" would
    // pass as being inside "/srv/site".
    return within == root ||
           (within.size() > root.size() && within.compare(0, root.size(), root) == 0 &&
            within[root.size()] == '/');
}

// Walks the comma-separated If-None-Match list. A tag made by tagOf holds no comma, so splitting
// there cannot cut one in two. An empty list matches nothing, which leads to the full answer.
bool tagListed(std::string_view list, const std::string& tag) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
            item.remove_suffix(1);
        // If-None-Match is compared weakly, so a tag sent back with the weak mark still counts as
        // the same file.
        if (item.substr(0, 2) == "W/") item.remove_prefix(2);
        if (item == tag || item == "*") return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// The length is that of the text even for HEAD, where the body itself stays empty.
SiteAnswer plain(unsigned status, std::string text, bool head) {
    SiteAnswer a;
    a.status = status;
    a.headers = {{"Content-Type", "text/plain; charset=utf-8"}, {"Cache-Control", "no-cache"}};
    a.length = text.size();
    if (!head) a.body = std::move(text);
    return a;
}

}  // namespace

bool sitePath(std::string_view target, std::string& path) {
    const std::size_t query = target.find_first_of("?#");
    // The query is cut off before decoding, so an escaped "%3F" stays a question mark in the
    // file's name. With neither mark present, `query` is npos and the whole target is kept.
    target = target.substr(0, query);
    if (target.empty() || target.front() != '/') return false;
    path.clear();
    for (std::size_t i = 1; i < target.size(); ++i) {
        char c = target[i];
        if (c == '%') {
            // Both digits must lie within the target before either is read, and the second is
            // looked at only when the first is good. "%2F" gives 2 and 15, hence 47, a slash; "%4"
            // at the end gives -1 and is refused.
            const int hi = i + 2 < target.size() ? hexDigit(target[i + 1]) : -1;
            const int lo = hi >= 0 ? hexDigit(target[i + 2]) : -1;
            if (lo < 0) return false;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        // Tested after decoding, so "%00" and "%5C" are refused like the bare characters.
        if (c == '\0' || c == '\\') return false;
        // Joining a folder with an absolute path yields the absolute path alone, so leading
        // slashes are dropped: "//etc/x" becomes "etc/x".
        if (c == '/' && path.empty()) continue;  // "//etc" is no absolute path either
        path += c;
    }
    // No segment may climb out; empty and "." segments are harmless.
    std::size_t from = 0;
    // Runs over the decoded text, so "%2e%2e" is caught as well. For "a/../b" the segments start
    // at 0, 2 and 5, and the second one refuses the path. A last segment ends at path.size(),
    // which moves `from` past the end and stops the loop; a name such as "..a" passes.
    while (from <= path.size()) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        if (path.compare(from, slash - from, "..") == 0 && slash - from == 2) return false;
        from = slash + 1;
    }
    return true;
}

bool gzipped(std::string_view data, std::string& out) {
    z_stream z{};
    // 15 bits of window, +16: a gzip wrapper, with no name and a zero time.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // Room for the worst case, so that a single deflate call with Z_FINISH can complete the
    // stream; the buffer is cut to the bytes written afterwards.
    out.resize(deflateBound(&z, data.size()) + 32);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int done = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return done == Z_STREAM_END;
}

// The names come from fixed tables because HTTP dates are in English whatever the locale. 0 gives
// "Thu, 01 Jan 1970 00:00:00 GMT".
std::string httpDate(int64_t seconds) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday % 7],
                  tm.tm_mday, kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return text;
}

Site::Site(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    // Resolved through its links once, since answer() compares it with paths that are resolved
    // too. If the folder cannot be resolved or is no folder, root_ stays empty and present() is
    // false.
    const fs::path root = fs::canonical(folder, ec);
    if (!ec && fs::is_directory(root, ec)) root_ = root.string();
    while (root_.size() > 1 && root_.back() == '/')
        root_.pop_back();
}

// Gives the kept copy while both time and size on disk are unchanged, and otherwise reads the file
// anew. The pointer belongs to files_ and holds only until the next call for the same path, which
// may replace the entry.
const Site::File* Site::file(const std::string& path, std::string& error) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    const auto modified = ec ? fs::file_time_type{} : fs::last_write_time(path, ec);
    if (ec) return error = ec.message(), nullptr;
    const int64_t stamp = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::file_clock::to_sys(modified).time_since_epoch())
                              .count();
    // This makes an empty entry for a new path, which is why a null is tested for next and why a
    // failed read erases the entry again.
    auto& kept = files_[path];
    if (kept && kept->modified == stamp && kept->size == size) return kept.get();
    std::ifstream in(path, std::ios::binary);
    auto f = std::make_shared<File>();
    f->body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return files_.erase(path), error = "unreadable", nullptr;
    f->modified = stamp;
    f->size = size;
    f->etag = tagOf(f->body);
    // Packed bytes that are no smaller than the body are thrown away; answer() takes an empty
    // `packed` to mean that the file goes out as it is.
    if (packs(path) && (!gzipped(f->body, f->packed) || f->packed.size() >= f->body.size()))
        f->packed.clear();
    kept = std::move(f);
    return kept.get();
}

SiteAnswer Site::answer(const SiteQuestion& q) {
    const bool head = q.method == "HEAD";
    if (!head && q.method != "GET") {
        SiteAnswer a = plain(405, "only GET and HEAD are answered\n", false);
        a.headers.emplace_back("Allow", "GET, HEAD");
        return a;
    }
    std::string path;
    if (!sitePath(q.target, path)) return plain(403, "not a path of the site\n", head);
    if (root_.empty())
        return plain(404, "no page here: skirmish-server --site DIR serves one\n", head);
    std::error_code ec;
    // Resolving fails when nothing exists there, which is the 404. A link that leads outside the
    // folder resolves to its real place and is refused by the next test.
    fs::path found = fs::canonical(fs::path(root_) / path, ec);
    if (ec) return plain(404, "not found\n", head);
    if (!inside(found.string(), root_)) return plain(403, "not a path of the site\n", head);
    if (fs::is_directory(found, ec)) {
        // A folder's page is its index.html, asked for by the folder's name with its slash.
        if (!path.empty() && path.back() != '/') {
            // Without the slash a browser would resolve the page's relative links against the
            // parent folder. The query is carried over: "/docs?x=1" is sent to "/docs/?x=1". With
            // no query the position is npos, which substr would throw on, hence the min.
            const std::string_view target = q.target;
            const std::size_t query = target.find_first_of("?#");
            SiteAnswer a = plain(301, "moved\n", head);
            a.headers.emplace_back("Location",
                                   std::string(target.substr(0, query)) + "/" +
                                       std::string(target.substr(std::min(query, target.size()))));
            return a;
        }
        // index.html may be a link itself, so its target goes through the same test as the first
        // path.
        found = fs::canonical(found / "index.html", ec);
        if (ec) return plain(404, "not found\n", head);
        if (!inside(found.string(), root_)) return plain(403, "not a path of the site\n", head);
    }
    if (!fs::is_regular_file(found, ec)) return plain(404, "not found\n", head);
    std::string error;
    const File* f = file(found.string(), error);
    if (!f) return plain(404, "not found\n", head);
    SiteAnswer a;
    const std::string modified = httpDate(f->modified / 1000000000);
    // Decided before an encoding is chosen, because the tag is that of the unpacked body in either
    // case.
    if (tagListed(q.ifNoneMatch, f->etag)) {
        a.status = 304;
        a.headers = {{"ETag", f->etag}, {"Last-Modified", modified}, {"Cache-Control", "no-cache"}};
        return a;
    }
    const bool zipped = !f->packed.empty() && q.acceptEncoding.find("gzip") != std::string::npos;
    const std::string& data = zipped ? f->packed : f->body;
    // The type follows the resolved file, so a link is served under its target's extension and not
    // its own.
    a.headers = {{"Content-Type", std::string(typeOf(found.string()))},
                 {"ETag", f->etag},
                 {"Last-Modified", modified},
                 {"Cache-Control", "no-cache"},
                 {"Vary", "Accept-Encoding"}};
    if (zipped) a.headers.emplace_back("Content-Encoding", "gzip");
    a.length = data.size();
    if (!head) a.body = data;
    return a;
}

}  // namespace skirmish
