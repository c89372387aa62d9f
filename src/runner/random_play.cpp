// The random player and the invariants it checks.
#include "runner/random_play.h"

#include <deque>
#include <type_traits>

#include "match/fields.h"
#include "match/hash.h"
#include "match/match.h"
#include "sim/tick.h"
#include "ui/minimap.h"

namespace skirmish {
namespace {

// Plays a match with random input and tests the world after every tick. soak draws an event from
// randomEvent about once in eight ticks, hands it to the match as a script line, steps the match
// and asks brokenInvariant for the first rule that no longer holds. Events and failure reports are
// text throughout, so a failed run comes back as a script together with its last lines. The order
// and number of random draws matter: changing them gives every seed a different run.
std::string num(int64_t v) {
    return std::to_string(v);
}

}  // namespace

// Gives the words of one event without its tick, or an empty list when the event drawn needs a
// unit and there is none. Both positions are drawn before the choice, so each event uses up those
// four draws whether it needs a position or not.
std::vector<std::string> randomEvent(Rng& r, const World& w) {
    auto below = [&](int64_t n) { return static_cast<int64_t>(r.below(static_cast<uint32_t>(n))); };
    // Reaches 20 pixels past each edge, to try positions off the screen as well: a width of 800
    // gives x from -20 to 819.
    const std::string x = num(below(w.screenW + 40) - 20), y = num(below(w.screenH + 40) - 20);
    const Size map = w.mapSize();
    // Likewise on the map, by 100 either way: a map 1000 wide gives -100 to 1099.
    const std::string mx = num(below(map.w + 200) - 100), my = num(below(map.h + 200) - 100);
    static const char* units[] = {"puffancs", "kozkatona", "ellpuffancs", "ellkozkatona"};
    static const char* buildings[] = {"foepulet",    "lakohaz",    "laktanya",    "lezertorony",
                                      "ellfoepulet", "elllakohaz", "elllaktanya", "elllezertorony"};
    static const char* keys[] = {"37", "38", "39", "40", "76", "32", "27", "13", "78", "36", "89"};
    static const char* groupVerbs[] = {"keep", "select", "show"};
    // "left" stands twice, so it comes up in half of the presses and releases.
    static const char* buttons[] = {"left", "left", "right", "middle"};
    switch (r.below(14)) {
        case 0:
            return {"move", x, y};
        case 1:
        case 2:
            return {"press", buttons[r.below(4)], x, y};
        case 3:
            return {"release", buttons[r.below(4)], x, y};
        case 4:
            return {"down", r.below(3) ? "left" : "right", x, y};
        case 5:
            // Yes only now and then: most matches should run on.
            return {"key", keys[r.below(r.below(50) == 0 ? 11 : 10)]};
        case 6:
        case 7:
            return {"unit", units[r.below(4)], mx, my, num(r.below(2))};
        case 8:
            return {"building", buildings[r.below(8)], mx, my, num(r.below(256)), num(r.below(2))};
        case 9:
            // below must not be asked for a number out of none, so an empty field gives no event.
            if (w.unitCount == 0) return {};
            return {"set", "unit", num(below(w.unitCount)), "alive", "0"};
        case 10:
            if (w.unitCount == 0) return {};
            return {"up", "left", x, y};
        case 11:
            return {"group", groupVerbs[r.below(3)], num(1 + below(9))};
        case 12:
            // The whole battlefield emptied, now and then.
            if (r.below(20) == 0) return {"clear"};
            return {"group", "keep", num(1 + below(9))};
        default:
            return {"confirm", "no"};
    }
}

namespace {

// The first described field outside the range the rules keep it in.
struct RangeCheck {
    // Prefix for messages, such as "unit 3: "; empty while the world's own fields are visited.
    std::string who;
    std::string broken;
    template <typename T>
    void operator()(const char* name, const T& value, FieldSpec spec) {
        // Booleans count as integral and are checked as well; enums and real numbers are passed
        // over. Unlike the JSON view, this ignores spec.use, so fields that are not shown are
        // tested too.
        if constexpr (std::is_integral_v<T>) {
            const auto v = static_cast<int64_t>(value);
            if (broken.empty() && (v < spec.lo || v > spec.hi))
                broken = who + name + " out of range";
        }
    }
    void sprite(const char*, Pic, const UnitKind*) {}
    template <typename... A>
    void pictures(A&&...) {}
    template <typename R, typename Describe>
    void list(const char* name, const std::vector<R>& records, std::size_t count,
              Describe describe) {
        // The prefix is put back after the list, so that world fields described later are not
        // reported under the last record's name.
        const std::string outer = who;
        std::string kind = name;
        kind.pop_back();  // "units" -> "unit"
        for (std::size_t k = 0; k < count && broken.empty(); ++k) {
            who = kind + " " + std::to_string(k) + ": ";
            describe(records[k], *this);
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

// Returns an empty string when all holds, otherwise the first breach. The counts are compared with
// the lists first because the loops below index by those counts.
std::string brokenInvariant(const World& w) {
    auto in = [](int64_t v, int64_t lo, int64_t hi) { return lo <= v && v <= hi; };
    if (w.unitCount != static_cast<int32_t>(w.units.size())) return "unitCount is not the list's";
    if (w.buildingCount != static_cast<int32_t>(w.buildings.size()))
        return "buildingCount is not the list's";
    if (w.buttonCount > w.buttons.size()) return "buttonCount out of range";
    // -1 stands for no builder; with no units at all it is the only value allowed.
    if (!in(w.builderIndex, -1, w.unitCount - 1)) return "builderIndex names no unit";
    for (uint8_t k = 0; k < w.buttonCount; ++k)
        if (!in(w.buttons[k].owner, -1, w.buildingCount - 1))
            return "button " + num(k) + " names no building";
    for (int32_t i = 0; i < w.unitCount; ++i) {
        const Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
        const std::string who = "unit " + num(i) + ": ";
        // The order decides which list the target indexes. With 3 units and 5 buildings, target 4
        // is valid for an order aimed at buildings but not for one aimed at units; -1 passes for
        // both.
        const TargetList list = targetListOf(u.order);
        const int32_t count = list == TargetList::units ? w.unitCount : w.buildingCount;
        if (list != TargetList::none && !in(u.target, -1, count - 1))
            return who + "target " + num(u.target) + " names nothing for " +
                   std::string(toString(u.order));
        if (u.hp > u.maxHp) return who + "hp above maxHp";
    }
    for (std::size_t n = 0; n < w.view.groups.size(); ++n)
        for (int32_t member : w.view.groups[n])
            if (!in(member, 0, w.unitCount - 1))
                return "group " + num(static_cast<int64_t>(n)) + " names no unit";
    // Every field within the range its description gives.
    RangeCheck ranges;
    describeWorld(w, ranges);
    if (!ranges.broken.empty()) return ranges.broken;
    const Point low = lowestCamera(w);
    // The camera runs from a lowest corner up to 0, so a positive position is a breach as well.
    if (!in(w.view.camX, low.x, 0) || !in(w.view.camY, low.y, 0))
        return "camera beyond the keys' limits";
    return {};
}

SoakResult soak(uint32_t seed, uint64_t ticks, int32_t screenW, int32_t screenH,
                const LoadedSizes& sizes, bool keepScript) {
    constexpr int32_t kMostUnits = 150, kMostBuildings = 40;
    constexpr std::size_t kRecent = 20;
    SoakResult out;
    Match match({seed, {screenW, screenH}, std::nullopt}, sizes);
    const World& w = match.world();
    // The events have a generator of their own, seeded apart from the match, so drawing them does
    // not use up the match's random numbers.
    Rng r(seed ^ 0x5EEDu);
    std::deque<std::string> recent;  // what led to a failure
    // Everything goes to the match as script lines, so the whole run is a script that replays.
    std::string script = "seed " + num(seed) + "\nscreen " + num(screenW) + "x" + num(screenH) +
                         "\nlanguage " + num(w.language) + "\n";
    auto give = [&](std::vector<std::string> words) {
        // w refers to the live world, so the line carries the tick about to be played. It is
        // written before the event is applied, so refused events stand in the script too.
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
            // A failure hands over the script whatever keepScript says, and leaves the hash unset.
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
