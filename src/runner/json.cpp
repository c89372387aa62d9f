// The JSON view of the world: every shown field of the descriptions by its name.
#include "runner/json.h"

#include <type_traits>

#include "match/fields.h"
#include "match/hash.h"
#include "world/create.h"
#include "world/texts.h"

namespace skirmish {
namespace {

using nlohmann::json;

// describeWorld calls these methods field by field, and each writes under its name into out, where
// a repeated name replaces the earlier value. The world is held by reference and must outlive the
// visitor.
struct JsonVisitor {
    const World& w;
    json out = json::object();

    template <typename T>
    void operator()(const char* name, const T& value, FieldSpec spec) {
        // Only this method looks at the use flags; the others write whatever they are given.
        if (!(spec.use & kShown)) return;
        if constexpr (std::is_enum_v<T>)
            out[name] = toString(value);
        else
            out[name] = value;
    }
    // A picture as its size; a unit's also as the frame of its turn.
    void sprite(const char* name, Pic pic, const UnitKind* kind) {
        json s{{"w", w.size(pic).w}, {"h", w.size(pic).h}};
        // The frame counts from the kind's first picture: if that is 40, picture 43 is frame 3.
        if (kind) s["frame"] = static_cast<int>(pic) - static_cast<int>(firstFrame(*kind));
        out[name] = s;
    }
    // The end button's words as the hash reads them, and its outcome.
    void caption(const char* name, Outcome o, uint8_t language) {
        out[name] = std::string(decidedCaption(o, language));
        out["outcome"] = o == Outcome::lost ? "lost" : o == Outcome::won ? "won" : "undecided";
    }
    void pictures(const std::array<Size, kPictureCount>& sizes) {
        json all = json::array();
        for (const Size& s : sizes)
            all.push_back({{"w", s.w}, {"h", s.h}});
        out["pictures"] = all;
    }
    template <typename R, typename Describe>
    void list(const char* name, const std::vector<R>& records, std::size_t count,
              Describe describe) {
        json all = json::array();
        // Only the first count records are shown, so count must not exceed the vector's size.
        for (std::size_t k = 0; k < count; ++k)
            all.push_back(of(records[k], describe));
        out[name] = all;
    }
    // Absent is null, or an empty list where the view has always shown a list.
    template <typename R, typename Describe>
    void optional(const char* name, const std::optional<R>& record, Describe describe,
                  bool asList) {
        json v = asList ? json::array() : json(nullptr);
        if (record) {
            if (asList)
                v.push_back(of(*record, describe));
            else
                v = of(*record, describe);
        }
        out[name] = v;
    }
    void ignored(const char*) {}

    template <typename R, typename Describe>
    json of(const R& record, Describe describe) const {
        // A fresh visitor gives the nested record an object of its own; with this one, the fields
        // of every record would land in the same object and overwrite each other.
        JsonVisitor inner{w};
        describe(record, inner);
        return inner.out;
    }
};

}  // namespace

json toJson(const World& w, bool closed) {
    JsonVisitor v{w};
    describeWorld(w, v);
    v.out["closed"] = closed;
    // A difference in hashed state that no shown field carries still appears in differingFields,
    // as "hash".
    v.out["hash"] = hex16(stateHash(w));
    return v.out;
}

namespace {
void differ(const nlohmann::json& a, const nlohmann::json& b, const std::string& path,
            std::vector<std::string>& out, std::size_t most) {
    // Equal parts are cut off here, so the walk goes down only where something differs. The limit
    // is tested again before the pushes for missing keys, which do not pass through this line.
    if (out.size() >= most || a == b) return;
    const auto at = [&](const std::string& key) { return path.empty() ? key : path + "/" + key; };
    if (a.is_object() && b.is_object()) {
        // Keys of a come first, then those found only in b. A key missing on one side is reported
        // by its own path, without going into its value.
        for (const auto& [key, value] : a.items())
            if (b.contains(key))
                differ(value, b[key], at(key), out, most);
            else if (out.size() < most)
                out.push_back(at(key));
        for (const auto& [key, value] : b.items())
            if (!a.contains(key) && out.size() < most) out.push_back(at(key));
        return;
    }
    // Arrays are compared by position only when equally long. With 3 units against 4, the single
    // path "units" is reported below.
    if (a.is_array() && b.is_array() && a.size() == b.size()) {
        for (std::size_t k = 0; k < a.size(); ++k)
            differ(a[k], b[k], at(std::to_string(k)), out, most);
        return;
    }
    // Reached by differing plain values, by values of different types and by arrays of unequal
    // length.
    out.push_back(path.empty() ? "the whole view" : path);
}
}  // namespace

std::vector<std::string> differingFields(const nlohmann::json& a, const nlohmann::json& b,
                                         std::size_t most) {
    // An empty result means equal views, unless most is 0.
    std::vector<std::string> out;
    differ(a, b, "", out, most);
    return out;
}

}  // namespace skirmish
