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

std::optional<QVariant> parse(const QByteArray &data);
// Nothing for anything but a readable regular file of at most maximumFileBytes.
std::optional<QVariant> load(const QString &path);

// The same, when the top level is a dictionary; nothing otherwise.
std::optional<QVariantMap> parseDictionary(const QByteArray &data);
std::optional<QVariantMap> loadDictionary(const QString &path);

} // namespace PropertyList
