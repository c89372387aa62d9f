// A match played through a room of a match server.
#include "session/room_session.h"

#include <algorithm>

#include "ui/keyboard.h"
#include "world/texts.h"

namespace skirmish {

// The session's ticks are the room's: as many as the wall time gives of the turns come, a
// backlog worked off at twice the pace, and a long one (a rejoin) run as a catch-up.
class RoomSession::Pace final : public TickPace {
  public:
    explicit Pace(RoomSession& s) : s_(s) {}
    int ticks(int due) override { return s_.ticksNow(due); }
    void step() override { s_.stepOne(); }
    bool quiet() const override { return s_.catchingUp_; }

  private:
    RoomSession& s_;
};

RoomSession::RoomSession(const LoadedSizes& sizes, RoomSessionOptions options)
    : options_(std::move(options)),
      player_(std::make_unique<RoomPlayer>(sizes)),
      pace_(std::make_unique<Pace>(*this)) {
    // A watcher gives no orders: the first-match hints have nothing to teach them.
    if (options_.watch) options_.create = false, options_.session.hints = false;
    player_->queueTurns(true);
}

RoomSession::~RoomSession() = default;

std::string RoomSession::hello() const {
    if (options_.watch) return RoomPlayer::watchMessage(options_.code);
    return options_.create ? RoomPlayer::createMessage(options_.settings, options_.name)
                           : RoomPlayer::joinMessage(options_.code, options_.name);
}

bool RoomSession::received(const std::string& bytes) {
    if (failed()) return false;
    heardAt_ = now_;
    std::vector<std::string> replies;
    const std::vector<uint8_t> leftBefore = player_->left();
    const bool read = player_->receive(bytes, replies);
    // A player who left and is back is said for a while.
    for (uint8_t p : leftBefore)
        if (std::find(player_->left().begin(), player_->left().end(), p) == player_->left().end())
            back_.emplace_back(p, now_ + kBackShownMs);
    std::erase_if(back_, [&](const auto& b) { return b.second <= now_; });
    // The seconds of a wait or a pause count down from when the server said them.
    if (player_->waitingForDropped() != wait_.said) wait_ = {player_->waitingForDropped(), now_};
    if (player_->paused() != pause_.said) {
        // The room paused or resumed: the answer to ours, or another's.
        if (player_->paused().has_value() != pause_.said.has_value()) pauseAsked_ = false;
        pause_ = {player_->paused(), now_};
    }
    outgoing_.insert(outgoing_.end(), replies.begin(), replies.end());
    if (!read) {
        error_ = player_->error();
        const std::string refused = "the server refused: ";
        if (error_.starts_with(refused))
            shownError_ =
                filled(Text::roomRefused, language(),
                       {{"why", refusalWords(error_.substr(refused.size()), language())}});
        return false;
    }
    if (player_->started() && !session_) {
        session_ = std::make_unique<Session>(player_->match(), *pace_, options_.session);
        // The match's own words in the person's language too: the language is each person's
        // view in a room's rules, so no hash and no recording moves (the header keeps the
        // room's). L switches it as ever.
        for (uint8_t k = 0; k < kLanguages && world().language != options_.language; ++k)
            session_->input(Input{Input::key, MouseButton::left, 0, 0, kKeyL});
    }
    return true;
}

void RoomSession::lost(const std::string& why) {
    if (!error_.empty()) return;
    error_ = "the connection to the server is lost: " + why;
    shownError_ = filled(Text::roomLost, language(), {{"why", why}});
}

std::vector<std::string> RoomSession::takeOutgoing() {
    std::vector<std::string> out;
    out.swap(outgoing_);
    return out;
}

const std::string& RoomSession::code() const {
    return player_->code();
}

std::string RoomSession::link() const {
    if (code().empty()) return {};
    return options_.watch ? watchLink() : options_.server + "?join=" + code();
}

std::string RoomSession::watchLink() const {
    if (code().empty()) return {};
    return options_.server + "?watch=" + code();
}

uint8_t RoomSession::language() const {
    // Once the match runs, the language its screen is in (L switches it).
    return session_ ? world().language : options_.language;
}

std::string refusalWords(const std::string& why, uint8_t language) {
    static constexpr std::pair<std::string_view, Text> kKnown[] = {
        {"no such room", Text::roomNoSuchRoom},
        {"the room's match is over", Text::roomMatchIsOver},
        {"the room closed before its match began", Text::roomClosedBeforeStart},
        {"the server has no room for more rooms", Text::roomNoMoreRooms},
    };
    for (const auto& [said, words] : kKnown)
        if (why == said) return std::string(text(words, language));
    // "room CODE is full"
    if (why.starts_with("room ") && why.ends_with(" is full"))
        return std::string(text(Text::roomIsFull, language));
    return why;
}

Text watchEndText(const World& w) {
    const std::optional<uint8_t> side = winner(w);
    return !side ? Text::pageMatchOver : *side == 0 ? Text::watchWonSide0 : Text::watchWonSide1;
}

std::string RoomSession::endCaption() const {
    if (!options_.watch || !session_ || !winner(world())) return {};
    return std::string(text(watchEndText(world()), language()));
}

std::vector<std::string> RoomSession::waitingLines() const {
    const uint8_t l = language();
    std::vector<std::string> out;
    if (failed()) {
        out.push_back(shownError_.empty() ? error_ : shownError_);
        return out;
    }
    if (code().empty()) {
        out.push_back(filled(Text::roomConnecting, l, {{"server", options_.server}}));
        return out;
    }
    if (options_.watch) {
        out.push_back(filled(Text::roomWatching, l, {{"code", code()}}));
        out.emplace_back(text(Text::roomWatchNotBegun, l));
        return out;
    }
    const auto named = [&](uint8_t p) {
        const std::string n = filled(Text::roomPlayer, l, {{"n", std::to_string(p + 1)}});
        return p == player_->player() ? filled(Text::roomYou, l, {{"name", n}}) : n;
    };
    const std::vector<uint8_t>& waiting = player_->waitingFor();
    // "player 1, player 2 and player 3"
    const auto listed = [&](const std::vector<uint8_t>& players) {
        if (players.empty()) return std::string();
        std::string names;
        for (std::size_t k = 0; k + 1 < players.size(); ++k)
            names += (names.empty() ? "" : ", ") + named(players[k]);
        const std::string last = named(players.back());
        return names.empty() ? last : filled(Text::roomAnd, l, {{"names", names}, {"last", last}});
    };
    std::vector<uint8_t> there;
    const std::size_t seats =
        options_.create
            ? static_cast<std::size_t>(options_.settings.people[0]) + options_.settings.people[1]
            : 0;
    for (uint8_t p = 0; p < std::max<std::size_t>(seats, 1 + *player_->player()); ++p)
        if (std::find(waiting.begin(), waiting.end(), p) == waiting.end()) there.push_back(p);
    const std::string here = listed(there), away = listed(waiting);
    out.push_back(filled(Text::roomHere, l, {{"names", here}}));
    if (!away.empty()) out.push_back(filled(Text::roomWaitingFor, l, {{"names", away}}));
    out.emplace_back(text(Text::roomSendLink, l));
    out.push_back(link());
    if (options_.create) {
        out.emplace_back(text(Text::roomWatchLink, l));
        out.push_back(watchLink());
    }
    return out;
}

void RoomSession::input(const Input& in) {
    if (!session_) return;
    session_->input(in);
    giveCommands();
}

void RoomSession::key(PlayerKey k) {
    if (k == PlayerKey::links) linksShown_ = !linksShown_;
    // The pause is the room's: asked of it (a person has a few), and ended by anyone. One that
    // the room would refuse is not sent, nor one while the last is unanswered.
    if (k == PlayerKey::pause && session_ && !options_.watch && !failed() && !player_->over() &&
        !pauseAsked_) {
        if (player_->paused()) {
            outgoing_.emplace_back("resume");
            pauseAsked_ = true;
        } else if (pausesAsked_ < kPausesEach) {
            outgoing_.emplace_back("pause");
            pauseAsked_ = true;
            ++pausesAsked_;
        }
    }
    if (session_) session_->key(k);
}

int RoomSession::advance(double elapsedMs) {
    now_ += std::max(0.0, elapsedMs);
    if (!session_) return 0;
    const int ran = session_->advance(elapsedMs);
    giveCommands();
    return ran;
}

void RoomSession::giveCommands() {
    if (!player_->started() || player_->over()) return;
    const std::vector<std::string> sent = player_->give(player_->match().takeGiven());
    outgoing_.insert(outgoing_.end(), sent.begin(), sent.end());
}

uint64_t RoomSession::queuedTicks() const {
    return player_->queuedTicks();
}

int RoomSession::ticksNow(int due) {
    const uint64_t queued = queuedTicks();
    if (!catchingUp_ && queued > kCatchUpFromTicks) {
        catchingUp_ = true;
        catchUpFrom_ = session_->world().tick;
    } else if (catchingUp_ && queued <= 2 * kRoomTurnTicks) {
        catchingUp_ = false;
    }
    if (catchingUp_) return static_cast<int>(std::min<uint64_t>(queued, kCatchUpSliceTicks));
    // A backlog of more than two turns (a turn came late) is run at twice the pace.
    const uint64_t pace = static_cast<uint64_t>(due) * (queued > 2 * kRoomTurnTicks ? 2 : 1);
    return static_cast<int>(std::min(queued, pace));
}

void RoomSession::stepOne() {
    std::vector<std::string> replies;
    if (!player_->runQueuedTicks(1, replies) && error_.empty()) error_ = player_->error();
    outgoing_.insert(outgoing_.end(), replies.begin(), replies.end());
}

std::vector<std::string> RoomSession::roomLines() const {
    const uint8_t l = language();
    std::vector<std::string> out;
    if (options_.watch) out.push_back(filled(Text::roomWatching, l, {{"code", code()}}));
    if (failed()) out.push_back(shownError_.empty() ? error_ : shownError_);
    if (player_->over()) out.emplace_back(text(Text::roomOver, l));
    if (const auto& d = player_->desync()) {
        const std::size_t space = d->find(' ');
        out.push_back(filled(Text::roomDesync, l,
                             {{"tick", d->substr(0, space)},
                              {"what", space == std::string::npos ? "" : d->substr(space + 1)}}));
    }
    if (catchingUp_) {
        // Of the ticks queued when it began and those heard since.
        const uint64_t tick = session_->world().tick, to = tick + queuedTicks();
        const uint64_t done = tick - catchUpFrom_, all = std::max<uint64_t>(1, to - catchUpFrom_);
        out.push_back(
            filled(Text::roomCatchUp, l,
                   {{"percent", std::to_string(std::min<uint64_t>(99, done * 100 / all))}}));
    }
    // Who is waited for: a dropped player while the room waits for them, else the server when
    // nothing has come for a while.
    if (const auto& wait = wait_.said)
        out.push_back(filled(
            Text::roomLatePlayer, l,
            {{"name", playerName(wait->player)}, {"seconds", std::to_string(wait_.left(now_))}}));
    // (A watcher's first turn comes the watch delay after the start.)
    // (No turns come while the room is paused.)
    else if (!failed() && !player_->over() && !player_->paused() && now_ - heardAt_ > kLateTurnMs &&
             (!options_.watch || player_->turnsHeard() > 0))
        out.emplace_back(text(Text::roomLateServer, l));
    if (const auto& pause = pause_.said)
        out.push_back(filled(
            Text::roomPausedBy, l,
            {{"name", playerName(pause->player)}, {"seconds", std::to_string(pause_.left(now_))}}));
    // One who left: while the room waits for them that is said above; after the wait, their
    // side gave up, or the computer plays for them (below).
    const World* w = player_->started() ? &player_->match().world() : nullptr;
    for (uint8_t p : player_->left()) {
        if (wait_.said && wait_.said->player == p) continue;
        const bool gaveUp = w && p < w->rules.players && p < kMaxPlayers &&
                            (w->conceded >> w->rules.playerSides[p] & 1u) != 0;
        out.push_back(
            filled(gaveUp ? Text::roomConceded : Text::roomLeft, l, {{"name", playerName(p)}}));
    }
    // The players who handed their side to the computer (a seat not back after the wait).
    if (player_->started())
        for (uint8_t p = 0; p < kMaxPlayers; ++p)
            if (handedOver(player_->match().world(), p))
                out.push_back(filled(Text::roomComputerPlays, l, {{"name", playerName(p)}}));
    for (const auto& [p, until] : back_)
        if (now_ < until) out.push_back(filled(Text::roomBack, l, {{"name", playerName(p)}}));
    if (linksShown_) {
        for (const RoomLink& k : player_->links())
            out.push_back(filled(Text::roomLink, l,
                                 {{"name", playerName(k.player)},
                                  {"ms", std::to_string(k.roundTripMs)},
                                  {"delay", std::to_string(k.delayMs)}}));
        if (player_->links().empty() && !options_.watch)
            out.push_back(
                filled(Text::roomOwnDelay, l,
                       {{"delay", std::to_string(player_->inputDelayTurns() * kRoomTurnTicks *
                                                 1000 / kTicksPerSecond)}}));
    }
    return out;
}

std::string RoomSession::playerName(uint8_t p) const {
    const std::vector<std::string>& names = player_->match().start().playerNames;
    std::string name = p < names.size()
                           ? names[p]
                           : filled(Text::roomPlayer, language(), {{"n", std::to_string(p + 1)}});
    return p == player_->player() ? filled(Text::roomYou, language(), {{"name", name}}) : name;
}

FrameOptions RoomSession::frame(bool allBars) const {
    if (!session_) return {};
    FrameOptions f = session_->frame(allBars);
    f.paused = player_->paused().has_value();
    f.room = roomLines();
    if (options_.watch) {
        // A watcher is on neither side: the end names the side that won, the summary both.
        f.endCaption = endCaption();
        f.wholeField = true;
    }
    return f;
}

std::vector<Cue> RoomSession::takeCues() {
    return session_ ? session_->takeCues() : std::vector<Cue>{};
}

bool RoomSession::takeRedraw() {
    if (!session_) return false;
    std::vector<std::string> lines = roomLines();
    const bool changed = lines != shownLines_;
    shownLines_ = std::move(lines);
    return session_->takeRedraw() || changed;
}

bool RoomSession::ended() const {
    return session_ && (session_->finished() || session_->ended());
}

const World& RoomSession::world() const {
    return session_->world();
}

std::string RoomSession::recording() const {
    if (!player_->started() || player_->over()) return player_->recording();
    const Match& m = player_->match();
    Recorder end;
    end.keep(m.start(), m.world().language);
    const std::size_t header = end.kept().size();
    end.finish(m);
    return player_->recording() + end.kept().substr(header);
}

}  // namespace skirmish
