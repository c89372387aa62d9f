// The random player, and the soak that checks the invariants after every tick of its play.
#include "players/random_play.h"

#include <deque>
#include <optional>
#include <type_traits>

#include "match/fields.h"
#include "match/hash.h"
#include "match/invariants.h"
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
    // A row by the weight the table gives it: every verb of the match's rules is sent.
    auto sent = [&](const VerbSpec& v) { return v.version <= w.rules.version ? v.weight : 0; };
    int total = 0;
    for (const VerbSpec& v : scriptVerbs())
        total += sent(v);
    int pick = static_cast<int>(below(total));
    const VerbSpec* row = &scriptVerbs().front();
    for (const VerbSpec& v : scriptVerbs())
        if ((pick -= sent(v)) < 0) {
            row = &v;
            break;
        }
    const VerbSpec& spec = *row;
    const Verb verb = spec.verb;
    // Keys that do something, and now and then any code; a Yes only now and then, so that most
    // matches run on.
    static const int32_t keys[] = {37, 38, 39, 40, 76, 32, 27, 13, 78, 36, 65, 84};
    const bool onBattlefield = verb == Verb::unit || verb == Verb::building;
    const bool command = spec.version >= versionOf(Change::commands) && verb >= kFirstCommandVerb;
    const Size map = w.mapSize();
    // A command names mostly what is there (the units, or the buildings of the ones that aim at
    // one), now and then an id that never was.
    const bool atBuildings = verb == Verb::build || verb == Verb::demolish ||
                             verb == Verb::train || verb == Verb::untrain || verb == Verb::rally;
    auto someId = [&](bool building) -> std::string {
        const int32_t count = building ? w.buildingCount : w.unitCount;
        if (count == 0 || below(20) == 0) return num(1 + below(w.nextId + 10));
        const auto i = static_cast<std::size_t>(below(count));
        return num(building ? w.buildings[i].id : w.units[i].id);
    };
    std::vector<std::string> words{std::string(spec.name)};
    bool xNext = false;
    for (std::size_t k = 0; k < spec.args.size(); ++k) {
        const ArgSpec& a = spec.args[k];
        if (command && a.kind == ArgSpec::number) {
            if (k == 0)  // the player, now and then one the match has not
                words.push_back(num(below(20) == 0 ? below(kMaxPlayers) : below(w.rules.players)));
            else if (a.hi == kScriptLimit)  // a map point (x, then y), now and then off it
                words.push_back(num(below((xNext = !xNext) ? map.w + 100 : map.h + 100)));
            else
                words.push_back(someId(atBuildings));
            continue;
        }
        switch (a.kind) {
            case ArgSpec::ids:
            case ArgSpec::moreIds:
                for (int64_t n = (a.kind == ArgSpec::ids) + below(4); n > 0; --n)
                    words.push_back(someId(verb == Verb::rally));
                break;
            case ArgSpec::x:
                words.push_back(
                    num(onBattlefield ? below(map.w + 200) - 100 : below(w.screenW + 40) - 20));
                break;
            case ArgSpec::y:
                words.push_back(
                    num(onBattlefield ? below(map.h + 200) - 100 : below(w.screenH + 40) - 20));
                break;
            case ArgSpec::number:
                if (verb == Verb::key || verb == Verb::keyup)
                    words.push_back(num(below(50) == 0
                                            ? below(256)
                                            : keys[below(static_cast<int64_t>(std::size(keys)))]));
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
