#pragma once

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

// A temporary home folder with the caches and logs of the three AI tools, each tool
// installed by its cache folders. Old items are 60 days old, fresh ones 1 day, counted from
// `now`.
class AIToolHome
{
public:
    explicit AIToolHome(const QDateTime &now = QDateTime::currentDateTimeUtc());

    bool isValid() const { return m_dir.isValid(); }
    const QString &home() const { return m_home; }
    // The temporary folder that holds the home.
    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const;

    // A file of `bytes` bytes, `ageDays` old; returns its path.
    QString file(const QString &relative, int ageDays, qint64 bytes = 5000) const;
    // A folder holding one file of `bytes` bytes, all `ageDays` old; returns the folder's path.
    QString folder(const QString &relative, int ageDays, qint64 bytes = 5000) const;

    // Old caches and logs of every tool (one unit per rule), plus fresh ones and protected
    // data that never qualify.
    void fillAllTools() const;

private:
    QTemporaryDir m_dir;
    QString m_home;
    QDateTime m_now;
};
