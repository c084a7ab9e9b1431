#pragma once

#include "support/PlatformFixtures.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>

// Damaged copies of a start-up file, each of which must read as nothing with an error.
struct DamagedStartupFile
{
    const char *name;
    QByteArray content;
};

// `entry` `count` times, as the items of a JSON list.
inline QByteArray startupFileEntries(const QByteArray &entry, int count)
{
    QByteArray entries;
    for (int i = 0; i < count; ++i)
        entries += (i ? "," : "") + entry;
    return entries;
}

// Writes each case to `path` and expects `read(path, &error)` to give none and say why; a folder
// in the file's place must read the same.
template <typename Read>
void expectDamagedStartupFilesReadAsNothing(const QString &path, std::initializer_list<DamagedStartupFile> cases,
                                            Read read)
{
    for (const DamagedStartupFile &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platformWriteFile(path, c.content));
        QString error;
        EXPECT_TRUE(read(path, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
    SCOPED_TRACE("a folder under the file's name");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    QString error;
    EXPECT_TRUE(read(path, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}
