#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Reading a Sparkle appcast (an RSS feed) and comparing version texts. Pure functions, any
// thread.
namespace Appcast {

// Documents nested deeper than this stop being read at that point.
inline constexpr int maximumDepth = 64;

struct Reading
{
    // The trimmed text of the first non-blank shortVersionString or sparkle:shortVersionString
    // element (CDATA not collected).
    std::optional<QString> shortVersion;
    // The "url" of the first enclosure that carries a valid URL.
    std::optional<QUrl> downloadURL;
    // The document was read to its end without an error.
    bool complete = false;

    bool operator==(const Reading &) const = default;
};

// Reads until the end or the first error; what was taken before an error stands. A document
// with a DTD (where entities would be declared) is not read at all; nesting beyond
// maximumDepth counts as an error.
Reading read(const QByteArray &document);

// One signed 64-bit value per non-empty dot-separated piece: its leading ASCII digits, 0 when
// the piece starts with anything else, holds another numeral or overflows.
QList<qint64> versionComponents(const QString &version);

// Whether `candidate` is newer than `reference`, comparing components with missing ones as 0.
bool isNewer(const QString &candidate, const QString &reference);

// An address the application opens or fetches: http or https with a host.
bool isWebAddress(const QUrl &url);

} // namespace Appcast
