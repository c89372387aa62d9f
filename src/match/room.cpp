// A room of a match server and a player's machine in it: the messages of docs/protocol.md read
// and written, the turns clocked, run and compared.
#include "match/room.h"

#include <algorithm>
#include <charconv>
#include <tuple>

#include "match/hash.h"
#include "match/verbs.h"
#include "sim/outcome.h"

namespace skirmish {
namespace {

// A number as it is written on the wire and no other way: decimal without a sign or a leading
// zero.
template <typename T>
bool number(std::string_view s, T& out) {
    // The number is written back and compared with the text: "007" parses to 7, but "7" is not
    // "007", so it is refused. A value too big for T, such as 300 for a uint8_t, fails in
    // from_chars. `out` may have changed even when the answer is false, so callers read into a
    // scratch variable or a copy.
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size() && !s.empty() && s == std::to_string(out);
}

// Sixteen lower-case hexadecimal digits.
bool hexadecimal(std::string_view s, uint64_t& out) {
    // The digits are checked first because from_chars would take upper-case letters and stop
    // quietly at the first character it can't read. Sixteen digits just fill 64 bits, so the parse
    // below cannot overflow and its result needs no check.
    if (s.size() != 16 || !std::all_of(s.begin(), s.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        }))
        return false;
    std::from_chars(s.data(), s.data() + s.size(), out, 16);
    return true;
}

// What one space separates (an empty word where two meet).
template <typename Word>
std::vector<Word> split(std::string_view text, char at) {
    std::vector<Word> out;
    // At least one word comes out, an empty one for an empty text, so callers may read element 0
    // without looking at the size. "a  b" gives "a", "", "b", and a separator at the end gives a
    // last empty word. With string_view as Word the words point into the caller's text and must
    // not outlive it.
    for (std::size_t from = 0;;) {
        const std::size_t end = std::min(text.find(at, from), text.size());
        out.emplace_back(text.substr(from, end - from));
        if (end == text.size()) return out;
        from = end + 1;
    }
}

// A message's text: its lines, a last newline left out.
std::string_view body(const std::string& bytes) {
    // The view points into `bytes`. One newline is dropped at most, so a text that ends in two
    // keeps the first of them and Room::receive refuses it as more than one line.
    std::string_view text = bytes;
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    return text;
}

// The cast matters where char is signed: a byte of 0x80 or more, as in UTF-8, would be negative
// there and count as a control character.
bool isText(std::string_view s) {
    return std::none_of(s.begin(), s.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; });
}

// A command's words ("walk 0 400 300 5"): a row of the verbs' table that is a command.
bool checkCommand(const std::vector<std::string>& words, std::string& error) {
    // Each refusal here assigns the reason and then yields false through the comma operator. Empty
    // words are refused first, so two spaces in a row get this plain reason and checkVerb sees no
    // empty word.
    if (words.empty() ||
        std::any_of(words.begin(), words.end(), [](const std::string& w) { return w.empty(); }))
        return error = "words are separated by one space", false;
    const VerbSpec* spec = checkVerb(words, error, kEnglish, kLatestRulesVersion);
    if (!spec) return false;
    // The table also has rows that are not commands; the order of the verbs tells them apart,
    // those from kFirstCommandVerb on being commands. A new verb has to go on the right side of
    // that mark.
    if (spec->verb < kFirstCommandVerb) return error = "not a command: \"" + words[0] + "\"", false;
    return true;
}

// A line of a recording holds the command with its tick (at most 7 digits and a space).
constexpr std::size_t kMaxCommandText = kMaxLineLength - 8;

// Words from the other end are cut to 32 bytes, so a refusal stays short however long the word it
// complains about.
std::string quoted(std::string_view s) {
    std::string q = "\"";
    q += s.substr(0, 32);
    q += s.size() > 32 ? "...\"" : "\"";
    return q;
}

// The messages of one call, then those of the next.
std::vector<Outgoing> joined(std::vector<Outgoing> first, std::vector<Outgoing> then) {
    // The order is kept within both lists and between them, which matters because RoomPlayer fails
    // on a message that comes out of turn.
    for (Outgoing& o : then)
        first.push_back(std::move(o));
    return first;
}

}  // namespace

// ---- the room

bool Room::Pending::operator<(const Pending& o) const {
    // Earlier asked tick first, then lower player number, then the order in which that player sent
    // them. The sequence number goes up with each command of a seat, so no two pending commands
    // are equal and an unstable sort still gives one fixed order.
    return std::tie(askedTick, player, sequence) < std::tie(o.askedTick, o.player, o.sequence);
}

Room::Room(std::string code, RoomSettings settings, const LoadedSizes& sizes)
    : code_(std::move(code)), settings_(settings), sizes_(sizes) {
    // Settings parseCreate would refuse are made so: no more people than players, one at least.
    auto& people = settings_.people;
    people[0] = std::min(people[0], kMaxPlayers);
    // The second side gets what the first has left over: if side 0 already has kMaxPlayers, side 1
    // is cut to 0. The first side must therefore be limited before this line, or the subtraction
    // could go below zero.
    people[1] = std::min<uint8_t>(people[1], kMaxPlayers - people[0]);
    if (people[0] + people[1] == 0) people[0] = 1;
    settings_.screen.w = std::clamp(settings_.screen.w, kMinScreenW, kMaxScreen);
    settings_.screen.h = std::clamp(settings_.screen.h, kMinScreenH, kMaxScreen);
    start_.seed = settings_.seed;
    start_.screen = settings_.screen;
    start_.rules = rulesOnLevel(settings_.difficulty, Rules{});
    start_.rules.version = kLatestRulesVersion;
    // The count starts from zero because the loop below uses it as the next player's number.
    // Players are numbered side by side: people {2, 1} gives the sides 0, 0, 1, so players 0 and 1
    // play together against player 2.
    start_.rules.players = 0;
    for (uint8_t side = 0; side < kSides; ++side)
        for (uint8_t k = 0; k < people[side]; ++k)
            start_.rules.playerSides[start_.rules.players++] = side;
    // A seat's index is its player's number from here on; the messages, the commands and playerOf
    // all rely on that.
    seats_.resize(start_.rules.players);
}

Room::~Room() = default;

