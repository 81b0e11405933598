#pragma once

#include "Latin1.h"
#include <QString>

// QLatin1String's pointer constructor measures with strlen, which only GCC
// folds at compile time; taking the array keeps the constants constexpr under
// clang too (the fuzzers build with it).
template <int N>
constexpr QLatin1String latin1(const char (&text)[N])
{
    return QLatin1String(text, N - 1);
}
