// The field tables. A value is checked against the field's type before anything is set, so a
// byte never receives 300 and an order is always one of the game's orders.
#include "runner/fields.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <span>

#include "world/create.h"

namespace skirmish {
namespace {

// Turns a field name and a text value into an assignment on a unit, a building or the world. Each
// table row joins a name, the type its text must have and a setter; find picks the row, parseValue
// reads the text into a Value by that type, and the setter stores it. checkField and setField
// share this path, but only setField stores, and it drops the error message. So the check comes
// first: a name or value that fails in setField leaves the record as it was, without a word.
enum class Type { i32, u8, real, boolean, order, unitKind, buildingKind, production, mode, frame };

// A parsed value on its way to a setter: d is filled for Type::real alone, i for every other type,
// with booleans as 0 or 1 and enums as their underlying number.
struct Value {
    int64_t i = 0;
    double d = 0;
};

// The setter is a plain function pointer, so the lambdas in the tables can capture nothing. It
// casts without looking, and relies on parseValue having passed the value for this row's type.
template <typename R>
struct Field {
    const char* name;
    Type type;
    void (*set)(R&, const Value&);
};

// The script name is the member's own name, made by #f, so renaming a member also renames the
// field in scripts. The cast loses nothing, as Type::i32 admits only values within kScriptLimit.
#define I32(rec, f)                                                                     \
    {                                                                                   \
#f, Type::i32, [](rec & r, const Value& v) { r.f = static_cast<int32_t>(v.i); } \
    }
#define U8(rec, f)                                                                     \
    {                                                                                  \
#f, Type::u8, [](rec & r, const Value& v) { r.f = static_cast<uint8_t>(v.i); } \
    }
#define BOOL(rec, f)                                                       \
    {                                                                      \
#f, Type::boolean, [](rec & r, const Value& v) { r.f = v.i != 0; } \
    }

const Field<Tpuffancsok> kUnitFields[] = {
    I32(Tpuffancsok, x),
    I32(Tpuffancsok, y),
    I32(Tpuffancsok, destX),
    I32(Tpuffancsok, destY),
    I32(Tpuffancsok, target),
    I32(Tpuffancsok, detourX),
    I32(Tpuffancsok, detourY),
    I32(Tpuffancsok, reach),
    {"heading", Type::real, [](Tpuffancsok& r, const Value& v) { r.heading = v.d; }},
    {"frame", Type::frame,
     [](Tpuffancsok& r, const Value& v) {
         // The frame counts from the first frame of the unit's present kind, so a script that sets
         // both must set kind first: setting kind afterwards picks the sprite anew from the
         // heading.
         r.sprite = frameOf(firstFrame(r.kind), static_cast<int>(v.i));
     }},
    {"order", Type::order,
     [](Tpuffancsok& r, const Value& v) { r.order = static_cast<Order>(v.i); }},
    {"kind", Type::unitKind,
     [](Tpuffancsok& r, const Value& v) {
         r.kind = static_cast<UnitKind>(v.i);
         // The old sprite belongs to the old kind, so it has to change along with it. Setting
         // heading alone does not touch the sprite.
         r.sprite = frameForHeading(r.kind, r.heading);
     }},
    U8(Tpuffancsok, speed),
    U8(Tpuffancsok, detourTurns),
    U8(Tpuffancsok, detourDir),
    U8(Tpuffancsok, hp),
    U8(Tpuffancsok, maxHp),
    U8(Tpuffancsok, side),
    U8(Tpuffancsok, damage),
    BOOL(Tpuffancsok, selected),
    BOOL(Tpuffancsok, alive),
};

const Field<Tepuletek> kBuildingFields[] = {
    I32(Tepuletek, x),
    I32(Tepuletek, y),
    I32(Tepuletek, range),
    U8(Tepuletek, side),
    U8(Tepuletek, hp),
    U8(Tepuletek, maxHp),
    U8(Tepuletek, workerQueue),
    U8(Tepuletek, privateQueue),
    U8(Tepuletek, progress),
    U8(Tepuletek, cooldown),
    BOOL(Tepuletek, selected),
    BOOL(Tepuletek, complete),
    BOOL(Tepuletek, firing),
    BOOL(Tepuletek, alive),
    {"kind", Type::buildingKind,
     [](Tepuletek& r, const Value& v) {
         r.kind = static_cast<BuildingKind>(v.i);
         // Kind and picture change together; otherwise the building would keep the picture of its
         // former kind.
         r.sprite = buildingPicture(r.kind);
     }},
    {"production", Type::production,
     [](Tepuletek& r, const Value& v) { r.production = static_cast<Production>(v.i); }},
};

const Field<World> kWorldFields[] = {
    I32(World, camX),
    I32(World, camY),
    I32(World, dragX1),
    I32(World, dragY1),
    I32(World, dragX2),
    I32(World, dragY2),
    I32(World, builderIndex),
    U8(World, language),
    BOOL(World, aiActive),
    {"mode", Type::mode, [](World& r, const Value& v) { r.mode = static_cast<Mode>(v.i); }},
};

#undef I32
#undef U8
#undef BOOL

// The whole text must be the number: "12x" stops before the end and fails, as do an empty text, a
// leading space or plus sign, and a number too big for 64 bits.
bool parseInt(const std::string& s, int64_t& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc{} && p == end;
}

bool parseValue(Type type, const std::string& s, Value& v, std::string& error) {
    // Generic because each of the ...From functions gives its own enum; an empty result means the
    // name is unknown. The comma in the return sets the error and then yields false.
    auto enumValue = [&](auto parsed) {
        if (!parsed) return error = "unknown value \"" + s + "\"", false;
        v.i = static_cast<int64_t>(*parsed);
        return true;
    };
    // Both bounds are allowed. For a byte, "255" passes, while "256" and "-1" parse but fall
    // outside, and get the same message as text that is no number.
    auto ranged = [&](int64_t lo, int64_t hi) {
        if (!parseInt(s, v.i) || v.i < lo || v.i > hi)
            return error = "\"" + s + "\" is not a whole number from " + std::to_string(lo) +
                           " to " + std::to_string(hi),
                   false;
        return true;
    };
    switch (type) {
        case Type::i32:
            return ranged(-kScriptLimit, kScriptLimit);
        case Type::u8:
            return ranged(0, 255);
        case Type::frame:
            return ranged(0, 7);
        case Type::boolean:
            if (s == "true" || s == "1") return v.i = 1, true;
            if (s == "false" || s == "0") return v.i = 0, true;
            return error = "\"" + s + "\" is not true or false", false;
        case Type::real: {
            char* end = nullptr;
            v.d = std::strtod(s.c_str(), &end);
            // An empty text needs its own test, since strtod then stops at the terminator just as
            // after a good number. The range is written as a negation so that "nan", for which
            // both comparisons are false, is refused too.
            if (s.empty() || *end != '\0' || !(v.d >= 0 && v.d <= 360))
                return error = "\"" + s + "\" is not a number from 0 to 360", false;
            return true;
        }
        case Type::order:
            return enumValue(orderFrom(s));
        case Type::unitKind:
            return enumValue(unitKindFrom(s));
        case Type::buildingKind:
            return enumValue(buildingKindFrom(s));
        case Type::production:
            return enumValue(productionFrom(s));
        case Type::mode:
            return enumValue(modeFrom(s));
    }
    return false;
}

// Exact, case-sensitive search from the top of the table; null means there is no such field. The
// row found lives in a constant table, so the pointer stays good.
template <typename R, std::size_t N>
const Field<R>* find(const Field<R> (&table)[N], const std::string& name) {
    for (const Field<R>& f : table)
        if (name == f.name) return &f;
    return nullptr;
}

template <typename R, std::size_t N>
bool check(const Field<R> (&table)[N], const std::string& field, const std::string& value,
           std::string& error) {
    const Field<R>* f = find(table, field);
    if (!f) return error = "unknown field \"" + field + "\"", false;
    Value v;
    return parseValue(f->type, value, v, error);
}

// Parses the text again instead of taking a Value from check, so nothing has to be kept between
// the two calls.
template <typename R, std::size_t N>
void set(const Field<R> (&table)[N], R& rec, const std::string& field, const std::string& value) {
    const Field<R>* f = find(table, field);
    Value v;
    std::string ignored;
    if (f && parseValue(f->type, value, v, ignored)) f->set(rec, v);
}

}  // namespace

bool checkField(FieldOwner owner, const std::string& field, const std::string& value,
                std::string& error) {
    switch (owner) {
        case FieldOwner::unit:
            return check(kUnitFields, field, value, error);
        case FieldOwner::building:
            return check(kBuildingFields, field, value, error);
        default:
            return check(kWorldFields, field, value, error);
    }
}

// The index goes straight into the list, so for a unit or a building it must name an existing
// entry; checkField sees neither the index nor the world.
void setField(World& w, FieldOwner owner, int32_t index, const std::string& field,
              const std::string& value) {
    switch (owner) {
        case FieldOwner::unit:
            set(kUnitFields, w.units[static_cast<std::size_t>(index)], field, value);
            break;
        case FieldOwner::building:
            set(kBuildingFields, w.buildings[static_cast<std::size_t>(index)], field, value);
            break;
        default:
            set(kWorldFields, w, field, value);
            break;
    }
}

}  // namespace skirmish
