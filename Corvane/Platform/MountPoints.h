#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The mount table of this process (/proc/self/mountinfo), for keeping cleans away from
// mounted file systems.
namespace MountPoints {

// A mountinfo path field with its octal escapes ("\040" for a space, "\011", "\012", "\134")
// decoded; a backslash not followed by three octal digits stays as it is.
QString unescape(QByteArrayView field);

// The mount points (the fifth field) of a mountinfo text, in table order. Malformed lines are
// passed over.
QStringList parse(const QByteArray &mountinfo);

// The mount points of this process now; empty when the table cannot be read.
QStringList current();

// Whether something is mounted at `path` or anywhere below it (paths compared lexically,
// after standardisation).
bool containsMountPoint(const QStringList &mountPoints, const QString &path);

} // namespace MountPoints
