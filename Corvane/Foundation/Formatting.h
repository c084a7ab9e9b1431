#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

// Shown numbers and dates. `language` is a string-table language ("zh-Hans", "en"); absent
// means the one the main bundle prefers for the user.

// Byte count in decimal file-style units (1 KB = 1,000 bytes): "0 KB", "1 字节", "999 字节",
// "12 KB", "1.5 MB", "1.23 GB" … up to EB. Whole numbers drop the decimal point; the point is
// always ".". Values above the largest signed 64-bit value are clamped to it first.
QString formatByteCount(quint64 count, const std::optional<QString> &language = std::nullopt);
// The same in memory style: units of 1,024 bytes ("1 KB" is 1,024 bytes), 1,000 to 1,023 bytes
// written as bytes.
QString formatMemoryByteCount(quint64 count, const std::optional<QString> &language = std::nullopt);

// "今天 14:05" and "昨天 23:59" for dates on today's and yesterday's calendar day in `zone`;
// any other day (earlier, or after today) gives month, day and time ("12月16日 14:05").
QString relativeDayTimeText(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTimeUtc(),
                            const QTimeZone &zone = QTimeZone::systemTimeZone(),
                            const std::optional<QString> &language = std::nullopt);

// Medium date ("2024年12月16日", "Dec 16, 2024") and medium date with short time.
QString formatDate(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone(),
                   const std::optional<QString> &language = std::nullopt);
QString formatDateTime(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone(),
                       const std::optional<QString> &language = std::nullopt);

// Short time of day ("14:05", "2:05 PM").
QString formatTime(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone(),
                   const std::optional<QString> &language = std::nullopt);

// The locale that dates are written in for a string-table language: the system locale when
// it speaks that language, else the language's own default locale.
QLocale displayLocale(const std::optional<QString> &language = std::nullopt);
