#pragma once

#include <QString>
#include <QStringList>

// The files SQLite keeps beside a database: its rollback journal, write-ahead log and
// shared-memory index. They belong to the database and move with it.
namespace DatabaseCompanions {

inline QStringList pathsOf(const QString &database)
{
    return {database + QStringLiteral("-journal"), database + QStringLiteral("-wal"),
            database + QStringLiteral("-shm")};
}

inline bool isCompanionOf(const QString &path, const QString &database)
{
    return pathsOf(database).contains(path);
}

} // namespace DatabaseCompanions
