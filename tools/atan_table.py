#!/usr/bin/env python3
"""Prints atan(k / 64) for k = 0 to 64 as C++ double-double pairs (hi, lo), each part rounded to
nearest from 80 significant digits, for src/geometry/arctan.cpp. Uses only Python's decimal."""
from decimal import Decimal, getcontext

getcontext().prec = 80


def atan(x):
    # Halve the angle until the series converges fast: atan(x) = 2 atan(x / (1 + sqrt(1 + x^2))).
    doublings = 0
    while x > Decimal("0.01"):
        x = x / (1 + (1 + x * x).sqrt())
        doublings += 1
    total, term, k, sign = Decimal(0), x, 1, 1
    while abs(term / k) >= Decimal(10) ** -78:
        total += sign * term / k
        term *= x * x
        k += 2
        sign = -sign
    return total * 2**doublings


def pair(v):
    hi = float(v)  # correctly rounded from the decimal
    return hi, float(v - Decimal(hi))


for k in range(65):
    hi, lo = pair(atan(Decimal(k) / 64))
    print("    {%s, %s}," % (hi.hex(), lo.hex()))
