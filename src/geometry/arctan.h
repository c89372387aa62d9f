// The two-argument arc tangent, computed with nothing but additions, multiplications, divisions
// and comparisons, which IEEE 754 rounds exactly: the same bits on every compiler, C library and
// platform (a browser's included). C libraries' atan2 differ in the last bit now and then, and
// the heading it gives is part of the state.
#pragma once

namespace skirmish {

// atan2(y, x) for finite y and x below 2^900 in size, correctly rounded to the nearest double
// (the result is carried in double-double arithmetic, about 106 bits, before the one rounding).
// atan2(0, x) is 0 for x >= 0 and pi for x < 0.
// A fast path answers almost every call; the exact path below decides the rare ones whose
// rounding the fast path's error bound leaves open.
double portableAtan2(double y, double x);

// The same function, always by the slow exact path: the reference the fast path is tested against.
double exactAtan2(double y, double x);

}  // namespace skirmish
