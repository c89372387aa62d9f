// atan2 correctly rounded, in two paths.
//
// The exact path works in double-double arithmetic throughout: the ratio t of the smaller to the
// larger side is reduced by the nearest sixteenth c to r = (t - c) / (1 + t c), whose arc tangent
// a short odd series gives, and atan(c) comes from a table computed to 80 digits. Its error is
// near 2^-106, far below half an ulp, but it costs some thirty double-double divisions.
//
// The fast path carries t and r to about 100 bits, reduces by the nearest sixty-fourth (so that
// |r| <= 1/128), and sums the series' tail in plain doubles. Its error is bounded (below), and when
// the bound shows that the true value and the approximation round to the same double, that double
// is the answer; otherwise the exact path decides. A random pair needs the exact path about once
// in a thousand calls.
//
// Nothing here may be contracted into a fused multiply-add: the build turns contraction off.
#include "geometry/arctan.h"

namespace skirmish {
namespace {

// A value as the unevaluated sum hi + lo, |lo| at most half an ulp of hi.
struct DD {
    double hi, lo;
};

DD fastTwoSum(double a, double b) {  // |a| >= |b|, or a's exponent at least b's
    const double s = a + b;
    return {s, b - (s - a)};
}

DD twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Dekker's split and product: exact without a fused multiply-add.
void split(double a, double& hi, double& lo) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}

DD twoProd(double a, double b) {
    const double p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

DD add(DD a, DD b) {
    DD s = twoSum(a.hi, b.hi);
    const DD t = twoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = fastTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return fastTwoSum(s.hi, s.lo);
}

DD neg(DD a) {
    return {-a.hi, -a.lo};
}

DD mul(DD a, DD b) {
    DD p = twoProd(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return fastTwoSum(p.hi, p.lo);
}

DD div(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    DD r = add(a, neg(mul({q1, 0}, b)));
    const double q2 = r.hi / b.hi;
    r = add(r, neg(mul({q2, 0}, b)));
    const double q3 = r.hi / b.hi;
    return add(fastTwoSum(q1, q2), {q3, 0});
}

// atan(k / 64) for k = 0 to 64 as double-doubles, each part rounded to nearest from 80 digits
// (tools/atan_table.py prints them). The exact path reads every fourth entry.
constexpr DD kAtan64ths[65] = {
    {0x0.0p+0, 0x0.0p+0},
    {0x1.fff555bbb729bp-7, -0x1.220c39d4dff50p-61},
    {0x1.ffd55bba97625p-6, -0x1.5ec431444912cp-60},
    {0x1.7fb818430da2ap-5, -0x1.86ef8f794f105p-63},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},
    {0x1.3f59f0e7c559dp-4, 0x1.ac4ce285df847p-58},
    {0x1.7ee182602f10fp-4, -0x1.cfb654c0c3d98p-58},
    {0x1.be39ebe6f07c3p-4, 0x1.f7b8f29a05987p-58},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.1e1fafb043727p-3, -0x1.b485914dacf8cp-59},
    {0x1.3d6eee8c6626cp-3, 0x1.61a3b0ce9281bp-57},
    {0x1.5c9811e3ec26ap-3, -0x1.054ab2c010f3dp-58},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},
    {0x1.9a6a8e96c8626p-3, 0x1.cf601e7b4348ep-59},
    {0x1.b90d7529260a2p-3, 0x1.17b10d2e0e5abp-61},
    {0x1.d77d5df205736p-3, 0x1.c648d1534597ep-57},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.09dc597d86362p-2, 0x1.62e47390cb865p-56},
    {0x1.18bf5a30bf178p-2, 0x1.30ca4748b1bf9p-57},
    {0x1.278372057ef46p-2, -0x1.077cdd36dfc81p-56},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},
    {0x1.44aa436c2af0ap-2, -0x1.5d5e43c55b3bap-56},
    {0x1.530ad9951cd4ap-2, -0x1.2566480884082p-57},
    {0x1.614840309cfe2p-2, -0x1.a725715711f00p-56},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.7d5604b63b3f7p-2, 0x1.69c885c2b249ap-56},
    {0x1.8b24d394a1b25p-2, 0x1.b6d0ba3748fa8p-56},
    {0x1.98cd5454d6b18p-2, 0x1.9e6c988fd0a77p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},
    {0x1.b3a911da65c6cp-2, 0x1.ae187b1ca5040p-56},
    {0x1.c0db4c94ec9f0p-2, -0x1.cc1ce70934c34p-56},
    {0x1.cde53432c1351p-2, -0x1.a2cfa4418f1adp-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.e77eb7f175a34p-2, 0x1.0e53dc1bf3435p-56},
    {0x1.f40dd0b541418p-2, -0x1.a3992dc382a23p-57},
    {0x1.0039c73c1a40cp-1, -0x1.b32c949c9d593p-55},
    {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56},
    {0x1.0c6145b5b43dap-1, 0x1.974fa13b5404fp-58},
    {0x1.1255d9bfbd2a9p-1, -0x1.2bdaee1c0ee35p-58},
    {0x1.1835a88be7c13p-1, 0x1.c621cec00c301p-55},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.23b71e2cc9e6ap-1, 0x1.c421c9f38224ep-57},
    {0x1.2958e59308e31p-1, -0x1.09e73b0c6c087p-56},
    {0x1.2ee628406cbcap-1, 0x1.c5d5e9ff0cf8dp-55},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},
    {0x1.39c391cd4171ap-1, -0x1.2304331d8bf46p-55},
    {0x1.3f13fb89e96f4p-1, 0x1.ecf8b492644f0p-56},
    {0x1.445065b795b56p-1, -0x1.f76d0163f79c8p-56},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.4e8de5bb6ec04p-1, 0x1.4a33dbeb3796cp-55},
    {0x1.538f57b89061fp-1, -0x1.1bb74abda520cp-55},
    {0x1.587d81f732fbbp-1, -0x1.5e5c9d8c5a950p-56},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},
    {0x1.6220d115d7b8ep-1, -0x1.2b785350ee8c1p-57},
    {0x1.66d663923e087p-1, -0x1.6ea6febe8bbbap-56},
    {0x1.6b798920b3d99p-1, -0x1.a80386188c50ep-55},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.748978fba8e0fp-1, 0x1.7b2a6165884a1p-59},
    {0x1.78f6bbd5d315ep-1, 0x1.406a089803740p-55},
    {0x1.7d528289fa093p-1, 0x1.560821e2f3aa9p-55},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},
    {0x1.85d69576cc2c5p-1, 0x1.6b66e7fc8b8c3p-57},
    {0x1.89ff5ff57f1f8p-1, -0x1.55b9a5e177a1bp-55},
    {0x1.8e17aa99cc05ep-1, -0x1.ec182ab042f61p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};