bool Room::parseCreate(const std::string& bytes, RoomSettings& settings, std::string& name,
                       std::string& error) {
    const auto w = split<std::string>(body(bytes), ' ');
    if (w.size() < 4 || w[0] != "create")
        return error = "a room is made by \"create P0,P1 LEVEL NAME [KEY=VALUE...]\"", false;
    // The options are read into a copy, so a message refused halfway leaves the caller's settings
    // and name as they were. What no word of the message sets keeps the value the caller passed
    // in.
    RoomSettings asked = settings;
    std::vector<std::string> keys;
    for (std::size_t k = 4; k < w.size(); ++k) {
        // The first '=' divides the word, so a value may hold another. Without any '=' the whole
        // word becomes the key for a moment and is refused just below.
        const std::size_t at = w[k].find('=');
        const std::string key = w[k].substr(0, at);
        const std::string value = at == std::string::npos ? "" : w[k].substr(at + 1);
        if (at == std::string::npos || key.empty())
            return error = "an option is KEY=VALUE: not " + quoted(w[k]), false;
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            return error = "the option " + quoted(key) + " twice", false;
        // Remembered so that a second "wait=" is refused instead of quietly replacing the first,
        // whatever the order of the options.
        keys.push_back(key);
        if (key == "wait") {
            if (!number(value, asked.dropWait) || asked.dropWait > kMaxDropWaitSeconds)
                return error = "wait= is the seconds a dropped seat is waited for, 0 to " +
                               std::to_string(kMaxDropWaitSeconds) + ": not " + quoted(value),
                       false;
        } else if (key == "watch") {
            if (!number(value, asked.watchDelay) || asked.watchDelay > kMaxWatchDelaySeconds)
                return error = "watch= is the seconds the watchers follow behind, 0 to " +
                               std::to_string(kMaxWatchDelaySeconds) + ": not " + quoted(value),
                       false;
        } else if (key == "speed") {
            if (!number(value, asked.speed) || asked.speed < kMinRoomSpeed ||
                asked.speed > kMaxRoomSpeed)
                return error = "speed= is the room's speed in per cent, " +
                               std::to_string(kMinRoomSpeed) + " to " +
                               std::to_string(kMaxRoomSpeed) + ": not " + quoted(value),
                       false;
        } else if (key == "after") {
            if (value != "win" && value != "computer")
                return error =
                           "after= is what comes after the wait: win (the other side wins) or "
                           "computer (the computer plays the side), not " +
                           quoted(value),
                       false;
            asked.afterWait = value == "win" ? AfterWait::win : AfterWait::computer;
        } else {
            return error = "no option " + quoted(key) + " (wait, after, watch, speed)", false;
        }
    }
    const auto people = split<std::string_view>(w[1], ',');
    // The number of parts is checked before the parts are read. Each count must fit a uint8_t, and
    // the two are added as int, so 200,100 makes 300 and is refused rather than wrapping round to
    // 44.
    std::array<uint8_t, kSides> count{};
    if (people.size() != kSides || !number(people[0], count[0]) || !number(people[1], count[1]) ||
        count[0] + count[1] < 1 || count[0] + count[1] > kMaxPlayers)
        return error = "the people of each side, P0,P1, are 1 to " + std::to_string(kMaxPlayers) +
                       " in all: not " + quoted(w[1]),
               false;
    const auto level = difficultyNamed(w[2]);
    if (!level)
        return error = "no level " + quoted(w[2]) + " (beginner, easy, normal, hard)", false;
    if (!isPlayerName(w[3])) return error = "a name is 1-32 of A-Za-z0-9:+._-", false;
    // Everything has been checked by now; the caller's values change from this line on, all
    // together.
    settings = asked;
    settings.people = count;
    settings.difficulty = *level;
    name = w[3];
    return true;
}

bool Room::parseJoin(const std::string& bytes, std::string& code, std::string& name,
                     std::string& error) {
    const auto w = split<std::string>(body(bytes), ' ');
    // The value of the code is thrown away: the parse just proves its form. The code is handed on
    // as text, and receive compares it with code_ as text, which works because one number has one
    // spelling of 16 lower-case digits.
    uint64_t bits = 0;
    if (w.size() != 3 || w[0] != "join")
        return error = "a room is joined by \"join CODE NAME\"", false;
    if (!hexadecimal(w[1], bits)) return error = "a room's code is 16 hexadecimal digits", false;
    if (!isPlayerName(w[2])) return error = "a name is 1-32 of A-Za-z0-9:+._-", false;
    code = w[1];
    name = w[2];
    return true;
}

bool Room::parseWatch(const std::string& bytes, std::string& code, std::string& error) {
    const auto w = split<std::string>(body(bytes), ' ');
    uint64_t bits = 0;
    if (w.size() != 2 || w[0] != "watch")
        return error = "a room is watched by \"watch CODE\"", false;
    if (!hexadecimal(w[1], bits)) return error = "a room's code is 16 hexadecimal digits", false;
    code = w[1];
    return true;
}

std::string Room::speedMessage() const {
    return "speed " + std::to_string(settings_.speed);
}

bool Room::watching(Connection c) const {
    return std::find(watchers_.begin(), watchers_.end(), c) != watchers_.end();
}

std::vector<Outgoing> Room::toWatchers(const std::string& bytes) const {
    std::vector<Outgoing> out;
    for (const Connection c : watchers_)
        out.push_back({c, bytes});
    return out;
}

std::vector<Outgoing> Room::watch(Connection c) {
    // The referee still owes the turn sent last. It is run first because it may end the match,
    // which changes the answer below, and its messages must go out ahead of this one. refereeTurn
    // clears the flag, so the call to itself happens once.
    if (refereeDue_) {
        std::vector<Outgoing> first = refereeTurn();
        return joined(std::move(first), watch(c));
    }
    if (playerOf(c) || watching(c))
        return {refusal(c, "this connection is in room " + code_ + " already")};
    watchers_.push_back(c);
    std::vector<Outgoing> out{{c, "room " + code_ + " watcher"}};
    if (!started_) return out;
    // The recording has grown since the start; its first headerBytes_ bytes are the header that
    // start() sent. The last newline is taken off because RoomPlayer puts one back after each
    // line.
    std::string header = recorder_.kept().substr(0, headerBytes_);
    header.pop_back();
    out.push_back({c, "start\n" + header});
    if (settings_.speed != 100) out.push_back({c, speedMessage()});
    // A new watcher catches up to the turn the other watchers have reached, not to the open turn.
    // The next message released from heldBack_ is turn watchedTo_, the very one its machine then
    // expects.
    for (std::string& m : catchUp(watchedTo_))
        out.push_back({c, std::move(m)});
    // When the match ended, refereeTurn let out all the turns held back, so the catch-up above
    // reached the last turn and "over" follows it directly, as RoomPlayer demands.
    if (over_) out.push_back({c, "over " + std::to_string(*lastTurn_)});
    return out;
}

Outgoing Room::refusal(Connection c, const std::string& why) {
    return Outgoing{c, "refused " + why, true};
}

// An empty seat has no connection and so equals none. The answer is the seat's index, which is the
// player's number.
std::optional<uint8_t> Room::playerOf(Connection c) const {
    for (std::size_t p = 0; p < seats_.size(); ++p)
        if (seats_[p].connection == c) return static_cast<uint8_t>(p);
    return std::nullopt;
}

std::size_t Room::connected() const {
    return static_cast<std::size_t>(std::count_if(
        seats_.begin(), seats_.end(), [](const Seat& s) { return s.connection.has_value(); }));
}

// Once the match has started the list is empty even when a seat is: a seat dropped during play is
// announced with "left" and "waiting-for" instead.
std::vector<uint8_t> Room::waitingFor() const {
    std::vector<uint8_t> out;
    if (started_) return out;
    for (std::size_t p = 0; p < seats_.size(); ++p)
        if (!seats_[p].connection) out.push_back(static_cast<uint8_t>(p));
    return out;
}

std::string Room::waitingMessage() const {
    std::string m = "waiting";
    for (const uint8_t p : waitingFor()) {
        m += ' ';
        m += std::to_string(p);
    }
    return m;
}

