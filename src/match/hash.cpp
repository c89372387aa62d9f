// The state hash: FNV-1a over the bytes of every field, in a fixed order.
#include "match/hash.h"

#include "match/fields.h"
#include "world/texts.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace skirmish {
namespace {

// Turns a whole world into one number by letting describeWorld walk its fields and feed each
// hashed one to a running digest. stateHash starts a fresh HashVisitor, whose calls pass values to
// its Hasher; nested records come back through the same visitor, so all share one digest. Each
// step depends on the last, so visiting order counts.
class Hasher {
  public:
    void add(uint64_t v) {
        // Takes the low byte first by shifting, so the machine's byte order does not matter.
        for (int k = 0; k < 8; ++k) {
            h_ ^= (v >> (8 * k)) & 0xFF;
            h_ *= 0x100000001b3ULL;
        }
    }
    void add(int64_t v) { add(static_cast<uint64_t>(v)); }
    // Widens with the sign first, so -1 adds eight 0xFF bytes, just as an int64_t -1 does.
    void add(int32_t v) { add(static_cast<uint64_t>(static_cast<int64_t>(v))); }
    void add(uint32_t v) { add(uint64_t{v}); }
    void add(uint8_t v) { add(uint64_t{v}); }
    void add(bool v) { add(uint64_t{v ? 1u : 0u}); }
    void add(double v) {
        uint64_t bits = 0;
        static_assert(sizeof bits == sizeof v);
        std::memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    template <typename E>
    requires std::is_enum_v<E>
    void add(E v) { add(static_cast<uint64_t>(v)); }
    void add(const std::string& s) {
        // The length goes first, so "ab" then "c" differs from "a" then "bc".
        add(uint64_t{s.size()});
        for (char c : s)
            add(static_cast<uint8_t>(c));
    }
    uint64_t value() const { return h_; }

  private:
    uint64_t h_ = 0xcbf29ce484222325ULL;
};

}  // namespace

namespace {

// Adds every hashed field in the order of the descriptions.
struct HashVisitor {
    Hasher h;
    template <typename T>
    void operator()(const char*, const T& value, FieldSpec spec) {
        if (spec.use & kHashed) h.add(value);
    }
    void sprite(const char*, Pic pic, const UnitKind*) { h.add(pic); }
    void caption(const char*, Outcome o, uint8_t language) {
        h.add(std::string(decidedCaption(o, language)));
    }
    void pictures(const std::array<Size, kPictureCount>& sizes) {
        for (const Size& s : sizes)
            h.add(s.w), h.add(s.h);
    }
    template <typename R, typename Describe>
    void list(const char*, const std::vector<R>& records, std::size_t count, Describe describe) {
        // The count is not added here; describeWorld visits the counts as fields before the lists.
        for (std::size_t k = 0; k < count; ++k)
            describe(records[k], *this);
    }
    template <typename R, typename Describe>
    void optional(const char*, const std::optional<R>& record, Describe describe, bool) {
        // Presence is hashed too, so an absent record still adds a zero.
        h.add(record.has_value());
        if (record) describe(*record, *this);
    }
    void ignored(const char*) {}
};

}  // namespace

uint64_t stateHash(const World& w) {
    HashVisitor v;
    describeWorld(w, v);
    return v.h.value();
}

std::string hex16(uint64_t v) {
    // Sixteen digits and the terminating null.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

}  // namespace skirmish
