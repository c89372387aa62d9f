// Parsing the game's options: every value is checked whole, and a bad one is named.
#include "platform/game_options.h"

#include <charconv>
#include <set>

namespace skirmish {
namespace {

bool whole(const std::string& s, uint64_t max, uint64_t& out) {
    if (s.empty() || s[0] == '+' || s[0] == '-') return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size() && out <= max;
}

}  // namespace

bool parseGameOptions(int argc, const char* const* argv, GameOptions& o, std::string& error) {
    std::set<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("-", 0) == 0 && !seen.insert(a == "-h" ? "--help" : a).second)
            return error = a + " is given twice", false;
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (a == "--version") {
            o.version = true;
            continue;
        }
        if (a == "--mute") {
            o.mute = true;
            continue;
        }
        if (a != "--window" && a != "--lang" && a != "--seed" && a != "--record" &&
            a != "--replay" && a != "--resume" && a != "--speed")
            return error = "unknown option \"" + a + "\"", false;
        if (i + 1 >= argc) return error = a + " needs a value", false;
        const std::string v = argv[++i];
        uint64_t n = 0;
        if (a == "--window") {
            const auto x = v.find('x');
            uint64_t w = 0, h = 0;
            if (x == std::string::npos || !whole(v.substr(0, x), 16384, w) ||
                !whole(v.substr(x + 1), 16384, h) || w < 320 || h < 240)
                return error = "--window takes WxH from 320x240 to 16384x16384, not \"" + v + "\"",
                       false;
            o.windowW = static_cast<int32_t>(w), o.windowH = static_cast<int32_t>(h);
        } else if (a == "--lang") {
            if (v != "hu" && v != "en")
                return error = "--lang takes hu or en, not \"" + v + "\"", false;
            o.language = v == "hu" ? 0 : 1;
        } else if (a == "--seed") {
            if (!whole(v, UINT32_MAX, n))
                return error =
                           "--seed takes a whole number from 0 to 4294967295, not \"" + v + "\"",
                       false;
            o.seed = static_cast<uint32_t>(n);
        } else if (a == "--speed") {
            if (!whole(v, 200, n) || n < 25 || n % 25 != 0)
                return error = "--speed takes 25 to 200 in steps of 25, not \"" + v + "\"", false;
            o.speed = static_cast<int>(n);
        } else if (v.empty()) {
            return error = a + " needs a file name", false;
        } else if (a == "--record") {
            o.record = v;
        } else if (a == "--resume") {
            o.resume = v;
        } else {
            o.replay = v;
        }
    }
    if (!o.replay.empty() && (!o.record.empty() || o.seed || o.language || !o.resume.empty()))
        return error = "--replay takes the seed and the language from the recording", false;
    if (!o.resume.empty() && (!o.record.empty() || o.seed || o.language || o.windowW))
        return error = "--resume goes on with the recording's own seed, screen and language", false;
    return true;
}

}  // namespace skirmish