// Goes to the seats with a connection. Watchers are not among them and need toWatchers as well, on
// their own delay.
std::vector<Outgoing> Room::toAll(const std::string& bytes) const {
    std::vector<Outgoing> out;
    for (const Seat& s : seats_)
        if (s.connection) out.push_back({*s.connection, bytes});
    return out;
}

// For a connection that may hold a seat or watch: it is told why, and then left() takes it out of
// the room and tells the others. Where there is no seat to give up, refusal() alone is used.
std::vector<Outgoing> Room::refuse(Connection c, const std::string& why) {
    std::vector<Outgoing> out{refusal(c, why)};
    // The connection closes: its seat is left now.
    for (Outgoing& o : left(c))
        out.push_back(std::move(o));
    return out;
}

std::vector<Outgoing> Room::seat(Connection c, const std::string& name) {
    if (refereeDue_) {
        std::vector<Outgoing> first = refereeTurn();
        return joined(std::move(first), seat(c, name));
    }
    if (playerOf(c))
        return {refusal(c, "this connection has a seat in room " + code_ + " already")};
    if (!isPlayerName(name)) return {refusal(c, "a name is 1-32 of A-Za-z0-9:+._-")};
    // During a match a newcomer takes over a player already in the simulation, so it has to replay
    // the turns gone by; that is the work of reseat.
    if (started_) return reseat(c, name);
    const auto free =
        std::find_if(seats_.begin(), seats_.end(), [](const Seat& s) { return !s.connection; });
    if (free == seats_.end()) return {refusal(c, "room " + code_ + " is full")};
    *free = Seat{};
    free->connection = c;
    free->name = name;
    const auto player = free - seats_.begin();
    std::vector<Outgoing> out{{c, "room " + code_ + " " + std::to_string(player)}};
    // Taking the last empty seat starts the match at once. The "room" message must stand before
    // these, since a RoomPlayer takes "waiting" or "start" only after it knows its seat.
    for (Outgoing& o : waitingFor().empty() ? start() : toAll(waitingMessage()))
        out.push_back(std::move(o));
    return out;
}

std::vector<Outgoing> Room::reseat(Connection c, const std::string& name) {
    if (over_) return {refusal(c, "the match of room " + code_ + " has ended")};
    // The seat of that name, or else the first empty one.
    auto free = std::find_if(seats_.begin(), seats_.end(),
                             [&](const Seat& s) { return !s.connection && s.name == name; });
    if (free == seats_.end())
        free =
            std::find_if(seats_.begin(), seats_.end(), [](const Seat& s) { return !s.connection; });
    if (free == seats_.end())
        return {refusal(c, "the match of room " + code_ + " has begun and no seat is empty")};
    const auto player = static_cast<uint8_t>(free - seats_.begin());
    free->connection = c;
    // The countdown ends if this is the player it runs for; when somebody else's seat was filled,
    // it goes on.
    if (wait_ && wait_->first == player) wait_.reset();
    // The new machine replays the match from its first turn, so a difference found on the machine
    // before it no longer counts and its hashes are compared again.
    free->agrees = true;
    free->thisTurn = 0;
    // Its hash of the last turn it catches up with is compared, and every one after it.
    free->hashedTo = openTurn_ ? openTurn_ - 1 : 0;
    std::vector<Outgoing> out{{c, "room " + code_ + " " + std::to_string(player)}};
    std::string header = recorder_.kept().substr(0, headerBytes_);
    header.pop_back();
    out.push_back({c, "start\n" + header});
    // The speed goes before the catch-up because RoomPlayer accepts it just while it has heard no
    // turn.
    if (settings_.speed != 100) out.push_back({c, speedMessage()});
    // Sent even when no turn has closed yet, as "catchup 0 0", which RoomPlayer takes as nothing
    // to run.
    for (std::string& m : catchUp(openTurn_))
        out.push_back({c, std::move(m)});
    // The catch-up carries commands and not who is connected, so the newcomer is told of the seats
    // empty now, and below of a pause under way with the seconds that remain.
    for (std::size_t p = 0; p < seats_.size(); ++p)
        if (!seats_[p].connection) out.push_back({c, "left " + std::to_string(p)});
    if (pause_)
        out.push_back({c, "paused " + std::to_string(pause_->first) + " " +
                              std::to_string(pause_->second * turnMs() / 1000)});
    for (const Seat& s : seats_)
        if (s.connection && *s.connection != c)
            out.push_back({*s.connection, "back " + std::to_string(player)});
    return out;
}

std::vector<std::string> Room::catchUp(uint64_t to) const {
    // "catchup TO OF" then the command lines of the turns from the message before's TO (0 first)
    // to TO, of OF turns closed: each message well within a client's longest, a turn never
    // split.
    constexpr std::size_t kCatchUpBytes = kMaxMessageBytes - 1024;
    const std::string of = " " + std::to_string(to);
    std::vector<std::string> out;
    std::string lines, turnLines;
    uint64_t turn = 0;
    // Called when all the lines of `turn` are in turnLines, while `lines` holds those of the turns
    // before it. If both together are too long, `lines` goes out alone with TO = `turn`, which
    // means the turns below `turn`. A single turn longer than the limit still goes out whole.
    const auto endTurn = [&](uint64_t next) {
        if (!lines.empty() && lines.size() + turnLines.size() > kCatchUpBytes) {
            out.push_back("catchup " + std::to_string(turn) + of + lines);
            lines.clear();
        }
        lines += turnLines;
        turnLines.clear();
        turn = next;
    };
    // sendTurn ends each line it adds with a newline, so the search finds one, and it adds them
    // turn by turn, so the ticks do not go down.
    for (std::size_t at = 0; at < closedLines_.size();) {
        const std::size_t end = closedLines_.find('\n', at);
        const std::string_view line(closedLines_.data() + at, end - at);
        uint64_t tick = 0;
        std::from_chars(line.data(), line.data() + line.size(), tick);
        // The lines are in order of turns, so the first one at or past `to` ends the search. For a
        // watcher this is what keeps back the turns closed but not yet shown.
        if (tick / kRoomTurnTicks >= to) break;
        if (tick / kRoomTurnTicks != turn) endTurn(tick / kRoomTurnTicks);
        turnLines += "\n";
        turnLines += line;
        at = end + 1;
    }
    // The last turn read is still in turnLines. The message after it goes out even without any
    // lines, so that the client also counts the empty turns up to `to`.
    endTurn(to);
    out.push_back("catchup " + std::to_string(to) + of + lines);
    return out;
}

std::vector<Outgoing> Room::start() {
    // The names go in by seat, so a name's place is its player's number, like playerSides in the
    // constructor.
    for (const Seat& s : seats_)
        start_.playerNames.push_back(s.name);
    // RoomPlayer::start sets up its match by the same steps in the same order. The two must stay
    // alike, because their state hashes are compared turn by turn.
    referee_ = std::make_unique<Match>(start_, sizes_);
    referee_->seat(0);
    referee_->commandsThroughTurns();
    turns_ = std::make_unique<MatchTurns>(*referee_);
    recorder_.keep(start_, referee_->world().language);
    started_ = true;
    // Measured before any command is recorded, while the recording is the header alone. watch and
    // reseat cut the header out with this size later.
    headerBytes_ = recorder_.kept().size();
    std::string header = recorder_.kept();
    header.pop_back();
    std::vector<Outgoing> out = toAll("start\n" + header);
    for (Outgoing& o : toWatchers("start\n" + header))
        out.push_back(std::move(o));
    if (settings_.speed != 100) {
        for (Outgoing& o : toAll(speedMessage()))
            out.push_back(std::move(o));
        for (Outgoing& o : toWatchers(speedMessage()))
            out.push_back(std::move(o));
    }
    return out;
}

