#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The small JSON files under "~/.cache/Corvane" that one start keeps for the next to make its
// first frame sooner (its symbols). Each is an object with a "version"; nothing depends
// on one being right, so a missing, damaged or foreign file only reads as none.
namespace StartupFile {

// The object at `path` when it is at most `maximumBytes` and of `version`. None for a missing
// file (no error) and for an unreadable or damaged one, which `error` then describes.
std::optional<QJsonObject> read(const QString &path, qint64 maximumBytes, int version, QString *error = nullptr);

// Replaces the file at `path` (its folder is made) with `object` and its "version".
bool write(const QString &path, QJsonObject object, int version, QString *error = nullptr);

// Whether `value` is a whole number in [least, most]: what a damaged copy most often gets wrong.
bool isWholeNumber(const QJsonValue &value, double least, double most);

// "Corvane/<name>" in the user's cache folder.
QString defaultPath(const QString &name);

} // namespace StartupFile
