// The one command-line parser: every value is checked whole against its option's description.
#include "programs/options.h"

#include <algorithm>
#include <charconv>

namespace skirmish {
namespace {

// A whole number, digits only: no sign, no spaces, nothing after it.
bool whole(const std::string& s, uint64_t& out) {
    // A false result says nothing about out, so callers must test the result first: "12x" has
    // already written 12 when the text after the number is refused.
    if (s.empty() || s[0] < '0' || s[0] > '9') return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Both tests are needed: ec catches a number too big for 64 bits, and the pointer catches
    // digits followed by something else.
    return ec == std::errc{} && p == s.data() + s.size();
}

// Splits at the first x, so "800x600x2" leaves "600x2" for the height, which whole() refuses, as
// it does the empty half of "x600".
bool wholeSize(const std::string& s, uint64_t& w, uint64_t& h) {
    const auto x = s.find('x');
    return x != std::string::npos && whole(s.substr(0, x), w) && whole(s.substr(x + 1), h);
}

// Whole numbers separated by commas, none left out.
bool wholeNumbers(const std::string& s, std::vector<uint64_t>& out) {
    out.clear();
    // The loop runs while at <= size, so an empty text or a trailing comma still yields one last
    // empty piece, which is refused. For "150,50,5" the pieces start at 0, 4 and 7; then at
    // becomes 9, past the size of 8, and the loop ends.
    for (std::size_t at = 0; at <= s.size();) {
        const std::size_t comma = std::min(s.find(',', at), s.size());
        uint64_t n = 0;
        if (!whole(s.substr(at, comma - at), n)) return false;
        out.push_back(n);
        at = comma + 1;
    }
    return true;
}

std::string quoted(const std::string& v) {
    return "\"" + v + "\"";
}

// Turns "a|b|c" into "a, b or c": the piece that reaches the end of the text gets " or " before
// it, unless it is also the first.
std::string choicesSaid(const char* choices) {
    std::string all = choices, said;
    for (std::size_t start = 0; start <= all.size();) {
        const std::size_t bar = std::min(all.find('|', start), all.size());
        const std::string one = all.substr(start, bar - start);
        if (!said.empty()) said += bar == all.size() ? " or " : ", ";
        said += one;
        start = bar + 1;
    }
    return said;
}

bool isChoice(const char* choices, const std::string& v) {
    const std::string all = std::string("|") + choices + "|";
    // The bars around both texts make the match whole, so "eas" is not found in "|easy|". A value
    // with a bar of its own must be refused first, or "hu|en" would pass as one choice.
    return !v.empty() && v.find('|') == std::string::npos && all.find("|" + v + "|") != all.npos;
}

// Checks a value against its description; the message names what the option takes.
bool checkValue(const OptionSpec& o, const std::string& v, std::string& error) {
    const std::string name = o.name;
    switch (o.kind) {
        case OptionKind::flag:
            return true;
        case OptionKind::number: {
            uint64_t n = 0;
            // n >= lo has to come before the subtraction, which would wrap around in unsigned
            // numbers. With 25 to 200 in steps of 25, 75 leaves 50 % 25 = 0 and passes, while 80
            // leaves 55 % 25 = 5 and fails. A step of 0 in a table would divide by zero.
            if (whole(v, n) && n >= o.lo && n <= o.hi && (n - o.lo) % o.step == 0) return true;
            error = name + " takes " +
                    (o.step > 1 ? std::to_string(o.lo) + " to " + std::to_string(o.hi) +
                                      " in steps of " + std::to_string(o.step)
                                : "a whole number from " + std::to_string(o.lo) + " to " +
                                      std::to_string(o.hi)) +
                    ", not " + quoted(v);
            return false;
        }
        case OptionKind::size: {
            uint64_t w = 0, h = 0;
            // The stricter of the two lower bounds holds for each side: lo 1 with minW 320 asks
            // for a width of at least 320. The upper bound is shared by both sides.
            const uint64_t loW = std::max<uint64_t>(o.lo, static_cast<uint64_t>(o.minW));
            const uint64_t loH = std::max<uint64_t>(o.lo, static_cast<uint64_t>(o.minH));
            if (wholeSize(v, w, h) && w >= loW && h >= loH && w <= o.hi && h <= o.hi) return true;
            error = name + " takes WxH from " + std::to_string(loW) + "x" + std::to_string(loH) +
                    " to " + std::to_string(o.hi) + "x" + std::to_string(o.hi) + ", not " +
                    quoted(v);
            return false;
        }
        case OptionKind::numbers: {
            std::vector<uint64_t> n;
            if (wholeNumbers(v, n) && n.size() == o.count &&
                std::all_of(n.begin(), n.end(), [&](uint64_t k) { return k >= o.lo && k <= o.hi; }))
                return true;
            error = name + " takes " + o.value + ", " + std::to_string(o.count) +
                    " whole numbers from " + std::to_string(o.lo) + " to " + std::to_string(o.hi) +
                    ", not " + quoted(v);
            return false;
        }
        case OptionKind::choice:
            if (isChoice(o.choices, v)) return true;
            error = name + " takes " + choicesSaid(o.choices) + ", not " + quoted(v);
            return false;
        case OptionKind::text:
            // rfind with position 0 looks only at the start of the text. A leading "--" means that
            // the value was left out and the next option was taken for it.
            if (v.empty() || v.rfind("--", 0) == 0)
                return error = name + " takes " + o.value + ", not " + quoted(v), false;
            return true;
        case OptionKind::file:
        case OptionKind::folder: {
            const char* what = o.kind == OptionKind::file ? "a file name" : "a folder name";
            if (v.empty()) return error = name + " needs " + what, false;
            if (v.rfind("--", 0) == 0 || (v == "-" && !o.dash))
                return error = name + " takes " + what + ", not " + quoted(v), false;
            return true;
        }
    }
    // Every kind returns inside the switch, so this is reached only by a value outside the
    // enumeration.
    return false;
}

}  // namespace

// text() throws when the option was not given, so ask has() first. The result of whole() can be
// ignored for a number option, because parseOptions stores only text that has passed the same
// check.
uint64_t GivenOptions::number(const std::string& name) const {
    uint64_t n = 0;
    whole(text(name), n);
    return n;
}

Size GivenOptions::size(const std::string& name) const {
    uint64_t w = 0, h = 0;
    wholeSize(text(name), w, h);
    // The casts keep the value only if the option's hi fits in 32 signed bits.
    return {static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

std::vector<uint64_t> GivenOptions::numbers(const std::string& name) const {
    std::vector<uint64_t> out;
    wholeNumbers(text(name), out);
    return out;
}

bool parseOptions(std::span<const OptionSpec> table, int argc, const char* const* argv,
                  GivenOptions& out, std::string& error) {
    // Forgets an earlier command line. After a failure, the options read before the fault stay in
    // out, so the caller must look at the result.
    out.values_.clear();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Both spellings are stored as "--help", so giving the two together counts as giving it
        // twice.
        const std::string name = a == "-h" ? "--help" : a;
        const auto spec = std::find_if(table.begin(), table.end(),
                                       [&](const OptionSpec& o) { return name == o.name; });
        const bool always = name == "--help" || name == "--version";
        if (spec == table.end() && !always) return error = "unknown option " + quoted(a), false;
        if (out.values_.count(name)) return error = a + " is given twice", false;
        // always is tested first because spec may be the table's end for --help and --version. The
        // empty text stored below is enough for has().
        if (always || spec->kind == OptionKind::flag) {
            out.values_[name] = "";
            continue;
        }
        if (i + 1 >= argc) return error = a + " needs a value", false;
        // The next argument is taken as the value whatever it looks like, and the loop does not
        // read it again as an option. In "--seed --mute" it is therefore checkValue that refuses
        // "--mute".
        const std::string v = argv[++i];
        if (!checkValue(*spec, v, error)) return false;
        out.values_[name] = v;
    }
    return true;
}

std::string optionHelp(std::span<const OptionSpec> table) {
    // The first pass finds the longest head, so the subtraction in the second cannot go below
    // zero. With a width of 10, "--seed N" is 8 long and gets 4 spaces before its help.
    std::size_t width = 0;
    auto head = [](const OptionSpec& o) {
        return std::string(o.name) + (o.kind == OptionKind::flag ? "" : std::string(" ") + o.value);
    };
    for (const OptionSpec& o : table)
        width = std::max(width, head(o).size());
    std::string text;
    for (const OptionSpec& o : table) {
        const std::string h = head(o);
        std::string range;
        if (o.kind == OptionKind::number)
            range = " (" + std::to_string(o.lo) + " to " + std::to_string(o.hi) +
                    (o.step > 1 ? ", in steps of " + std::to_string(o.step) : "") + ")";
        text += "  " + h + std::string(width - h.size() + 2, ' ') + o.help + range + "\n";
    }
    return text;
}

Rules rulesFrom(const GivenOptions& given) {
    Rules asked;
    asked.fullView = given.has("--full-view");
    asked.guard = given.has("--guard");
    asked.unitBoxes = given.has("--unit-boxes");
    // has() guards text(), which would throw without the option; a name that difficultyNamed does
    // not know also falls back to normal.
    const Difficulty level =
        given.has("--difficulty")
            ? difficultyNamed(given.text("--difficulty")).value_or(Difficulty::normal)
            : Difficulty::normal;
    // asked holds only the switches given on the command line; the rules to play by are the ones
    // returned here.
    return rulesOnLevel(level, asked);
}

}  // namespace skirmish