std::vector<Outgoing> Room::left(Connection c) {
    if (refereeDue_) {
        std::vector<Outgoing> first = refereeTurn();
        return joined(std::move(first), left(c));
    }
    const auto player = playerOf(c);
    if (!player) {
        // A connection without a seat is a watcher or a stranger to the room; for a stranger the
        // erase finds nothing.
        std::erase(watchers_, c);
        return {};
    }
    Seat& s = seats_[*player];
    if (started_) {
        // During a match the connection alone is cleared. The name lets reseat find the seat
        // again, the sequence numbers run on, and the pauses used up stay used up. Before the
        // start the whole seat is blanked instead, further down.
        s.connection.reset();
        // A seat without a connection no longer holds back the dropping of old hashes, so this is
        // a moment when some may go.
        forget();
        std::vector<Outgoing> out = toAll("left " + std::to_string(*player));
        // One a side: the other waits for it a while (not for a seat whose side the computer
        // plays already).
        if (!over_ && !wait_ && settings_.people == std::array<uint8_t, kSides>{1, 1} &&
            settings_.dropWait > 0 && !handedOver(referee_->world(), *player)) {
            // The wait is counted in turns, one for each call of waitTurn: 30 seconds would be 150
            // turns if a turn took 200 ms. A dropWait of 0 sets no wait at all, and the turns go
            // on without the player.
            wait_.emplace(*player, settings_.dropWait * 1000 / turnMs());
            for (Outgoing& o : toAll("waiting-for " + std::to_string(*player) + " " +
                                     std::to_string(settings_.dropWait)))
                out.push_back(std::move(o));
        }
        return out;
    }
    s = Seat{};
    return toAll(waitingMessage());
}

std::vector<Outgoing> Room::receive(Connection c, const std::string& bytes) {
    // As in seat and left, the owed turn is run first. It matters for "hash" too: the referee's
    // hash of the turn last closed exists before a client's is compared with it.
    if (refereeDue_) {
        std::vector<Outgoing> first = refereeTurn();
        return joined(std::move(first), receive(c, bytes));
    }
    // The length is checked before the text is searched and split, so the work for one message is
    // bounded.
    if (bytes.size() > kMaxMessageBytes)
        return refuse(c, "a message is at most " + std::to_string(kMaxMessageBytes) + " bytes");
    const std::string_view text = body(bytes);
    if (text.find('\n') != std::string_view::npos)
        return refuse(c, "a client's message is one line");
    if (!isText(text)) return refuse(c, "a message is text without control characters");
    const auto words = split<std::string>(text, ' ');
    // split gives at least one word, so this holds for an empty message as well, which ends as an
    // unknown kind.
    const std::string& kind = words[0];
    if (watching(c)) return refuse(c, "a watcher sends nothing");
    const auto player = playerOf(c);
    if (!player) {
        std::string code, name, why;
        // An unseated connection gets a plain refusal(): there is no seat to leave and nobody else
        // to tell.
        if (kind != "join")
            return {refusal(c, "no seat in room " + code_ + " for this connection")};
        if (!parseJoin(bytes, code, name, why)) return {refusal(c, why)};
        if (code != code_) return {refusal(c, "this is room " + code_ + ", not " + code)};
        return seat(c, name);
    }
    if (kind == "cmd") return command(*player, words);
    if (kind == "hash") return hash(*player, words);
    // A pause or resume with more words after it matches nothing here and falls through to the
    // refusal at the end.
    if ((kind == "pause" || kind == "resume") && words.size() == 1)
        return pause(*player, kind == "resume");
    if (kind == "create" || kind == "join")
        return refuse(c, "this connection has a seat in room " + code_ + " already");
    return refuse(c, "no message " + quoted(kind));
}

std::vector<Outgoing> Room::command(uint8_t player, const std::vector<std::string>& words) {
    Seat& s = seats_[player];
    // receive found the player by this connection, so the seat has one. Called for an empty seat,
    // this line would have undefined behaviour; the same goes for hash and pause.
    const Connection c = *s.connection;
    if (!started_) return refuse(c, "a command before the start");
    if (over_) return {};  // too late for any turn: the match has ended
    uint64_t tick = 0;
    if (words.size() < 3) return refuse(c, "a command is \"cmd TICK COMMAND...\"");
    if (!number(words[1], tick)) return refuse(c, "not a tick: " + quoted(words[1]));
    if (tick > kMaxTick)
        return refuse(c, "tick " + words[1] + " is past the longest match (" +
                             std::to_string(kMaxTick) + ")");
    // A command may be asked for at most kRoomAheadTurns turns past the open one, which bounds how
    // long it lies in pending_. A tick already past is accepted: the command then runs in the open
    // turn, and RoomPlayer learns from it that its delay was too short.
    if (tick > (openTurn_ + kRoomAheadTurns) * kRoomTurnTicks)
        return refuse(c, "tick " + words[1] + " is more than " + std::to_string(kRoomAheadTurns) +
                             " turns ahead of turn " + std::to_string(openTurn_));
    const std::vector<std::string> command(words.begin() + 2, words.end());
    std::string text = command[0];
    for (std::size_t k = 1; k < command.size(); ++k)
        text += " " + command[k];
    if (text.size() > kMaxCommandText)
        return refuse(c, "a command is at most " + std::to_string(kMaxCommandText) + " characters");
    std::string why;
    if (!checkCommand(command, why)) return refuse(c, why);
    // A command names the player it moves. The name must be the sender's own seat, compared as
    // text, so "01" does not pass for player 1.
    if (command[1] != std::to_string(player))
        return refuse(
            c, "a command of player " + command[1] + " from player " + std::to_string(player));
    // Counted by the turn in which the commands arrive, whatever tick they ask for; sendTurn sets
    // the count back to 0. Commands refused above are not counted.
    if (s.thisTurn >= kMaxCommandsPerTurn)
        return refuse(c,
                      "more than " + std::to_string(kMaxCommandsPerTurn) + " commands in one turn");
    ++s.thisTurn;
    pending_.push_back({tick, player, s.sequence++, std::move(text)});
    return {};
}

