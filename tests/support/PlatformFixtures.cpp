/*
 * Gives platform tests a scoped environment override, small file helpers and a fixed icon theme
 * index. The override saves the old value when built and puts it back when destroyed, so nested
 * overrides of one variable must end in reverse order.
 */
#include "PlatformFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

PlatformScopedEnvironment::PlatformScopedEnvironment(const char *name, const QString &value) : m_name(name)
{
    // A variable that was unset leaves m_previous empty, so the destructor removes it again rather
    // than leaving it set to an empty string.
    if (qEnvironmentVariableIsSet(name))
        m_previous = qgetenv(name);
    qputenv(name, value.toLocal8Bit());
}

PlatformScopedEnvironment::~PlatformScopedEnvironment()
{
    if (m_previous)
        qputenv(m_name.constData(), *m_previous);
    else
        qunsetenv(m_name.constData());
}

bool platformWriteFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray platformReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool platformBypassesPermissions()
{
    return ::geteuid() == 0;
}

QByteArray platformHicolorIndex()
{
    return "[Icon Theme]\nName=Hicolor\nComment=Fallback icon theme\nHidden=true\n"
           "Directories=48x48/apps,scalable/apps\n\n"
           "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n\n"
           "[scalable/apps]\nMinSize=1\nSize=128\nMaxSize=256\nContext=Applications\nType=Scalable\n";
}
