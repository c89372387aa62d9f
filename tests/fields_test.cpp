// The field descriptions: every member of every record is described, and changing any one field
// moves the state hash (unless it is one of the few the hash leaves out on purpose) and the JSON
// view (unless the view does not show it).
#include <set>
#include <string>

#include "fixture.h"
#include "match/fields.h"
#include "match/hash.h"
#include "runner/json.h"
#include "world/create.h"

namespace skirmish::test {

// The number of members of an aggregate: the most initialisers it takes. Outside the anonymous
// namespace: its conversion is declared, never defined (only asked about), which a name of
// internal linkage may not be.
struct AnyValue {
    template <typename T>
    operator T() const;
};

namespace SKIRMISH_TEST_FILE {

template <typename T, typename... A>
constexpr std::size_t memberCount() {
    if constexpr (requires { T{A{}..., AnyValue{}}; })
        return memberCount<T, A..., AnyValue>();
    else
        return sizeof...(A);
}

// Counts what a description names: every call is one member.
struct Counter {
    std::size_t n = 0;
    template <typename T>
    void operator()(const char*, T&, FieldSpec) {
        ++n;
    }
    template <typename... A>
    void sprite(A&&...) {
        ++n;
    }
    template <typename... A>
    void pictures(A&&...) {
        ++n;
    }
    template <typename... A>
    void list(A&&...) {
        ++n;
    }
    template <typename... A>
    void optional(A&&...) {
        ++n;
    }
    template <typename... A>
    void caption(A&&...) {
        n += 2;  // the outcome and the language
    }
    void ignored(const char*) { ++n; }
};

template <typename R, typename Describe>
std::size_t described(Describe describe) {
    R r{};
    Counter c;
    describe(r, c);
    return c.n;
}

TEST(Fields, EveryMemberOfEveryRecordIsDescribed) {
    EXPECT_EQ(described<Tpuffancsok>([](auto& r, auto& v) { describeUnit(r, v); }),
              memberCount<Tpuffancsok>());
    EXPECT_EQ(described<Tepuletek>([](auto& r, auto& v) { describeBuilding(r, v); }),
              memberCount<Tepuletek>());
    EXPECT_EQ(described<Tgombok>([](auto& r, auto& v) { describeButton(r, v); }),
              memberCount<Tgombok>());
    EXPECT_EQ(described<Tepitendo>([](auto& r, auto& v) { describePlacement(r, v); }),
              memberCount<Tepitendo>());
    EXPECT_EQ(described<EndButton>([](auto& r, auto& v) { describeEndButton(r, v); }),
              memberCount<EndButton>());
    EXPECT_EQ(described<ExitPrompt>([](auto& r, auto& v) { describePrompt(r, v); }),
              memberCount<ExitPrompt>());
    // The world describes its view's members among its own.
    EXPECT_EQ(described<World>([](auto& r, auto& v) { describeWorld(r, v); }),
              memberCount<World>() - 1 + memberCount<View>());
}

// Changes the k-th field the description reaches (records and optional parts included), and
// says what it changed and whether the hash and the JSON read it.
struct Perturb {
    World& w;
    int target;
    int seen = 0;
    std::string path, name;
    uint8_t use = 0;
    bool done = false;

