/*
 * Builds the environment and on-disk state that policy tests look at: files, links, modification
 * times and a fake /proc tree. The fake tree gets one numbered folder per process added, filled
 * through the write and link helpers, which make missing parent folders themselves. Absent
 * optional fields leave out their file or line, so a test can pose a process whose details are
 * partly missing.
 */
#include "support/PolicyFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PolicyScopedEnvironment::PolicyScopedEnvironment(const char *name, const std::optional<QString> &value) : m_name(name)
{
    if (qEnvironmentVariableIsSet(name))
        m_previous = qgetenv(name);
    if (value)
        qputenv(name, value->toLocal8Bit());
    else
        qunsetenv(name);
}

PolicyScopedEnvironment::~PolicyScopedEnvironment()
{
    if (m_previous)
        qputenv(m_name.constData(), *m_previous);
    else
        qunsetenv(m_name.constData());
}

QString policyWriteFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return path;
}

QString policyMakeFolder(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

bool policyMakeLink(const QString &target, const QString &link)
{
    QDir().mkpath(QFileInfo(link).absolutePath());
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool policySetModified(const QString &path, qint64 secondsSinceEpoch)
{
    // The first entry is the access time and the second the modification time; both get the same
    // whole second.
    const timespec times[2] = {{secondsSinceEpoch, 0}, {secondsSinceEpoch, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

PolicyFakeProc::PolicyFakeProc(const QString &root) : m_root(root)
{
    QDir().mkpath(root);
}

void PolicyFakeProc::add(const Process &process)
{
    const QString folder = m_root + QLatin1Char('/') + QString::number(process.pid);
    QDir().mkpath(folder);
    if (process.writeStatus) {
        // The kernel's status starts with the short name, its line feed and backslash escaped.
        QByteArray status;
        // The backslash must be escaped first: in the other order, the backslash that stands for a
        // line feed would itself be doubled, giving two backslashes and an n.
        if (process.comm)
            status += "Name:\t" + QByteArray(*process.comm).replace('\\', "\\\\").replace('\n', "\\n") + "\n";
        status += "State:\t" + process.state + "\n";
        if (process.realUid) {
            const QByteArray uid = QByteArray::number(*process.realUid);
            // The columns are the real, effective, saved and filesystem user ids, all equal here
            // as for a process that never changed user.
            status += "Uid:\t" + uid + "\t" + uid + "\t" + uid + "\t" + uid + "\n";
        }
        status += "Gid:\t0\t0\t0\t0\nThreads:\t" + QByteArray::number(process.threads) + "\n";
        if (process.kernelThread)
            status += "Kthread:\t1\n";
        policyWriteFile(folder + QStringLiteral("/status"), status);
    }
    // Unlike the Name line above, this file holds the name unescaped.
    if (process.comm)
        policyWriteFile(folder + QStringLiteral("/comm"), *process.comm + '\n');
    // The target need not exist, since a symbolic link only stores its text.
    if (process.exe)
        policyMakeLink(*process.exe, folder + QStringLiteral("/exe"));
    if (process.cmdline)
        policyWriteFile(folder + QStringLiteral("/cmdline"), *process.cmdline);
    if (process.environ)
        policyWriteFile(folder + QStringLiteral("/environ"), *process.environ);
    if (process.cgroup)
        policyWriteFile(folder + QStringLiteral("/cgroup"), *process.cgroup);
    if (process.flatpakInfo)
        policyWriteFile(folder + QStringLiteral("/root/.flatpak-info"), *process.flatpakInfo);
}

QByteArray PolicyFakeProc::record(const QStringList &entries)
{
    QByteArray out;
    // The last text is terminated too: "a" and "b" give four bytes, and an empty list gives none.
    for (const QString &entry : entries)
        out += entry.toUtf8() + '\0';
    return out;
}
