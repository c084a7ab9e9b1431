#include "PlatformFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

PlatformScopedEnvironment::PlatformScopedEnvironment(const char *name, const QString &value) : m_name(name)
{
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
