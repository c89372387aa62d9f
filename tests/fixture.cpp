// Worlds with the fixture's picture sizes, for tests that need no picture files; and a
// temporary folder of each test process's own.
#include "fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace skirmish::test {
namespace SKIRMISH_TEST_FILE {

// Every test process writes its files into a folder of its own, made before the first test and
// removed after the last: testing::TempDir() reads TEST_TMPDIR, so two tests running at once
// (ctest -j, or two checkouts on one machine) never share a file such as "cut.txt".
class OwnTemporaryFolder {
  public:
    OwnTemporaryFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/skirmish-tests-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;  // the system's folder then
        folder_ = pattern;
        setenv("TEST_TMPDIR", folder_.c_str(), 1);
    }
    ~OwnTemporaryFolder() {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
    OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;

  private:
    std::string folder_;
};
const OwnTemporaryFolder ownTemporaryFolder;

}  // namespace SKIRMISH_TEST_FILE

LoadedSizes fixtureSizes() {
    LoadedSizes s{};
    for (int k = 0; k < 8; ++k) {
        s[static_cast<size_t>(frameOf(Pic::puff0, k))] = {20, 20};
        s[static_cast<size_t>(frameOf(Pic::ellpuff0, k))] = {20, 20};
        s[static_cast<size_t>(frameOf(Pic::kozkat0, k))] = {30, 30};
        s[static_cast<size_t>(frameOf(Pic::ellkozkat0, k))] = {30, 30};
    }
    for (Pic p : {Pic::foepulet, Pic::ellfoepulet, Pic::laktanya, Pic::elllaktanya, Pic::lakohaz,
                  Pic::elllakohaz})
        s[static_cast<size_t>(p)] = {100, 80};
    s[static_cast<size_t>(Pic::lezertorony)] = {50, 60};
    s[static_cast<size_t>(Pic::elllezertorony)] = {50, 60};
    for (int p = static_cast<int>(Pic::epitIcon); p <= static_cast<int>(Pic::kozkatIcon); ++p)
        s[static_cast<size_t>(p)] = {64, 64};
    return s;
}

World startedWorld(FakeHost& host, int32_t screenW, int32_t screenH) {
    World w;
    FormCreate(w, screenW, screenH, fixtureSizes(), host);
    return w;
}

World emptyWorld(int32_t screenW, int32_t screenH) {
    FakeHost host;
    World w = startedWorld(host, screenW, screenH);
    w.units.clear();
    w.buildings.clear();
    w.unitCount = w.buildingCount = 0;
    return w;
}

Replayed replay(const std::string& path) {
    Script script;
    std::string error;
    EXPECT_TRUE(openScript(path, true, script, error)) << error;
    const MatchStart start = recordedStart(script.header());
    Match m(start, fixtureSizes(), std::move(script));
    const RunResult r = m.run(UINT64_MAX / 2);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(m.drain()) << m.error();
    Replayed out;
    out.w = m.world();
    out.check = checkReplay(m.script().header(), m);
    out.cut = m.script().reader->cutLine();
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace skirmish::test