std::vector<Outgoing> Room::hash(uint8_t player, const std::vector<std::string>& words) {
    Seat& s = seats_[player];
    const Connection c = *s.connection;
    if (!started_) return refuse(c, "a hash before the start");
    uint64_t turn = 0, theirs = 0;
    uint32_t delay = 0;
    if (words.size() != 3 && words.size() != 4)
        return refuse(c, "a hash is \"hash TURN HASH [DELAY]\"");
    if (words.size() == 4 && (!number(words[3], delay) || delay > kMaxDelayTurns))
        return refuse(c, "an input delay is 0 to " + std::to_string(kMaxDelayTurns) +
                             " turns: not " + quoted(words[3]));
    if (!number(words[1], turn)) return refuse(c, "not a turn: " + quoted(words[1]));
    // Turns below openTurn_ are closed, so an honest client cannot have run this one yet.
    if (turn >= openTurn_)
        return refuse(c, "a hash of turn " + words[1] + ", which is not closed yet");
    if (!hexadecimal(words[2], theirs))
        return refuse(c, "not a hash of 16 hexadecimal digits: " + quoted(words[2]));
    // Holds the turn after the newest one reported. The max keeps a repeated older hash from
    // moving it back, which would make forget keep hashes no longer needed.
    s.hashedTo = std::max(s.hashedTo, turn + 1);
    if (words.size() == 4) s.delayTurns = delay;
    // The time from sending the turn to hearing its hash, so the client's own time to run the turn
    // is in it. It is capped at 60000 ms, and without a clock reading or a sending time the last
    // value stays.
    if (const auto sent = sentAt_.find(turn); now_ && sent != sentAt_.end())
        s.roundTripMs = static_cast<uint32_t>(std::min<uint64_t>(*now_ - sent->second, 60000));
    const auto mine = hashes_.find(turn);
    // A hash of a turn every client has compared, or of a client that differed already, is
    // late: nothing to compare it with.
    if (!s.agrees || mine == hashes_.end()) return {};
    if (mine->second == theirs) {
        forget();
        return {};
    }
    // From here on this seat is not compared, so one difference is reported once and not again
    // each turn, and forget stops waiting for it. The player keeps the seat and may play on.
    s.agrees = false;
    // The tick is the one reached when the turn is over: turn 0 gives kRoomTurnTicks. The
    // referee's hash is copied here because forget may erase the entry `mine` points to.
    const RoomDesync d{player, turn, (turn + 1) * kRoomTurnTicks, mine->second, theirs};
    evidence_.push_back(d);
    desyncs_.push_back("player " + std::to_string(player) + " differed after turn " + words[1] +
                       " (tick " + std::to_string(d.tick) + "): the referee's hash " +
                       hex16(d.referee) + ", its hash " + hex16(d.client));
    forget();
    return {{c, "desync " + std::to_string(d.tick) + " the state hash differs: the referee's " +
                    hex16(d.referee) + ", this machine's " + hex16(d.client)}};
}

void Room::forget() {
    // The last turn closed is kept for a seat taken again, whose catch-up ends with it.
    uint64_t oldest = openTurn_ ? openTurn_ - 1 : 0;
    // The slowest client still compared decides. With turn 10 open and seats at 7 and 10, the
    // oldest kept is min(9, 7, 10) = 7, so hashes 7, 8 and 9 stay and those below go.
    for (const Seat& s : seats_)
        if (s.connection && s.agrees) oldest = std::min(oldest, s.hashedTo);
    hashes_.erase(hashes_.begin(), hashes_.lower_bound(oldest));
}

// Sends the turn and runs the referee over it in one call. A caller may use sendTurn alone
// instead; the referee's part is then done at the start of the next call that needs it.
std::vector<Outgoing> Room::closeTurn() {
    std::vector<Outgoing> out = sendTurn();
    for (Outgoing& o : refereeTurn())
        out.push_back(std::move(o));
    return out;
}

std::vector<Outgoing> Room::waitTurn() {
    const uint32_t second = 1000 / turnMs();
    auto& [player, left] = *wait_;
    // One call is one turn's time. While the count is above 0 wait_ stays set and sendTurn closes
    // no turn; the seconds left are told once a second, when the count is a whole number of
    // seconds.
    if (--left > 0) {
        if (left % second != 0) return {};
        return toAll("waiting-for " + std::to_string(player) + " " + std::to_string(left / second));
    }
    // Not back in time: its side gives up, or the computer takes it, in the open turn, which
    // closes now.
    const char* what = settings_.afterWait == AfterWait::win ? "concede " : "handover ";
    pending_.push_back({openTurn_ * kRoomTurnTicks, player, seats_[player].sequence++,
                        what + std::to_string(player)});
    // Last on purpose: `player` refers into wait_ and is used in the lines above. With the wait
    // gone, sendTurn goes on to close the turn.
    wait_.reset();
    return {};
}

std::vector<Outgoing> Room::pause(uint8_t player, bool resume) {
    Seat& s = seats_[player];
    const Connection c = *s.connection;
    if (!started_) return refuse(c, "a pause is asked of a match under way");
    // Two people may ask at once, or a resume cross the pause's own end, or the match's: none is
    // the asker's fault, and the later is dropped (its person hears the room as it is).
    if (over_ || resume != pause_.has_value()) return {};
    const std::string who = std::to_string(player);
    // Any seated player may end the pause, not just the one who asked for it.
    if (resume) {
        pause_.reset();
        return toAll("resumed " + who);
    }
    if (s.pauses >= kPausesEach)
        return refuse(c, "no pauses left: " + std::to_string(kPausesEach) + " a person");
    // Spent as soon as the pause begins; a short pause costs as much as a long one.
    ++s.pauses;
    pause_.emplace(player, kPauseSeconds * 1000 / turnMs());
    return toAll("paused " + who + " " + std::to_string(kPauseSeconds));
}

std::vector<Outgoing> Room::pauseTurn() {
    const uint32_t second = 1000 / turnMs();
    auto& [player, left] = *pause_;
    const std::string who = std::to_string(player);
    // Counts like waitTurn. When it reaches 0 the pause ends by itself, and sendTurn goes on to
    // close a turn in the same call.
    if (--left > 0)
        return left % second ? std::vector<Outgoing>{}
                             : toAll("paused " + who + " " + std::to_string(left / second));
    pause_.reset();
    return toAll("resumed " + who);
}

std::vector<Outgoing> Room::linksTurn() {
    // Lets one call in a second's worth of turns through. With turns of 200 ms the count is set to
    // 4, so four calls return nothing and the fifth sends. The step below zero is overwritten on
    // the next line at once.
    if (linksIn_-- > 0) return {};
    linksIn_ = 1000 / turnMs() - 1;
    std::string m;
    // A seat without a connection or without a measured round trip is left out; if that is all of
    // them, nothing is sent.
    for (std::size_t p = 0; p < seats_.size(); ++p)
        if (seats_[p].connection && seats_[p].roundTripMs)
            m += " " + std::to_string(p) + ":" + std::to_string(*seats_[p].roundTripMs) + ":" +
                 std::to_string(seats_[p].delayTurns * turnMs());
    return m.empty() ? std::vector<Outgoing>{} : toAll("links" + m);
}

