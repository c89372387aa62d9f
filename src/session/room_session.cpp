// A match played through a room of a match server.
#include "session/room_session.h"

#include <algorithm>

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
      pace_(std::make_unique<Pace>(*this)) {}

RoomSession::~RoomSession() = default;

std::string RoomSession::hello() const {
    return options_.create ? RoomPlayer::createMessage(options_.settings, options_.name)
                           : RoomPlayer::joinMessage(options_.code, options_.name);
}

bool RoomSession::received(const std::string& bytes) {
    if (failed()) return false;
    heardAt_ = now_;
    std::vector<std::string> replies;
    const bool read = player_->receive(bytes, replies);
    outgoing_.insert(outgoing_.end(), replies.begin(), replies.end());
    if (!read) {
        error_ = player_->error();
        return false;
    }
    if (player_->started() && !session_)
        session_ = std::make_unique<Session>(player_->match(), *pace_, options_.session);
    return true;
}

void RoomSession::lost(const std::string& why) {
    if (error_.empty()) error_ = filled(Text::roomLost, language(), {{"why", why}});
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
    return options_.server + "?join=" + code();
}

uint8_t RoomSession::language() const {
    return session_ ? session_->world().language : options_.language;
}

std::vector<std::string> RoomSession::waitingLines() const {
    const uint8_t l = language();
    std::vector<std::string> out;
    if (failed()) {
        out.push_back(error_);
        return out;
    }
    if (code().empty()) {
        out.push_back(filled(Text::roomConnecting, l, {{"server", options_.server}}));
        return out;
    }
    const auto named = [&](uint8_t p) {
        const std::string n = filled(Text::roomPlayer, l, {{"n", std::to_string(p + 1)}});
        return p == player_->player() ? filled(Text::roomYou, l, {{"name", n}}) : n;
    };
    const std::vector<uint8_t>& waiting = player_->waitingFor();
    std::string here, away;
    const std::size_t seats =
        options_.create
            ? static_cast<std::size_t>(options_.settings.people[0]) + options_.settings.people[1]
            : 0;
    for (uint8_t p = 0; p < std::max<std::size_t>(seats, 1 + *player_->player()); ++p)
        if (std::find(waiting.begin(), waiting.end(), p) == waiting.end())
            here += (here.empty() ? "" : ", ") + named(p);
    for (uint8_t p : waiting)
        away += (away.empty() ? "" : ", ") + named(p);
    out.push_back(filled(Text::roomHere, l, {{"names", here}}));
    if (!away.empty()) out.push_back(filled(Text::roomWaitingFor, l, {{"names", away}}));
    out.emplace_back(text(Text::roomSendLink, l));
    out.push_back(link());
    return out;
}

void RoomSession::input(const Input& in) {
    if (!session_) return;
    session_->input(in);
    giveCommands();
}

void RoomSession::key(PlayerKey k) {
    if (k == PlayerKey::links) linksShown_ = !linksShown_;
    if (session_) session_->key(k);
}

int RoomSession::advance(double elapsedMs) {
    now_ += std::max(0.0, elapsedMs);
    if (!session_) return 0;
    const int ran = session_->advance(elapsedMs);
    giveCommands();
    if (player_->over() && queuedTicks() == 0) session_->finish();
    return ran;
}

void RoomSession::giveCommands() {
    if (!player_->started() || player_->over()) return;
    const std::vector<std::string> sent = player_->give(player_->match().takeGiven());
    outgoing_.insert(outgoing_.end(), sent.begin(), sent.end());
}

uint64_t RoomSession::queuedTicks() const {
    return 0;
}

int RoomSession::ticksNow(int due) {
    const uint64_t queued = queuedTicks();
    if (!catchingUp_ && queued > kCatchUpFromTicks) {
        catchingUp_ = true;
        catchUpFrom_ = session_->world().tick;
        catchUpTo_ = catchUpFrom_ + queued;
    } else if (catchingUp_ && queued <= 2 * kRoomTurnTicks) {
        catchingUp_ = false;
    }
    if (catchingUp_) return static_cast<int>(std::min<uint64_t>(queued, kCatchUpSliceTicks));
    // A backlog of more than two turns (a turn came late) is run at twice the pace.
    const uint64_t pace = static_cast<uint64_t>(due) * (queued > 2 * kRoomTurnTicks ? 2 : 1);
    return static_cast<int>(std::min(queued, pace));
}

void RoomSession::stepOne() {}

std::vector<std::string> RoomSession::roomLines() const {
    const uint8_t l = language();
    std::vector<std::string> out;
    if (failed()) out.push_back(error_);
    if (const auto& d = player_->desync()) {
        const std::size_t space = d->find(' ');
        out.push_back(filled(Text::roomDesync, l,
                             {{"tick", d->substr(0, space)},
                              {"what", space == std::string::npos ? "" : d->substr(space + 1)}}));
    }
    if (catchingUp_ && catchUpTo_ > catchUpFrom_) {
        const uint64_t done = session_->world().tick - catchUpFrom_;
        out.push_back(
            filled(Text::roomCatchUp, l,
                   {{"percent", std::to_string(done * 100 / (catchUpTo_ - catchUpFrom_))}}));
    }
    if (!failed() && !player_->over() && now_ - heardAt_ > kLateTurnMs)
        out.emplace_back(text(Text::roomLateServer, l));
    if (linksShown_)
        out.push_back(filled(Text::roomOwnDelay, l,
                             {{"delay", std::to_string(player_->inputDelayTurns() * kRoomTurnTicks *
                                                       1000 / kTicksPerSecond)}}));
    return out;
}

FrameOptions RoomSession::frame(bool allBars) const {
    if (!session_) return {};
    FrameOptions f = session_->frame(allBars);
    f.room = roomLines();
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
