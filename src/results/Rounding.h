#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Rounding of the results: to the nearest hundredth or whole number, halves away from zero.
//
// The hundredth is taken as trunc(x / 0.01 + 0.5) * 0.01 (minus 0.5 below zero) with 0.01 and
// the arithmetic in extended precision, the result stored as a double. With g++ on x86 and
// x86-64, long double is the x87 80-bit type (64-bit mantissa), which is the precision these
// results are defined in. Elsewhere long double is either plain double (MSVC, Apple) or
// 128-bit (AArch64 Linux) and the same steps give other answers at exact halves and in the last
// bit (0.83 would come out as 0.8300000000000001 in double, 23/40 as 0.57 with 128 bits).
// So where long double is not the x87 type, the hundredths count is divided by 100 in double,
// which gives the same double as the x87 product (checked over a wide range by the tests), and
// shares of whole counts are rounded exactly in integers (RoundRatioTo2), which is what the
// extended arithmetic gives for every share of at most 100 reactions (also checked).

inline constexpr bool ExtendedIsX87 = std::numeric_limits<long double>::digits == 64;

// x rounded to the nearest 0.01, halves away from zero; never a negative zero. Not-a-number and
// infinities stay as they are.
double RoundTo2(long double x);

// x rounded to a whole number, halves away from zero: trunc(x + 0.5) or trunc(x - 0.5).
// Only for finite x within the range of int64_t.
int64_t RoundToWhole(long double x);

// count / total rounded to the nearest 0.01 with halves up, computed exactly (total > 0,
// 0 <= count).
double RoundRatioTo2(int64_t count, int64_t total);
