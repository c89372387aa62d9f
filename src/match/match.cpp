// Starting, feeding and stepping a match.
#include "match/match.h"

#include "match/hash.h"
#include "sim/commands.h"
#include "sim/tick.h"
#include "ui/camera.h"
#include "ui/panel.h"
#include "world/texts.h"

namespace skirmish {

namespace {

bool readHeader(std::unique_ptr<ScriptBytes> bytes, bool recording, Script& out, std::string& error,
                uint8_t language) {
    out.bytes = std::move(bytes);
    out.reader = std::make_unique<ScriptReader>(*out.bytes, recording, language);
    out.recording = recording;
    if (!out.reader->readHeader(error)) return false;
    if (recording && (!out.header().seed || !out.header().screen))
        return error = text(Text::msgNoSeedAndScreen, language), false;
    return true;
}

}  // namespace

bool openScript(const std::string& path, bool recording, Script& out, std::string& error,
                uint8_t language, bool shared) {
    std::unique_ptr<ScriptBytes> file = openScriptFile(path, error, language, shared);
    if (!file) return false;
    if (!readHeader(std::move(file), recording, out, error, language))
        return error = path + ": " + error, false;
    return true;
}

bool scriptFromText(const std::string& text, bool recording, Script& out, std::string& error,
                    uint8_t language) {
    return readHeader(std::make_unique<TextBytes>(text), recording, out, error, language);
}

MatchStart recordedStart(const ScriptHeader& h) {
    MatchStart s;
    s.seed = h.seed.value_or(0);
    s.screen = h.screen.value_or(s.screen);
    s.language = h.language;
    s.rules.difficulty = h.difficulty.value_or(Difficulty::normal);
    s.rules.fullView = h.fullView.value_or(false);
    s.rules.guard = h.guard.value_or(false);
    s.rules.unitBoxes = h.unitBoxes.value_or(false);
    s.rules.version = h.rules.value_or(kFirstRulesVersion);  // made before versions were written
    if (!h.players.empty()) {
        s.rules.players = static_cast<uint8_t>(h.players.size());
        for (std::size_t p = 0; p < h.players.size(); ++p) {
            s.rules.playerSides[p] = h.players[p].side;
            s.playerNames.push_back(h.players[p].who);
        }
    }
    return s;
}

Match::Match(const MatchStart& start, const LoadedSizes& sizes, Script script)
    : start_(start), host_(start.seed), script_(std::move(script)) {
    FormCreate(world_, start.screen.w, start.screen.h, sizes, host_, start.rules);
    if (start.language) world_.language = *start.language;
    world_.rules = start.rules;
    seat(0);
    // From rules version 3 the pointer counts (at the window's edge it scrolls): until the first
    // mouse input it is nowhere.
    if (world_.rules.has(Change::edgeScroll)) host_.movePointer(kNoPointer);
    if (script_.reader) {
        havePending_ = script_.reader->take(pending_, error_);
        failed_ = !error_.empty();
    }
}

void Match::input(const Input& in) {
    if (in.kind == Input::move || in.kind == Input::press || in.kind == Input::release)
        host_.movePointer({in.x, in.y});
    deliver(world_, host_, in);
    keepGiven();
}

void Match::seat(uint8_t player) {
    View& v = world_.view;
    v.player = player;
    v.side = world_.rules.playerSides[player < kMaxPlayers ? player : 0];
    if (!world_.rules.has(Change::sides) || v.side == 0) return;
    // Side 1 starts in the far corner: its view starts in that corner, as side 0's starts in its
    // own, so that each sees the same of its start.
    const Point low = lowestCamera(world_);
    v.camX = low.x;
    v.camY = low.y;
}

void Match::keepGiven() {
    if (!ownCommands_) return;
    for (PlayerCommand& c : world_.view.given)
        queued_.push_back(std::move(c));
    world_.view.given.clear();
}

std::vector<PlayerCommand> Match::takeGiven() {
    std::vector<PlayerCommand> out = std::move(world_.view.given);
    world_.view.given.clear();
    return out;
}

void Match::runGiven() {
    ran_.clear();
    for (PlayerCommand& c : queued_) {
        runCommand(world_, c);
        ran_.push_back(std::move(c));
    }
    queued_.clear();
}

void Match::step() {
    if (!world_.rules.has(Change::menuWhenFinished)) return advance(world_, host_);
    keepGiven();
    // From rules version 3 the view scrolls while an arrow key is held or the pointer rests at
    // the window's edge, before the tick.
    if (world_.rules.has(Change::heldScroll)) scrollHeld(world_, host_.pointer());
    // From rules version 2 a building of the player's that is selected while it goes up shows its
    // menu the tick it is finished, as a click on it would then (unless the panel shows another).
    struct Rising {
        int32_t x, y;
        BuildingKind kind;
    };
    std::vector<Rising> rising;
    for (const Tepuletek& b : world_.buildings)
        if (b.side == world_.view.side && b.selected && !b.complete)
            rising.push_back({b.x, b.y, b.kind});
    runGiven();
    advance(world_, host_);
    for (const Rising& r : rising)
        for (int32_t j = 0; j < world_.buildingCount; ++j) {
            const Tepuletek& b = world_.buildings[static_cast<std::size_t>(j)];
            if (b.x != r.x || b.y != r.y || b.kind != r.kind || !b.complete || !b.selected ||
                world_.buttonCount != 0)
                continue;
            if (isKind(world_, b.kind, BuildingKind::foepulet))
                showButtons(world_, kMainBuildingMenu, j);
            if (isKind(world_, b.kind, BuildingKind::laktanya))
                showButtons(world_, kBarracksMenu, j);
        }
}

bool Match::deliverDue() {
    while (!failed_ && havePending_ && pending_.tick <= world_.tick) {
        // Nothing reaches a closed game, unless the recording picks the match up again there.
        if (closed() && pending_.words[0] != "resume") break;
        if (const auto& end = pending_.checkpoint) {
            const uint64_t hash = stateHash(world_), draws = host_.draws();
            lastCheck_ = Check{*end, hash, draws,
                               world_.tick == end->tick && hash == end->hash &&
                                   (!end->draws || *end->draws == draws)};
            if (!lastCheck_->matches) return false;
        }
        if (!apply(pending_, error_)) failed_ = true;
        if (!failed_) havePending_ = script_.reader->take(pending_, error_);
        failed_ = failed_ || !error_.empty();
    }
    return !failed_;
}

bool Match::over() const {
    if (!script_.recording || havePending_) return false;
    const auto& end = script_.header().endTick;
    return !end || world_.tick >= *end;
}

bool Match::goesOn(uint64_t limit) {
    if (lastCheck_ && !lastCheck_->matches) return false;
    if (scripted() && !deliverDue()) return false;
    return !closed() && !over() && world_.tick < limit;
}

bool Match::stepScripted(uint64_t limit) {
    if (!goesOn(limit)) return false;
    step();
    return true;
}

bool Match::drain() {
    if (!scripted() || failed_) return !failed_;
    havePending_ = false;
    if (!script_.reader->drain(error_)) failed_ = true;
    return !failed_;
}

}  // namespace skirmish
