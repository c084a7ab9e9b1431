#pragma once

#include <QtGlobal>

#include <limits>

// Byte, count and time arithmetic on outside values clamps at the ends of qint64 instead of
// wrapping around.

constexpr qint64 saturatingAdd(qint64 a, qint64 b) noexcept
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

constexpr qint64 saturatingSub(qint64 a, qint64 b) noexcept
{
    qint64 result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

constexpr qint64 saturatingMul(qint64 a, qint64 b) noexcept
{
    qint64 result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        return (a < 0) == (b < 0) ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

// Unsigned sources (st_blocks, f_blocks × f_frsize) clamp into qint64.
constexpr qint64 saturatingMulUnsigned(unsigned long long a, unsigned long long b) noexcept
{
    unsigned long long result = 0;
    if (__builtin_mul_overflow(a, b, &result)
        || result > static_cast<unsigned long long>(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(result);
}