std::vector<Outgoing> Room::sendTurn() {
    // The turn before must be run before this one is built: it may have ended the match, and this
    // turn's commands apply to the state it leaves.
    std::vector<Outgoing> out = refereeTurn();
    if (!started_ || over_) return out;
    for (Outgoing& o : linksTurn())
        out.push_back(std::move(o));
    // The pause comes before the wait, so the countdown for a dropped player stands still while
    // the match is paused. Both return before the turn is closed, and the commands stay in
    // pending_ until play goes on.
    if (pause_) {
        for (Outgoing& o : pauseTurn())
            out.push_back(std::move(o));
        if (pause_) return out;
    }
    if (wait_) {
        for (Outgoing& o : waitTurn())
            out.push_back(std::move(o));
        if (wait_) return out;
    }
    const uint64_t turn = openTurn_, tick = turn * kRoomTurnTicks;
    // Every command asked for this turn's first tick or before, in the order of the rule.
    const auto due = std::stable_partition(pending_.begin(), pending_.end(),
                                           [&](const Pending& p) { return p.askedTick > tick; });
    // The partition has moved the due commands to the end of pending_, and the later ones keep
    // their order in front. Now the due ones are put into the one order in which the referee and
    // the clients apply them.
    std::sort(due, pending_.end());
    std::string message = "turn " + std::to_string(turn);
    for (auto p = due; p != pending_.end(); ++p) {
        std::string why;
        // Checked when it came: a command of the sender's own player always applies.
        if (!turns_->apply(p->player, p->command, why)) continue;
        // Reached by commands the referee has applied. The message, the recording and the lines
        // kept for a catch-up get the same commands under the turn's first tick, not the tick
        // asked for; a command skipped above appears in none of them.
        recorder_.command(tick, p->command);
        const std::string line = std::to_string(tick) + " " + p->command;
        message += "\n" + line;
        closedLines_ += line + "\n";
    }
    // The commands skipped go too; they are not tried again in a later turn.
    pending_.erase(due, pending_.end());
    if (now_) {
        sentAt_[turn] = *now_;
        // A round trip of more than a minute is not measured.
        sentAt_.erase(sentAt_.begin(), sentAt_.lower_bound(turn > 600 ? turn - 600 : 0));
    }
    // The turn is closed now. The referee has applied its commands but not run its ticks; the flag
    // below leaves that to refereeTurn, so the messages can go out before the simulation's work is
    // done.
    ++openTurn_;
    for (Seat& s : seats_)
        s.thisTurn = 0;
    refereeDue_ = true;
    for (Outgoing& o : toAll(message))
        out.push_back(std::move(o));
    // The watchers get it the watch delay later.
    heldBack_.push_back(std::move(message));
    // With a delay of 0 the turn goes out at once. With 10 seconds and turns of 200 ms, 50 turns
    // are held and the 51st lets out the oldest.
    while (heldBack_.size() > settings_.watchDelay * 1000ull / turnMs()) {
        for (Outgoing& o : toWatchers(heldBack_.front()))
            out.push_back(std::move(o));
        heldBack_.pop_front();
        ++watchedTo_;
    }
    return out;
}

std::vector<Outgoing> Room::refereeTurn() {
    if (!refereeDue_) return {};
    refereeDue_ = false;
    // sendTurn has already moved openTurn_ on, so the turn to run is the one before it.
    const uint64_t turn = openTurn_ - 1;
    for (uint32_t t = 0; t < kRoomTurnTicks; ++t)
        turns_->tick();
    // Stored before forget runs, which keeps at least the hash of the turn closed last.
    hashes_[turn] = turns_->hash();
    forget();
    std::vector<Outgoing> out;
    // The end is looked for after whole turns, so the ticks after a victory within the turn are
    // still run, here as on the clients.
    if (winner(referee_->world()) || referee_->world().tick >= settings_.tickLimit) {
        over_ = true;
        lastTurn_ = turn;
        recorder_.finish(*referee_);
        for (Outgoing& o : toAll("over " + std::to_string(turn)))
            out.push_back(std::move(o));
        // The end is no secret to hold back.
        for (; !heldBack_.empty(); heldBack_.pop_front(), ++watchedTo_)
            for (Outgoing& o : toWatchers(heldBack_.front()))
                out.push_back(std::move(o));
        // After the turns held back, since a RoomPlayer takes "over" just when the turn it names
        // is the last one heard.
        for (Outgoing& o : toWatchers("over " + std::to_string(turn)))
            out.push_back(std::move(o));
    }
    return out;
}

// ---- a player's machine

RoomPlayer::RoomPlayer(const LoadedSizes& sizes) : sizes_(sizes) {}

RoomPlayer::~RoomPlayer() = default;

// Writes what Room::parseCreate reads. An option left out relies on the settings passed to
// parseCreate holding the same default.
std::string RoomPlayer::createMessage(const RoomSettings& s, const std::string& name) {
    std::string m = "create " + std::to_string(s.people[0]) + "," + std::to_string(s.people[1]) +
                    " " + std::string(difficultyName(s.difficulty)) + " " + name;
    // The options the room is made with that are not the room's own by default.
    if (s.dropWait != kDropWaitSeconds) m += " wait=" + std::to_string(s.dropWait);
    if (s.afterWait == AfterWait::computer) m += " after=computer";
    if (s.watchDelay != kWatchDelaySeconds) m += " watch=" + std::to_string(s.watchDelay);
    if (s.speed != 100) m += " speed=" + std::to_string(s.speed);
    return m;
}

std::string RoomPlayer::joinMessage(const std::string& code, const std::string& name) {
    return "join " + code + " " + name;
}

std::string RoomPlayer::watchMessage(const std::string& code) {
    return "watch " + code;
}

void RoomPlayer::nudgeAt(uint64_t tick) {
    // Remembered because the match may not exist yet; start() then hands it on.
    nudge_ = tick;
    if (turns_) turns_->nudgeAt(tick);
}

bool RoomPlayer::fail(const std::string& why) {
    // The error stays: receive and the functions that run turns return false at once while it is
    // set, and give hands out nothing.
    error_ = why;
    return false;
}