constexpr DD kPi{0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr DD kHalfPi{0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};

// |r| <= 1/32 after the exact path's reduction: 14 odd terms put the error far below 2^-106.
constexpr int kSeriesTerms = 14;

// Sides and ratios outside [kTiny, kHuge] go to the exact path: the fast path's bound assumes that
// no intermediate value is subnormal and that Dekker's split cannot overflow.
constexpr double kTiny = 0x1p-900, kHuge = 0x1p900;

// The fast path's error bound, relative to the result. The analysis beside fastAtan2 finds less
// than 2^-63; the test allows twice that.
constexpr double kFastBound = 0x1p-62;

}  // namespace

double exactAtan2(double y, double x) {
    if (y == 0) return x < 0 ? kPi.hi : 0.0;
    const double ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    const bool steep = ay > ax;
    const DD t = div({steep ? ax : ay, 0}, {steep ? ay : ax, 0});  // in [0, 1]
    const int k = static_cast<int>(t.hi * 16 + 0.5);
    const double c = k / 16.0;
    const DD r = div(add(t, {-c, 0}), add({1, 0}, mul(t, {c, 0})));
    const DD r2 = mul(r, r);
    DD term = r, sum = r;
    for (int j = 1; j <= kSeriesTerms; ++j) {
        term = mul(term, r2);
        const DD piece = div(term, {static_cast<double>(2 * j + 1), 0});
        sum = add(sum, j % 2 ? neg(piece) : piece);
    }
    DD a = add(kAtan64ths[4 * k], sum);
    if (steep) a = add(kHalfPi, neg(a));
    if (x < 0) a = add(kPi, neg(a));
    if (y < 0) a = neg(a);
    return a.hi;
}

