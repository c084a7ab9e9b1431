#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Property lists, XML or binary (libplist). Dictionaries become QVariantMap, arrays QVariantList,
// strings QString, integers qint64, reals double, Booleans bool,
// dates QDateTime (UTC), data QByteArray.
namespace PropertyList {

// Files larger than this are not read.
constexpr qint64 maximumFileBytes = 8 * 1024 * 1024;
// Arrays and dictionaries nested deeper than this make the whole list unreadable.
constexpr int maximumDepth = 256;
// A binary list whose objects, with shared references counted each time they are used,
// exceed this is unreadable (the library copies each use).
constexpr qint64 maximumExpandedObjects = 1'000'000;

// Nothing for a list that cannot be read: malformed, nested deeper than maximumDepth, or
// holding a key or string with a NUL character. The content is checked before the library
// sees it, without recursion.
std::optional<QVariant> parse(const QByteArray &data);
// Nothing for anything but a readable regular file of at most maximumFileBytes.
std::optional<QVariant> load(const QString &path);

// The same, when the top level is a dictionary; nothing otherwise.
std::optional<QVariantMap> parseDictionary(const QByteArray &data);
std::optional<QVariantMap> loadDictionary(const QString &path);

} // namespace PropertyList