bool RoomPlayer::receive(const std::string& bytes, std::vector<std::string>& replies) {
    if (!error_.empty()) return false;
    const auto lines = split<std::string_view>(body(bytes), '\n');
    // The words are views into `bytes`, so whatever is kept after this call is copied into a
    // string.
    const std::string_view head = lines[0];
    const auto words = split<std::string_view>(head, ' ');
    const std::string_view kind = words[0];
    // The min covers a head of one word alone, where starting one past the word would be beyond
    // the end and throw.
    const std::string rest(head.substr(std::min(head.size(), kind.size() + 1)));
    if (kind == "refused") return fail("the server refused: " + rest);
    if (kind == "desync" && words.size() >= 3 && started()) {
        // The first difference is the one kept. It is no failure: the match runs on here.
        if (!desync_) desync_ = rest;
        return true;
    }
    if (lines.size() > 1 && kind != "start" && kind != "turn" && kind != "catchup")
        return fail("a message of more lines than one: " + quoted(head));
    uint64_t n = 0;
    if (kind == "room") {
        uint64_t bits = 0;
        // A connection gets one place for good: a second "room" message fails, whether the first
        // gave a seat or a watcher's place.
        if (player_ || watcher_ || words.size() != 3 || !hexadecimal(words[1], bits) ||
            (words[2] != "watcher" && (!number(words[2], n) || n >= kMaxPlayers)))
            return fail("not a seat: " + quoted(head));
        code_ = std::string(words[1]);
        if (words[2] == "watcher")
            watcher_ = true;
        else
            player_ = static_cast<uint8_t>(n);
        return true;
    }
    if (kind == "waiting" && player_ && !started()) {
        std::vector<uint8_t> waiting;
        for (std::size_t k = 1; k < words.size(); ++k) {
            if (!number(words[k], n) || n >= kMaxPlayers)
                return fail("not a list of players: " + quoted(head));
            waiting.push_back(static_cast<uint8_t>(n));
        }
        // Replaced when the whole list has been read, so a bad message leaves the old one
        // standing; "links" does the same.
        waiting_ = std::move(waiting);
        return true;
    }
    if (kind == "start" && words.size() == 1 && (player_ || watcher_) && !started()) {
        std::string header;
        // Each line gets back the newline that split and body took away, so the header is again
        // the text the recording began with.
        for (std::size_t k = 1; k < lines.size(); ++k)
            header += std::string(lines[k]) + "\n";
        return start(header);
    }
    if (kind == "turn" && words.size() == 2 && started() && !overAfter_) {
        // Turns are taken without a gap or a repeat. Counting from the turns heard, not from those
        // run, allows several to wait in the queue.
        if (!number(words[1], n) || n != turnsHeard())
            return fail("turn " + std::string(words[1]) + " when turn " +
                        std::to_string(turnsHeard()) + " is next");
        std::vector<std::string> commands;
        if (!readTurn(n, {lines.begin() + 1, lines.end()}, commands)) return false;
        turnsQueued_.push_back(std::move(commands));
        dropWait_.reset();  // the turns go on
        pause_.reset();
        // With queue_ set the turns wait until the caller runs them, at its own pace; otherwise
        // they are all run here, and their hashes go into `replies`.
        return queue_ || runQueued(turnsQueued_.size(), replies);
    }
    if ((kind == "left" || kind == "back") && words.size() == 2 && started()) {
        if (!number(words[1], n) || n >= match_->world().rules.players)
            return fail("not a player: " + quoted(head));
        const auto p = static_cast<uint8_t>(n);
        // left_ is kept sorted and without repeats, so a second "left" for the same player changes
        // nothing.
        const auto at = std::find(left_.begin(), left_.end(), p);
        if (kind == "left" && at == left_.end())
            left_.insert(std::upper_bound(left_.begin(), left_.end(), p), p);
        if (kind == "back" && at != left_.end()) left_.erase(at);
        if (kind == "back" && dropWait_ && dropWait_->player == p) dropWait_.reset();
        return true;
    }
    if (kind == "links" && started()) {
        std::vector<RoomLink> links;
        for (std::size_t k = 1; k < words.size(); ++k) {
            const auto f = split<std::string_view>(words[k], ':');
            RoomLink l;
            if (f.size() != 3 || !number(f[0], n) || n >= match_->world().rules.players ||
                !number(f[1], l.roundTripMs) || !number(f[2], l.delayMs))
                return fail("not the links: " + quoted(head));
            l.player = static_cast<uint8_t>(n);
            links.push_back(l);
        }
        links_ = std::move(links);
        return true;
    }
    if (kind == "speed" && words.size() == 2 && started() && turnsHeard() == 0) {
        uint32_t speed = 0;
        if (!number(words[1], speed) || speed < kMinRoomSpeed || speed > kMaxRoomSpeed)
            return fail("not a speed: " + quoted(head));
        speed_ = speed;
        return true;
    }
    if ((kind == "paused" && words.size() == 3) || (kind == "resumed" && words.size() == 2)) {
        uint32_t seconds = 0;
        if (!started() || overAfter_ || !number(words[1], n) ||
            n >= match_->world().rules.players || (kind == "paused" && !number(words[2], seconds)))
            return fail("not a pause: " + quoted(head));
        if (kind == "paused")
            pause_ = RoomPause{static_cast<uint8_t>(n), seconds};
        else
            pause_.reset();
        return true;
    }
    if (kind == "waiting-for" && words.size() == 3 && started() && !overAfter_) {
        uint32_t seconds = 0;
        if (!number(words[1], n) || n >= match_->world().rules.players ||
            !number(words[2], seconds))
            return fail("not a wait for a player: " + quoted(head));
        dropWait_ = RoomPause{static_cast<uint8_t>(n), seconds};
        return true;
    }
    if (kind == "catchup" && words.size() == 3 && started() && !overAfter_) {
        uint64_t of = 0;
        // The parts of a catch-up must go forward and agree on OF. The first is accepted just when
        // no turn has been heard; later parts are known by catchUpTo_, which is 0 until then.
        if (!number(words[1], n) || !number(words[2], of) || n < turnsHeard() || n > of ||
            (catchUpTo_ ? of != catchUpTo_ : turnsHeard() > 0))
            return fail("not a catch-up after turn " + std::to_string(turnsHeard()) + ": " +
                        quoted(head));
        catchUpTo_ = of;
        return catchUp(n, {lines.begin() + 1, lines.end()}, replies);
    }
    if (kind == "over" && words.size() == 2 && started() && !overAfter_) {
        if (!number(words[1], n) || n + 1 != turnsHeard())
            return fail("the end after turn " + std::string(words[1]) + " when " +
                        std::to_string(turnsHeard()) + " turns have come");
        // Turns may still be queued here, so the match ends on this machine once they have run;
        // finishIfOver is called again after each turn.
        overAfter_ = n;
        finishIfOver();
        return true;
    }
    return fail("not a message the server sends now: " + quoted(head));
}

bool RoomPlayer::start(const std::string& header) {
    Script script;
    std::string why;
    if (!scriptFromText(header, true, script, why)) return fail("the match's start: " + why);
    ScriptEvent e;
    // Nothing may follow the header: taking an event has to give none and no error either.
    if (script.reader->take(e, why) || !why.empty())
        return fail("the match's start holds more than its header");
    const ScriptHeader& h = script.header();
    const uint8_t seat = player_.value_or(0);  // a watcher looks from the first player's
    if (h.rules != kLatestRulesVersion || seat >= h.players.size())
        return fail("the match's start names no player " + std::to_string(seat) +
                    " of rules version " + std::to_string(kLatestRulesVersion));
    const MatchStart start = recordedStart(h);
    match_ = std::make_unique<Match>(start, sizes_);
    match_->seat(seat);
    match_->commandsThroughTurns();
    turns_ = std::make_unique<MatchTurns>(*match_);
    if (nudge_) turns_->nudgeAt(*nudge_);
    recorder_.keep(start, match_->world().language);
    // The recording starts with the header as the server sent it, byte for byte.
    if (recorder_.kept() != header) return fail("the match's start is not written as it reads");
    return true;
}

bool RoomPlayer::readTurn(uint64_t turn, const std::vector<std::string_view>& lines,
                          std::vector<std::string>& commands) {
    // The server writes each command of a turn under the turn's first tick, so any other number at
    // the head of a line is refused.
    const std::string at = std::to_string(turn * kRoomTurnTicks);
    for (const std::string_view line : lines) {
        auto words = split<std::string>(line, ' ');
        std::string why;
        if (words[0] != at) return fail("turn " + std::to_string(turn) + ": " + quoted(line));
        words.erase(words.begin());
        if (!checkCommand(words, why)) return fail("turn " + std::to_string(turn) + ": " + why);
        // A line of the tick alone leaves no words and was refused by checkCommand just above;
        // otherwise this substr could start past the end and throw.
        commands.emplace_back(line.substr(at.size() + 1));
    }
    return true;
}

