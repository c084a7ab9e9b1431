#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// The mount table of this process (/proc/self/mountinfo), for keeping cleans away from
// mounted file systems.
namespace MountPoints {

// A mountinfo path field with its octal escapes ("\040" for a space, "\011", "\012", "\134")
// decoded; a backslash not followed by three octal digits stays as it is.
QString unescape(QByteArrayView field);

// The mount points (the fifth field) of a mountinfo text, in table order. Malformed lines are
// passed over.
QStringList parse(const QByteArray &mountinfo);

// The mount points of this process now; nothing when the table cannot be read or lists no
// mount at "/" (a table read wrong: every process has one), so that no caller takes it for
// a table without mounts.
std::optional<QStringList> current();

// The table read in place of /proc/self/mountinfo while it lives (tests).
class ScopedTable
{
public:
    explicit ScopedTable(const QString &path);
    ~ScopedTable();
    ScopedTable(const ScopedTable &) = delete;
    ScopedTable &operator=(const ScopedTable &) = delete;

private:
    QByteArray m_previous;
};

// Whether something is mounted at `path` or anywhere below it (paths compared lexically,
// after standardisation).
bool containsMountPoint(const QStringList &mountPoints, const QString &path);

} // namespace MountPoints
