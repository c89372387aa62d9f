// The invariants, walked from the field descriptions.
#include "match/invariants.h"

#include <optional>
#include <type_traits>

#include "match/fields.h"
#include "ui/camera.h"

namespace skirmish {
namespace {

// Checks a world without changing it and reports the first broken rule as text. The counts are
// compared with their lists first, because the later steps index and bound by them; then come the
// rules that tie fields together, then describeWorld drives a RangeCheck over the described
// fields, and the camera is last. RangeCheck cannot stop the walk, so it keeps its first message
// and lets later tests pass by.
std::string num(int64_t v) {
    return std::to_string(v);
}

// The first described field outside the range the rules keep it in, or a stored reference that
// names no entry of its list.
struct RangeCheck {
    const World& w;
    // Prefix for messages, such as "unit 3: "; empty outside a list.
    std::string who;
    std::string broken;
    std::optional<int64_t> target;  // a unit's, checked once its order is known
    template <typename T>
    void operator()(const char* name, const T& value, FieldSpec spec) {
        // Bools count as integral and are checked too; enums, strings and floating-point values
        // pass through unchecked.
        if constexpr (std::is_integral_v<T>) {
            const auto v = static_cast<int64_t>(value);
            if (broken.empty() && (v < spec.lo || v > spec.hi))
                broken = who + name + " out of range";
            // -1 stands for no reference and passes: with a count of 3, the values -1 to 2 are
            // accepted and 3 is not.
            const auto names = [&](int32_t count, const char* what) {
                if (broken.empty() && (v < -1 || v >= count))
                    broken = who + name + " names no " + what;
            };
            if (spec.refers == Refers::units) names(w.unitCount, "unit");
            if (spec.refers == Refers::buildings) names(w.buildingCount, "building");
            // Which list the number indexes depends on the unit's order, so the test waits until
            // the whole record has been described.
            if (spec.refers == Refers::byOrder) target = v;
        }
    }
    void sprite(const char*, Pic, const UnitKind*) {}
    void caption(const char*, Outcome o, uint8_t language) {
        if (broken.empty() && (o == Outcome::undecided || language > 1))
            broken = "the end button shows no outcome";
    }
    template <typename... A>
    void pictures(A&&...) {}
    template <typename R, typename Describe>
    void list(const char* name, const std::vector<R>& records, std::size_t count,
              Describe describe) {
        // Put back after the loop, so fields described after the list do not carry its last
        // record's prefix.
        const std::string outer = who;
        std::string kind = name;
        // Needs a non-empty name.
        kind.pop_back();  // "units" -> "unit"
        for (std::size_t k = 0; k < count && broken.empty(); ++k) {
            who = kind + " " + std::to_string(k) + ": ";
            // Without this, a target left from the previous unit could be tested against this
            // unit's order.
            target.reset();
            describe(records[k], *this);
            if constexpr (std::is_same_v<R, Tpuffancsok>) {
                const Tpuffancsok& u = records[k];
                const TargetList list = targetListOf(u.order);
                // Anything but units takes the building count here; an order without a target is
                // let through by the test for none below.
                const int32_t n = list == TargetList::units ? w.unitCount : w.buildingCount;
                if (broken.empty() && target && list != TargetList::none &&
                    (*target < -1 || *target >= n))
                    broken = who + "target " + std::to_string(*target) + " names nothing for " +
                             std::string(toString(u.order));
            }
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

std::string brokenInvariant(const World& w) {
    auto in = [](int64_t v, int64_t lo, int64_t hi) { return lo <= v && v <= hi; };
    if (w.unitCount != static_cast<int32_t>(w.units.size())) return "unitCount is not the list's";
    if (w.buildingCount != static_cast<int32_t>(w.buildings.size()))
        return "buildingCount is not the list's";
    if (w.buttonCount > w.buttons.size()) return "buttonCount out of range";
    for (int32_t i = 0; i < w.unitCount; ++i) {
        const Tpuffancsok& u = w.units[static_cast<std::size_t>(i)];
        if (u.hp > u.maxHp) return "unit " + num(i) + ": hp above maxHp";
    }
    // Every unit and building keeps the id it was born with, from nextId: each list stays in
    // the order of its ids (which the search by id relies on), and none is at nextId or above.
    const auto byIds = [&](const auto& list, const char* what) -> std::string {
        for (std::size_t k = 0; k < list.size(); ++k) {
            const std::string who = what + num(static_cast<int64_t>(k));
            if (k > 0 && list[k].id <= list[k - 1].id) return who + ": id out of order";
            if (list[k].id >= w.nextId) return who + ": id not below nextId";
        }
        return {};
    };
    if (std::string broken = byIds(w.units, "unit "); !broken.empty()) return broken;
    if (std::string broken = byIds(w.buildings, "building "); !broken.empty()) return broken;
    for (std::size_t n = 0; n < w.view.groups.size(); ++n)
        for (int32_t member : w.view.groups[n])
            if (!in(member, 0, w.unitCount - 1))
                return "group " + num(static_cast<int64_t>(n)) + " names no unit";
    // Every field within the range its description gives, every stored reference in its list.
    RangeCheck ranges{w, {}, {}, std::nullopt};
    describeWorld(w, ranges);
    if (!ranges.broken.empty()) return ranges.broken;
    const Point low = lowestCamera(w);
    if (!in(w.view.camX, low.x, 0) || !in(w.view.camY, low.y, 0))
        return "camera beyond the keys' limits";
    return {};
}

}  // namespace skirmish
