// The random player and the invariants it checks.
#include "players/random_play.h"

#include <deque>
#include <optional>
#include <type_traits>

#include "match/fields.h"
#include "match/hash.h"
#include "match/match.h"
#include "match/recording.h"
#include "match/verbs.h"
#include "sim/tick.h"
#include "ui/minimap.h"

namespace skirmish {
namespace {

std::string num(int64_t v) {
    return std::to_string(v);
}

}  // namespace

std::vector<std::string> randomEvent(Rng& r, const World& w) {
    auto below = [&](int64_t n) { return static_cast<int64_t>(r.below(static_cast<uint32_t>(n))); };
    // A row by the weight the table gives it: every verb of the table is sent.
    int total = 0;
    for (const VerbSpec& v : scriptVerbs())
        total += v.weight;
    int pick = static_cast<int>(below(total));
    const VerbSpec* row = &scriptVerbs().front();
    for (const VerbSpec& v : scriptVerbs())
        if ((pick -= v.weight) < 0) {
            row = &v;
            break;
        }
    const VerbSpec& spec = *row;
    const Verb verb = spec.verb;
    // Keys that do something, and now and then any code; a Yes only now and then, so that most
    // matches run on.
    static const int32_t keys[] = {37, 38, 39, 40, 76, 32, 27, 13, 78, 36};
    const bool onBattlefield = verb == Verb::unit || verb == Verb::building;
    const Size map = w.mapSize();
    std::vector<std::string> words{std::string(spec.name)};
    for (std::size_t k = 0; k < spec.args.size(); ++k) {
        const ArgSpec& a = spec.args[k];
        switch (a.kind) {
            case ArgSpec::x:
                words.push_back(
                    num(onBattlefield ? below(map.w + 200) - 100 : below(w.screenW + 40) - 20));
                break;
            case ArgSpec::y:
                words.push_back(
                    num(onBattlefield ? below(map.h + 200) - 100 : below(w.screenH + 40) - 20));
                break;
            case ArgSpec::number:
                if (verb == Verb::key)
                    words.push_back(num(below(50) == 0 ? below(256) : keys[below(10)]));
                else if (verb == Verb::set) {
                    const int32_t count = words[1] == "unit" ? w.unitCount : w.buildingCount;
                    if (count == 0) return {};
                    words.push_back(num(below(count)));
                } else if (a.hi == 255 && k + 1 == spec.args.size())  // a side
                    words.push_back(num(below(2)));
                else
                    words.push_back(num(a.lo + below(a.hi - a.lo + 1)));
                break;
            case ArgSpec::word:
                if (verb == Verb::confirm)
                    words.push_back(below(20) == 0 ? "yes" : "no");
                else
                    words.emplace_back(a.words[static_cast<std::size_t>(
                        below(static_cast<int64_t>(a.words.size())))]);
                break;
            case ArgSpec::field:
                // A unit killed, a building damaged, the language switched.
                words.push_back(words[1] == "unit"       ? "alive"
                                : words[1] == "building" ? "hp"
                                                         : "language");
                break;
            case ArgSpec::value:
                words.push_back(words[1] == "unit"       ? "0"
                                : words[1] == "building" ? num(1 + below(255))
                                                         : num(below(2)));
                break;
        }
    }
    return words;
}

namespace {

// The first described field outside the range the rules keep it in, or a stored reference that
// names no entry of its list.
struct RangeCheck {
    const World& w;
    std::string who;
    std::string broken;
    std::optional<int64_t> target;  // a unit's, checked once its order is known
    template <typename T>
    void operator()(const char* name, const T& value, FieldSpec spec) {
        if constexpr (std::is_integral_v<T>) {
            const auto v = static_cast<int64_t>(value);
            if (broken.empty() && (v < spec.lo || v > spec.hi))
                broken = who + name + " out of range";
            const auto names = [&](int32_t count, const char* what) {
                if (broken.empty() && (v < -1 || v >= count))
                    broken = who + name + " names no " + what;
            };
            if (spec.refers == Refers::units) names(w.unitCount, "unit");
            if (spec.refers == Refers::buildings) names(w.buildingCount, "building");
            if (spec.refers == Refers::byOrder) target = v;
        }
    }
    void sprite(const char*, Pic, const UnitKind*) {}
    void caption(const char*, Outcome o, uint8_t language) {
        if (broken.empty() && (o == Outcome::undecided || language > 1))
            broken = "the end button shows no outcome";
    }
    template <typename... A>
    void pictures(A&&...) {}
    template <typename R, typename Describe>
    void list(const char* name, const std::vector<R>& records, std::size_t count,
              Describe describe) {
        const std::string outer = who;
        std::string kind = name;
        kind.pop_back();  // "units" -> "unit"
        for (std::size_t k = 0; k < count && broken.empty(); ++k) {
            who = kind + " " + std::to_string(k) + ": ";
            target.reset();
            describe(records[k], *this);
            if constexpr (std::is_same_v<R, Tpuffancsok>) {
                const Tpuffancsok& u = records[k];
                const TargetList list = targetListOf(u.order);
                const int32_t n = list == TargetList::units ? w.unitCount : w.buildingCount;
                if (broken.empty() && target && list != TargetList::none &&
                    (*target < -1 || *target >= n))
                    broken = who + "target " + std::to_string(*target) + " names nothing for " +
                             std::string(toString(u.order));
            }
        }
        who = outer;
    }
    template <typename R, typename Describe>
    void optional(const char*, const std::optional<R>& record, Describe describe, bool) {
        if (record) describe(*record, *this);
    }
    void ignored(const char*) {}
};

}  // namespace

std::string brokenInvariant(const World& w) {
    auto in = [](int64_t v, int64_t lo, int64_t hi) { return lo <= v && v <= hi; };
    if (w.unitCount != static_cast<int32_t>(w.units.size())) return "unitCount is not the list's";
    if (w.buildingCount != static_cast<int32_t>(w.buildings.size()))
        return "buildingCount is not the list's";
    if (w.buttonCount > w.buttons.size()) return "buttonCount out of range";
    for (int32_t i = 0; i < w.unitCount; ++i) {
        const Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
        if (u.hp > u.maxHp) return "unit " + num(i) + ": hp above maxHp";
    }
    for (std::size_t n = 0; n < w.view.groups.size(); ++n)
        for (int32_t member : w.view.groups[n])
            if (!in(member, 0, w.unitCount - 1))
                return "group " + num(static_cast<int64_t>(n)) + " names no unit";
    // Every field within the range its description gives, every stored reference in its list.
    RangeCheck ranges{w, {}, {}, std::nullopt};
    describeWorld(w, ranges);
    if (!ranges.broken.empty()) return ranges.broken;
    const Point low = lowestCamera(w);
    if (!in(w.view.camX, low.x, 0) || !in(w.view.camY, low.y, 0))
        return "camera beyond the keys' limits";
    return {};
}

SoakResult soak(const MatchStart& start, uint64_t ticks, const LoadedSizes& sizes,
                bool keepScript) {
    constexpr int32_t kMostUnits = 150, kMostBuildings = 40;
    constexpr std::size_t kRecent = 20;
    SoakResult out;
    const uint32_t seed = start.seed;
    Match match(start, sizes);
    const World& w = match.world();
    Rng r(seed ^ 0x5EEDu);
    std::deque<std::string> recent;  // what led to a failure
    // Everything goes to the match as script lines, so the whole run is a script that replays.
    std::string script = headerLines(start, w.language);
    auto give = [&](std::vector<std::string> words) {
        std::string line = num(static_cast<int64_t>(w.tick));
        for (const std::string& word : words)
            line += " " + word;
        script += line + "\n";
        recent.push_back(line);
        if (recent.size() > kRecent) recent.pop_front();
        std::string error;
        match.apply({w.tick, 0, std::move(words), std::nullopt},
                    error);  // a vanished index is refused
    };
    for (uint64_t t = 0; t < ticks; ++t) {
        if (r.below(8) == 0) {
            std::vector<std::string> words = randomEvent(r, w);
            if (!words.empty()) {
                give(std::move(words));
                ++out.events;
                if (match.closed()) give({"resume"});  // play on after a close
            }
        }
        // The crowd is kept small by the rules' own removal: the first entry dies.
        if (w.unitCount > kMostUnits) give({"set", "unit", "0", "alive", "0"});
        if (w.buildingCount > kMostBuildings) give({"set", "building", "0", "alive", "0"});
        match.step();
        out.mostUnits = std::max(out.mostUnits, w.unitCount);
        if (const std::string broken = brokenInvariant(w); !broken.empty()) {
            out.ok = false;
            out.script = script;
            out.report = "seed " + num(seed) + ", tick " + num(static_cast<int64_t>(w.tick)) +
                         ": " + broken + "\nthe last events:\n";
            for (const std::string& line : recent)
                out.report += "  " + line + "\n";
            return out;
        }
    }
    out.hash = stateHash(w);
    if (keepScript) out.script = std::move(script);
    out.report = "seed " + num(seed) + ": " + num(static_cast<int64_t>(w.tick)) + " ticks, " +
                 num(static_cast<int64_t>(out.events)) + " events, up to " + num(out.mostUnits) +
                 " units, hash " + hex16(out.hash);
    return out;
}

}  // namespace skirmish