bool RoomPlayer::catchUp(uint64_t to, const std::vector<std::string_view>& lines,
                         std::vector<std::string>& replies) {
    // The lines of each turn from the first not yet heard to `to`; the turns without any are
    // empty.
    for (std::size_t k = 0; k < lines.size();) {
        uint64_t tick = 0;
        const std::string_view first = lines[k].substr(0, lines[k].find(' '));
        // The tick must be the first of a turn, not one heard already and below `to`. A turn that
        // comes back after a later one is refused by this as well, since turnsHeard() has moved
        // past it.
        if (!number(first, tick) || tick % kRoomTurnTicks != 0 ||
            tick / kRoomTurnTicks < turnsHeard() || tick / kRoomTurnTicks >= to)
            return fail("the catch-up to turn " + std::to_string(to) + ": " + quoted(lines[k]));
        const uint64_t turn = tick / kRoomTurnTicks;
        // Turns without commands have no lines. With none heard, `to` at 5 and lines for turn 2
        // alone, turns 0 and 1 are queued empty here, then turn 2, and 3 and 4 after the loop.
        while (turnsHeard() < turn)
            turnsQueued_.emplace_back();
        std::size_t end = k + 1;
        // The comparison takes in the space after the tick, so the lines of tick 12 do not draw in
        // those of tick 120.
        while (end < lines.size() &&
               lines[end].substr(0, first.size() + 1) == lines[k].substr(0, first.size() + 1))
            ++end;
        std::vector<std::string> commands;
        if (!readTurn(turn,
                      {lines.begin() + static_cast<std::ptrdiff_t>(k),
                       lines.begin() + static_cast<std::ptrdiff_t>(end)},
                      commands))
            return false;
        turnsQueued_.push_back(std::move(commands));
        k = end;
    }
    while (turnsHeard() < to)
        turnsQueued_.emplace_back();
    return queue_ || runQueued(turnsQueued_.size(), replies);
}

uint64_t RoomPlayer::queuedTicks() const {
    // ticksIntoTurn_ is above 0 just while the turn it belongs to is still at the front of the
    // queue, so the subtraction does not go below zero.
    return turnsQueued_.size() * kRoomTurnTicks - ticksIntoTurn_;
}

uint64_t RoomPlayer::catchUpTurns() const {
    // The comparison guards the unsigned subtraction: once play has gone past the catch-up, the
    // answer is 0 and not a huge number.
    return catchUpTo_ > turnsRun_ ? catchUpTo_ - turnsRun_ : 0;
}

bool RoomPlayer::runQueued(std::size_t maxTurns, std::vector<std::string>& replies) {
    if (!error_.empty()) return false;
    for (std::size_t k = 0; k < maxTurns && !turnsQueued_.empty(); ++k)
        if (!runQueuedTicks(kRoomTurnTicks - ticksIntoTurn_, replies)) return false;
    return true;
}

bool RoomPlayer::runQueuedTicks(uint64_t maxTicks, std::vector<std::string>& replies) {
    if (!error_.empty()) return false;
    for (uint64_t k = 0; k < maxTicks && !turnsQueued_.empty(); ++k)
        if (!runTick(replies)) return false;
    return true;
}

bool RoomPlayer::runTick(std::vector<std::string>& replies) {
    const uint64_t turn = turnsRun_, tick = turn * kRoomTurnTicks;
    // The commands apply once, before the turn's first tick, as on the server. The caller must
    // make sure that a turn is queued, because front() is read here.
    if (ticksIntoTurn_ == 0) {
        // Empty for a watcher. checkCommand refused commands with empty words, so no command
        // matches it and the delay is not touched.
        const std::string mine = player_ ? std::to_string(*player_) : "";
        for (const std::string& command : turnsQueued_.front()) {
            std::string why;
            ScriptEvent e;
            e.tick = tick;
            e.words = split<std::string>(command, ' ');
            // The server sends what its referee could apply, so a command that fails here means
            // the two matches no longer agree, and running on would be pointless.
            if (!match_->apply(e, why)) return fail("turn " + std::to_string(turn) + ": " + why);
            recorder_.command(tick, command);
            if (e.words[1] != mine) continue;
            // One of ours: it ran in the turn asked for, or it came late.
            const auto asked = asked_.find(command);
            if (asked == asked_.end()) continue;
            const auto [askedTick, sentDelay] = asked->second.front();
            // Rounded up, because the server runs a command in the first turn whose first tick is
            // not before the tick asked for.
            const uint64_t askedTurn = (askedTick + kRoomTurnTicks - 1) / kRoomTurnTicks;
            asked->second.pop_front();
            if (asked->second.empty()) asked_.erase(asked);
            if (turn > askedTurn) {
                // The delay it was sent with was short by the turns it was late: the commands of
                // one late turn, or sent before the rise, raise it once.
                const uint64_t raised =
                    std::max<uint64_t>(delayTurns_, sentDelay + (turn - askedTurn));
                delayTurns_ = static_cast<uint32_t>(std::min<uint64_t>(kMaxDelayTurns, raised));
                onTime_ = 0;
            } else if (++onTime_ >= kOnTimeToFall) {
                // A run of kOnTimeToFall commands in time takes one turn off the delay, not below
                // 1, and the count starts anew. One late command breaks the run, so the delay
                // rises quickly and falls slowly.
                onTime_ = 0;
                delayTurns_ = std::max<uint32_t>(1, delayTurns_ - 1);
            }
        }
    }
    turns_->tick();
    if (++ticksIntoTurn_ < kRoomTurnTicks) return true;
    ticksIntoTurn_ = 0;
    // The turn leaves the queue after its last tick, not its first: queuedTicks counts it whole
    // and takes off the ticks done.
    turnsQueued_.pop_front();
    ++turnsRun_;
    // A catch-up's hash is sent for its last turn alone; a watcher sends none.
    if (turnsRun_ >= catchUpTo_ && !watcher_)
        replies.push_back("hash " + std::to_string(turn) + " " + hex16(turns_->hash()) + " " +
                          std::to_string(delayTurns_));
    // After the pop, since the match counts as over here when the queue is empty.
    finishIfOver();
    return true;
}

void RoomPlayer::finishIfOver() {
    // The "over" message and the last turn run can come in either order, so this is called after
    // both and acts on whichever is later; over_ keeps the recording from being finished twice.
    if (!overAfter_ || over_ || !turnsQueued_.empty()) return;
    over_ = true;
    recorder_.finish(*match_);
}

std::vector<std::string> RoomPlayer::give(std::vector<PlayerCommand> commands) {
    std::vector<std::string> out;
    if (!started() || over_ || watcher_ || !error_.empty()) return out;
    // From the turns heard: those still queued here are closed on the server.
    const uint64_t tick = (turnsHeard() + delayTurns_) * kRoomTurnTicks;
    for (const PlayerCommand& c : commands) {
        std::string text = commandText(c);
        // The message is built before the text is moved into asked_. The delay is stored with the
        // tick because delayTurns_ may have changed by the time runTick meets the command.
        out.push_back("cmd " + std::to_string(tick) + " " + text);
        asked_[std::move(text)].push_back({tick, delayTurns_});
    }
    return out;
}

}  // namespace skirmish
