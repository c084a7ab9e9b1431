#pragma once

#include <QString>

// The file manager's ordering of names: the user's locale, case ignored, runs of digits compared
// by value ("file2" before "file10", "apple" before "Banana"). Negative, zero or positive.
// Safe to call from any thread.
int localizedStandardCompare(const QString &a, const QString &b);

inline bool localizedStandardLess(const QString &a, const QString &b)
{
    return localizedStandardCompare(a, b) < 0;
}

// The user's locale with case ignored, digits compared one by one. Safe from any thread.
int localizedCaseInsensitiveCompare(const QString &a, const QString &b);
