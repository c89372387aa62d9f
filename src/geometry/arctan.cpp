// atan2 in double-double arithmetic: the ratio of the smaller to the larger side, reduced by the
// nearest sixteenth c to r = (t - c) / (1 + t c), whose arc tangent a short odd series gives;
// atan(c) comes from a table computed to 90 digits. Nothing here may be contracted into a fused
// multiply-add: the build turns contraction off.
#include "geometry/arctan.h"

namespace skirmish {
namespace {

// A value as the unevaluated sum hi + lo, |lo| at most half an ulp of hi.
struct DD {
    double hi, lo;
};

DD fastTwoSum(double a, double b) {  // |a| >= |b|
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

// atan(k / 16) for k = 0 to 16, and pi and pi / 2, as double-doubles.
constexpr DD kAtanSixteenths[17] = {
    {0x0.0p+0, 0x0.0p+0},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};
constexpr DD kPi{0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr DD kHalfPi{0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};

// |r| <= 1/32 after the reduction: 14 odd terms put the error far below 2^-106.
constexpr int kSeriesTerms = 14;

}  // namespace

double portableAtan2(double y, double x) {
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
    DD a = add(kAtanSixteenths[k], sum);
    if (steep) a = add(kHalfPi, neg(a));
    if (x < 0) a = add(kPi, neg(a));
    if (y < 0) a = neg(a);
    return a.hi;
}

}  // namespace skirmish
