// Every field of the records and of the world, described once: its name, whether the state hash
// reads it, whether the JSON view shows it, whether a script may set it, and the range the rules
// keep it in. The hash, the JSON view, the script's `set` and the invariant checker all walk these
// descriptions, so a field added to a record is added here once and reaches all four (a test
// checks that every member of every record is described, and that changing any hashed field
// moves the hash and the JSON).
//
// A visitor takes:
//   v(name, field, FieldSpec)              a number, flag or enum
//   v.sprite(name, pic, kindOrNull)        a picture handle (a unit's carries its frame)
//   v.pictures(sizes)                      the loaded pictures' sizes
//   v.list(name, vector, count, describe)  the first `count` records of a list
//   v.optional(name, opt, describe, asList)  a record that may be absent
//   v.caption(name, outcome, language)     the end button's words, made from its two members
//   v.ignored(name)                        a member none of the four reads
// The order of the calls is the hash's order, which must never change: the golden hashes rest
// on it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "sim/opponent.h"
#include "sim/tick.h"
#include "world/world.h"

namespace skirmish {

// Whole numbers in scripts stay within this bound: far beyond any map, far from overflow.
inline constexpr int64_t kScriptLimit = 1'000'000;

enum FieldUse : uint8_t { kHashed = 1, kShown = 2, kSettable = 4 };
inline constexpr uint8_t kEverywhere = kHashed | kShown | kSettable;
inline constexpr uint8_t kReadOnly = kHashed | kShown;

// A stored reference: a position in a list, or -1 for none. Removals renumber every one of
// them, and the invariants check that each names an entry of its list.
enum class Refers : uint8_t {
    nothing,
    units,      // a position in the unit list
    buildings,  // a position in the building list
    byOrder,    // a unit's target: in the list its order names (units or buildings)
};

struct FieldSpec {
    uint8_t use = kEverywhere;
    // What the rules keep the field within, whatever the input (checked by the invariants).
    int64_t lo = std::numeric_limits<int64_t>::min();
    int64_t hi = std::numeric_limits<int64_t>::max();
    Refers refers = Refers::nothing;
};
constexpr FieldSpec reference(Refers r, uint8_t use = kEverywhere) {
    FieldSpec s;
    s.use = use;
    s.refers = r;
    return s;
}

// The limits that depend on the rules a match is played by: a building's training counts up to
// the longest training of its level (the computer's barracks is slower on easy), and the records'
// goals (an attack-move's end) and rally points are part of the state with the changes that
// brought them.
// From version 4 the records' ids are in the state too, and the person's view is not (each
// person has their own): its fields are set and shown as before, and never hashed.
struct FieldLimits {
    int64_t longestTraining = 0;
    bool goals = true;
    bool rally = true;
    bool ids = true;
    bool sharedView = true;
};
inline FieldLimits limitsOf(const Rules& rules) {
    return {std::max<int64_t>(
                {kWorkerTraining, kPrivateTraining, opponentLevers(rules).privateTraining}),
            rules.has(Change::attackMove), rules.has(Change::rallyPoint),
            rules.has(Change::commands), !rules.has(Change::commands)};
}
// A field of the person's view: in the state while the view is shared (before version 4).
// Unshared, it is neither hashed nor shown in the JSON view (whose fields two people's machines
// compare), and a script may still set it.
inline FieldSpec viewField(bool shared, FieldSpec spec = {}) {
    if (!shared) spec.use = static_cast<uint8_t>(spec.use & kSettable);
    return spec;
}
inline FieldSpec viewReference(bool shared, Refers r, uint8_t use = kEverywhere) {
    return viewField(shared, reference(r, use));
}
// The widest of every level's: what a script may set, whatever the match's rules.
inline FieldLimits widestLimits() {
    FieldLimits widest;
    for (Difficulty d : kDifficulties)
        widest.longestTraining =
            std::max(widest.longestTraining, limitsOf(Rules{d, false}).longestTraining);
    return widest;
}

// Fields that came with a rules version: described as fields on the matches that play by it, and
// as members no one reads on older ones (whose hashes never held them).
template <typename T, typename V>
void describeSince(bool present, V& v, const char* name, T& field, FieldSpec spec) {
    if (present)
        v(name, field, spec);
    else
        v.ignored(name);
}

template <typename U, typename V>
void describeUnit(U& u, V& v, const FieldLimits& limits = widestLimits()) {
    v("x", u.x, {});
    v("y", u.y, {});
    v("destX", u.destX, {});
    v("destY", u.destY, {});
    v("target", u.target, reference(Refers::byOrder));
    v("detourX", u.detourX, {});
    v("detourY", u.detourY, {});
    v("reach", u.reach, {});
    v("heading", u.heading, {});
    v.sprite("sprite", u.sprite, &u.kind);  // a script sets its "frame", 0 to 7
    v("order", u.order, {});
    v("kind", u.kind, {});
    v("speed", u.speed, {});
    v("detourTurns", u.detourTurns, {});
    v("detourDir", u.detourDir, {kEverywhere, 0, 4});
    v("hp", u.hp, {});
    v("maxHp", u.maxHp, {});
    v("side", u.side, {});
    v("damage", u.damage, {});
    v("selected", u.selected, viewField(limits.sharedView));
    v("alive", u.alive, {});
    describeSince(limits.goals, v, "goalX", u.goalX, {});
    describeSince(limits.goals, v, "goalY", u.goalY, {});
    describeSince(limits.goals, v, "attacking", u.attacking, {});
    describeSince(limits.ids, v, "id", u.id, {kReadOnly});
}

template <typename B, typename V>
void describeBuilding(B& b, V& v, const FieldLimits& limits = widestLimits()) {
    v("x", b.x, {});
    v("y", b.y, {});
    v("range", b.range, {});
    v.sprite("sprite", b.sprite, static_cast<const UnitKind*>(nullptr));
    v("side", b.side, {});
    v("hp", b.hp, {});
    v("maxHp", b.maxHp, {});
    v("workerQueue", b.workerQueue, {kEverywhere, 0, 254});
    v("privateQueue", b.privateQueue, {kEverywhere, 0, 254});
    v("progress", b.progress, {kEverywhere, 0, limits.longestTraining});
    v("cooldown", b.cooldown, {kEverywhere, 0, 100});
    v("selected", b.selected, viewField(limits.sharedView));
    v("complete", b.complete, {});
    v("firing", b.firing, {});
    v("alive", b.alive, {});
    v("kind", b.kind, {});
    v("production", b.production, {});
    describeSince(limits.rally, v, "rallyX", b.rallyX, {});
    describeSince(limits.rally, v, "rallyY", b.rallyY, {});
    describeSince(limits.rally, v, "rally", b.rally, {});
    describeSince(limits.ids, v, "id", b.id, {kReadOnly});
}

template <typename B, typename V>
void describeButton(B& b, V& v) {
    v("x", b.x, {kReadOnly});
    v("y", b.y, {kReadOnly});
    v("owner", b.owner, reference(Refers::buildings, kReadOnly));
    v.sprite("icon", b.icon, static_cast<const UnitKind*>(nullptr));
    v("command", b.command, {kReadOnly});
}

template <typename P, typename V>
void describePlacement(P& p, V& v) {
    v("x", p.x, {kReadOnly});
    v("y", p.y, {kReadOnly});
    v.sprite("sprite", p.sprite, static_cast<const UnitKind*>(nullptr));
    v("kind", p.kind, {kReadOnly});
}

// The end-of-match button: the hash reads the words of its outcome in the language the match was
// decided in, as the rules wrote them (decidedCaption), and the JSON view shows them as
// "caption"; the outcome and the language are its two members.
template <typename B, typename V>
void describeEndButton(B& b, V& v) {
    v("left", b.left, {kShown});
    v("top", b.top, {kShown});
    v("width", b.width, {0});
    v("height", b.height, {0});
    v.caption("caption", b.outcome, b.language);
}

// The exit box: the hash reads only whether it is open; its words are the text table's.
template <typename P, typename V>
void describePrompt(P&, V&) {}

template <typename W, typename V>
void describeWorld(W& w, V& v) {
    const bool shared = !w.rules.has(Change::commands);
    v("screenW", w.screenW, {kReadOnly});
    v("screenH", w.screenH, {kReadOnly});
    v.pictures(w.pictures);
    v("unitCount", w.unitCount, {kReadOnly});
    v("buildingCount", w.buildingCount, {kReadOnly});
    v("buttonCount", w.buttonCount, viewField(shared, {kReadOnly, 0, 4}));
    v.list("units", w.units, w.units.size(),
           [limits = limitsOf(w.rules)](auto& r, auto& vv) { describeUnit(r, vv, limits); });
    v.list("buildings", w.buildings, w.buildings.size(),
           [limits = limitsOf(w.rules)](auto& r, auto& vv) { describeBuilding(r, vv, limits); });
    if (shared) {
        v.list("buttons", w.buttons, std::min<std::size_t>(w.buttonCount, w.buttons.size()),
               [](auto& r, auto& vv) { describeButton(r, vv); });
        v.optional(
            "placement", w.placement, [](auto& r, auto& vv) { describePlacement(r, vv); }, false);
    } else {
        v.ignored("buttons");
        v.ignored("placement");
    }
    v("camX", w.view.camX, viewField(shared));
    v("camY", w.view.camY, viewField(shared));
    v("dragX1", w.view.dragX1, viewField(shared));
    v("dragY1", w.view.dragY1, viewField(shared));
    v("dragX2", w.view.dragX2, viewField(shared));
    v("dragY2", w.view.dragY2, viewField(shared));
    describeSince(w.rules.has(Change::heldScroll), v, "scrolling", w.view.scrolling,
                  viewField(shared, {kEverywhere, 0, 15}));
    describeSince(w.rules.has(Change::mapOver), v, "mapOver", w.view.mapOver, viewField(shared));
    v("builderIndex", w.builderIndex, viewReference(shared, Refers::units));
    v("language", w.language, viewField(shared, {kEverywhere, 0, kLanguages - 1}));
    v("aiActive", w.aiActive, {});
    v("mode", w.mode, viewField(shared));
    if (shared) {
        v.optional(
            "endButtons", w.endButton, [](auto& r, auto& vv) { describeEndButton(r, vv); }, true);
        v.optional(
            "exitPrompt", w.view.exitPrompt, [](auto& r, auto& vv) { describePrompt(r, vv); },
            false);
    } else {
        v.ignored("endButtons");
        v.ignored("exitPrompt");
    }
    v("tick", w.tick, {kReadOnly});
    describeSince(!shared, v, "nextId", w.nextId, {kReadOnly});
    describeSince(w.rules.has(Change::concede), v, "conceded", w.conceded, {kReadOnly});
    describeSince(w.rules.has(Change::handover), v, "handedOver", w.handedOver, {kReadOnly});
    // Read by no one of the four: the frame's beams and pen, the watcher's transient holds, the
    // player's alerts, and the grid (rebuilt every tick from the lists).
    v.ignored("exitButton");
    v.ignored("beams");
    v.ignored("beamPen");
    v.ignored("pressed");
    v.ignored("alerts");
    v.ignored("latestAlert");
    v.ignored("minimapHeld");
    v.ignored("groups");  // positions in the unit list too: the invariants check each member
    v.ignored("index");
    v.ignored("plainScans");
    v.ignored("rules");    // fixed at start-up and named by the recording's header
    v.ignored("stats");    // the summary's counts
    v.ignored("decided");  // ... as they stood when the match was decided
    // From rules version 4, the person's view: who it is, and what it has given and been told.
    v.ignored("player");
    v.ignored("side");
    v.ignored("given");
    v.ignored("refusal");
    v.ignored("refusalTicks");
}

enum class FieldOwner { unit, building, world };

// The names of every settable field (a unit's "frame" among them) and every value an enum field
// may be set to, once each: words of the script language's `set`.
std::vector<std::string> settableWords();

// Checks that `field` names a settable field of `owner` in a match of rules `version` and `value`
// suits it there (a field or an order that came with a later version is refused, naming both
// versions); the message is in `language`.
bool checkField(FieldOwner owner, const std::string& field, const std::string& value,
                std::string& error, uint8_t language = kEnglish, uint8_t version = kRulesVersion);
// Sets it; `index` picks the unit or building (ignored for the world). The field and value
// must have passed checkField.
void setField(World& w, FieldOwner owner, int32_t index, const std::string& field,
              const std::string& value);

}  // namespace skirmish