// The fast path. Write u = 2^-53 and V = atan(t) for the true ratio t = num / den in [0, 1].
//  1. t = th + tl: th = num / den rounded, the remainder num - th den is exact (twoProd, and
//     num - p is exact by Sterbenz's lemma), so tl is off by at most u |tl| <= u^2 t.
//  2. k = round(64 th), c = k / 64 exact, |t - c| <= 1/128 (to within u). n = t - c is exact as
//     (th - c) + tl: th - c is exact by Sterbenz's lemma for k >= 1 (c / 2 <= th <= 2c).
//  3. d = 1 + t c: th c exactly by twoProd; 1 + p exactly by fastTwoSum (p <= 1); the small parts
//     pe + tl c are added with errors below 2u^2 d.
//  4. r = n / d as q1 + q2: q1 = n1 / d1 rounded; the remainder n - q1 d is formed with twoProd
//     (n1 - P exact by Sterbenz), its rounding errors below 12 u^2 |n|; q2 is its quotient by d1,
//     off by d2 / d1 <= 2u of itself and rounded: r is off by less than 30 u^2 |r|.
//  5. atan(r) = r + r^3 P(r^2), P(s) = -1/3 + s/5 - s^2/7 + s^3/9 - s^4/11, |r| <= 2^-7 (1 + 2u):
//     the series' remainder is below r^13/13 < 2^-87 |r|. The tail T = q1 r2 P(r2) is at most
//     |r| 2^-15.5 and computed from r2 = q1^2 (off by at most 9u, q2 left out), five rounded
//     coefficients and nine roundings: within 24u of itself, so below 2^-64.9 |r|.
//  6. atan(c) + atan(r): the table's entry is within u^2 of atan(c); its high part + q1 is summed
//  exactly,
//     and the small parts (the sum's error, q2, T and the entry's low part, together at most
//     2^-15 V) are added with four roundings: below 2^-66 V in all.
//  Since V >= t pi / 4 and, for k >= 1, |r| <= 1/128 <= t, |r| < 1.28 V: the total is below
//  2^-64.9 x 1.28 V + 2^-66 V + 2^-95 V < 2^-63.4 V. The quarter and half turns that follow
//  (pi / 2 - V for steep vectors, pi - V for x < 0) only grow the value, never the error, beyond
//  two more roundings of a low part below 2u of the result.
// Returns false, and leaves `result` alone, when the bound cannot decide the rounding.
namespace {

bool fastAtan2(double y, double x, double& result) {
    const double ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    const bool steep = ay > ax;
    const double num = steep ? ax : ay, den = steep ? ay : ax;
    if (!(den >= kTiny && den <= kHuge)) return false;  // NaN included
    const double th = num / den;
    if (num != 0 && (num < kTiny || th < kTiny)) return false;
    const DD p0 = twoProd(th, den);
    const double tl = ((num - p0.hi) - p0.lo) / den;

    const int k = static_cast<int>(th * 64 + 0.5);
    const double c = k / 64.0;
    const DD n = twoSum(th - c, tl);
    const DD pc = twoProd(th, c);
    DD d = fastTwoSum(1, pc.hi);
    d.lo += pc.lo + tl * c;

    const double q1 = n.hi / d.hi;
    const DD pq = twoProd(q1, d.hi);
    const double rem = (((n.hi - pq.hi) - pq.lo) + n.lo) - q1 * d.lo;
    const double q2 = rem / d.hi;

    const double r2 = q1 * q1;
    const double poly =
        -1.0 / 3 + r2 * (1.0 / 5 + r2 * (-1.0 / 7 + r2 * (1.0 / 9 + r2 * (-1.0 / 11))));
    const double tail = q1 * r2 * poly;

    const DD& a = kAtan64ths[k];
    const DD s = twoSum(a.hi, q1);
    DD v = fastTwoSum(s.hi, ((tail + q2) + a.lo) + s.lo);
    if (steep) {
        const DD q = twoSum(kHalfPi.hi, -v.hi);
        v = fastTwoSum(q.hi, (q.lo + kHalfPi.lo) - v.lo);
    }
    if (x < 0) {
        const DD q = twoSum(kPi.hi, -v.hi);
        v = fastTwoSum(q.hi, (q.lo + kPi.lo) - v.lo);
    }
    const double e = v.hi * kFastBound;
    const double up = v.hi + (v.lo + e), down = v.hi + (v.lo - e);
    if (up != down) return false;
    result = y < 0 ? -up : up;
    return true;
}

}  // namespace

double portableAtan2(double y, double x) {
    if (y == 0) return x < 0 ? kPi.hi : 0.0;
    double result;
    if (fastAtan2(y, x, result)) return result;
    return exactAtan2(y, x);
}

}  // namespace skirmish