    bool mine(const std::string& field) {
        if (done || seen++ != target) return false;
        name = path + field;
        return done = true;
    }
    template <typename T>
    void operator()(const char* field, T& value, FieldSpec spec) {
        if (!mine(field)) return;
        use = spec.use;
        if constexpr (std::is_same_v<T, bool>)
            value = !value;
        else if constexpr (std::is_enum_v<T>)
            value = static_cast<T>(static_cast<int>(value) == 0 ? 1 : 0);
        else if constexpr (std::is_same_v<T, std::string>)
            value += "x";
        else if constexpr (std::is_same_v<T, double>)
            value += 0.5;
        else
            value = static_cast<T>(value + 1);
    }
    void sprite(const char* field, Pic& pic, const UnitKind* kind) {
        if (!mine(field)) return;
        use = kHashed | kShown;
        if (kind) {  // the next frame of the same figure
            const int frame = static_cast<int>(pic) - static_cast<int>(firstFrame(*kind));
            pic = frameOf(firstFrame(*kind), (frame + 1) % 8);
            return;
        }
        for (int p = 0; p < static_cast<int>(kLoadedPictureCount); ++p)  // another size
            if (!(w.size(static_cast<Pic>(p)) == w.size(pic))) {
                pic = static_cast<Pic>(p);
                return;
            }
    }
    void pictures(std::array<Size, kPictureCount>& sizes) {
        if (!mine("pictures")) return;
        use = kHashed | kShown;
        sizes[3].w += 1;
    }
    template <typename R, typename Describe>
    void list(const char* field, std::vector<R>& records, std::size_t count, Describe describe) {
        const std::string outer = path;
        for (std::size_t k = 0; k < count; ++k) {
            path = outer + field + "[" + std::to_string(k) + "].";
            describe(records[k], *this);
        }
        path = outer;
    }
    template <typename R, typename Describe>
    void optional(const char* field, std::optional<R>& record, Describe describe, bool) {
        if (!record) return;
        const std::string outer = path;
        path = outer + field + ".";
        describe(*record, *this);
        path = outer;
    }
    // The outcome, then the language: the words the hash reads change with either.
    void caption(const char* field, Outcome& o, uint8_t& language) {
        if (mine(std::string(field) + ".outcome")) {
            use = kHashed | kShown;
            o = o == Outcome::won ? Outcome::lost : Outcome::won;
        }
        if (mine(std::string(field) + ".language")) {
            use = kHashed | kShown;
            language = language == 0 ? 1 : 0;
        }
    }
    void ignored(const char* field) {
        if (mine(field)) use = 0;
    }
};

// A world with one of everything: units, buildings, buttons, a placement, the end button, the
// exit box.
World fullWorld(uint8_t version = kRulesVersion) {
    FakeHost host;
    World w = startedWorld(host, 1280, 720);
    w.rules.version = version;
    addUnit(w, UnitKind::kozkatona, 300, 200, 1);
    w.buttonCount = 2;
    w.placement = Tepitendo{10, 20, Pic::laktanya, BuildingKind::laktanya};
    w.endButton = EndButton{100, 100, kButtonWidth, kButtonHeight, Outcome::won, 0};
    w.view.exitPrompt = ExitPrompt{};
    return w;
}

TEST(Fields, EveryFieldMovesTheHashAndTheJson) {
    // What the hash leaves out on purpose: where the end button stands, the exit box's words
    // (only whether it is open counts), what no rule reads, and the match's rules (fixed from
    // start-up and named by the recording's header).
    const std::set<std::string> unhashed = {"endButtons.left",
                                            "endButtons.top",
                                            "endButtons.width",
                                            "endButtons.height",
                                            "exitButton",
                                            "beams",
                                            "beamPen",
                                            "pressed",
                                            "alerts",
                                            "latestAlert",
                                            "minimapHeld",
                                            "groups",
                                            "index",
                                            "plainScans",
                                            "rules",
                                            "stats",
                                            "decided",
                                            "player",
                                            "side",
                                            "given",
                                            "refusal",
                                            "refusalTicks"};
    // From version 4 the ids are in the state, and the person's view is not: the selection, the
    // panel, the ghost, the camera, the drag, the keys held, the builder, the language, the mode,
    // the end button and the exit box are each person's own, neither hashed nor shown.
    const std::set<std::string> view = {"buttonCount", "buttons",   "placement",  "camX",
                                        "camY",        "dragX1",    "dragY1",     "dragX2",
                                        "dragY2",      "scrolling", "mapOver",    "builderIndex",
                                        "language",    "mode",      "endButtons", "exitPrompt"};
    for (const uint8_t version : {kRulesVersion, kLatestRulesVersion}) {
        const bool shared = version < kLatestRulesVersion;
        const World base = fullWorld(version);
        const uint64_t hash = stateHash(base);
        const auto json = toJson(base, false).dump();
        std::set<std::string> seenUnhashed;
        int fields = 0;
        for (int k = 0;; ++k) {
            World w = base;
            Perturb p{w, k, 0, {}, {}};
            describeWorld(w, p);
            if (!p.done) break;
            ++fields;
            const bool isView = view.count(p.name) || p.name.ends_with(".selected") ||
                                p.name.starts_with("endButtons.");
            // The ids came with version 4, whether a side gave up (version 5) or was handed over
            // (version 6).
            const bool isId = p.name.ends_with(".id") || p.name == "nextId" ||
                              p.name == "conceded" || p.name == "handedOver";
            const bool hashedByName = !unhashed.count(p.name) && (shared ? !isId : !isView);
            if (unhashed.count(p.name)) seenUnhashed.insert(p.name);
            EXPECT_EQ(stateHash(w) != hash, hashedByName) << p.name << " in version " << +version;
            EXPECT_EQ((p.use & kHashed) != 0, hashedByName) << p.name << " in version " << +version;
            if (p.use & kShown) {
                const auto jsonNow = toJson(w, false).dump();
                EXPECT_NE(jsonNow, json) << p.name << " is not in the JSON view";
            }
            if (!shared && isView) {
                EXPECT_FALSE(p.use & kShown) << p.name;
            }
        }
        if (shared) {
            EXPECT_EQ(seenUnhashed, unhashed);  // each name above is a real field
        }
        EXPECT_GT(fields, 90);
    }
}

TEST(Fields, ScriptsSetWhatIsSettableAndNothingElse) {
    struct Row {
        FieldOwner owner;
        const char* field;
        const char* value;
        const char* error;  // empty: accepted
    };
    const Row rows[] = {
        {FieldOwner::unit, "hp", "7", ""},
        {FieldOwner::unit, "hp", "256", "\"256\" is not a whole number from 0 to 255"},
        {FieldOwner::unit, "frame", "7", ""},
        {FieldOwner::unit, "frame", "8", "\"8\" is not a whole number from 0 to 7"},
        {FieldOwner::unit, "sprite", "1", "unknown field \"sprite\""},
        {FieldOwner::unit, "heading", "361", "\"361\" is not a number from 0 to 360"},
        {FieldOwner::unit, "order", "harcol", ""},
        {FieldOwner::unit, "order", "dance", "unknown value \"dance\""},
        {FieldOwner::building, "production", "kozkatona", ""},
        {FieldOwner::building, "complete", "maybe", "\"maybe\" is not true or false"},
        {FieldOwner::world, "camX", "-1000000", ""},
        {FieldOwner::world, "camX", "-1000001",
         "\"-1000001\" is not a whole number from -1000000 to 1000000"},
        {FieldOwner::world, "tick", "5", "unknown field \"tick\""},
        {FieldOwner::world, "unitCount", "5", "unknown field \"unitCount\""},
        {FieldOwner::world, "mode", "lebont", ""},
    };
    for (const Row& r : rows) {
        std::string error;
        EXPECT_EQ(checkField(r.owner, r.field, r.value, error), *r.error == '\0') << r.field;
        EXPECT_EQ(error, r.error) << r.field << " " << r.value;
    }
    World w = fullWorld();
    setField(w, FieldOwner::unit, 2, "kind", "puffancs");
    EXPECT_EQ(w.units[2].kind, UnitKind::puffancs);
    EXPECT_EQ(w.units[2].sprite, frameForHeading(UnitKind::puffancs, w.units[2].heading));
    setField(w, FieldOwner::unit, 2, "frame", "3");
    EXPECT_EQ(w.units[2].sprite, frameOf(Pic::puff0, 3));
    setField(w, FieldOwner::building, 0, "kind", "lezertorony");
    EXPECT_EQ(w.buildings[0].sprite, Pic::lezertorony);
}

}  // namespace SKIRMISH_TEST_FILE
}  // namespace skirmish::test
