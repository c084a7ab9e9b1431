/*
 * Writes a home with groups of byte-identical files and supplies the environment for a search over
 * them. writeHome generates one content per set and gives it to the keeper and its copies, so the
 * files of a set differ only in path and date. roots and environment build on the same home path,
 * and writeHome has to run before a search for it to find anything.
 */
#include "testkit/DuplicateFilesPreview.h"

#include "Platform/Paths.h"
#include "Platform/Trash.h"
#include "Services/CleanFileManager.h"
#include "Platform/NativePath.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <utime.h>

namespace {

// One group of identical files. The paths are relative to the home and point at string literals,
// which last for the whole run.
struct PreviewSet
{
    qint64 size;
    const char *keeper;
    QList<const char *> copies;
};

// Sizes above the search's 1 MiB floor; paths below the home.
const PreviewSet previewSets[] = {
    {3'400'000,
     "Downloads/Originals/site-backup.zip",
     {"Downloads/site-backup (1).zip", "Projects/archive/site-backup.zip"}},
    {2'600'000, "Downloads/Originals/keynote-export.mov", {"Downloads/keynote-export copy.mov"}},
    {1'900'000,
     "Projects/assets/hero-render.png",
     {"Downloads/hero-render.png", "Downloads/Old/hero-render.png", "Projects/assets/old/hero-render-final.png"}},
    {1'500'000, "Projects/data/survey-2025.csv", {"Downloads/survey-2025 (2).csv"}},
    {1'300'000, "Projects/builds/installer-1.4.dmg", {"Downloads/installer-1.4.dmg"}},
    {2'200'000,
     "Projects/scans/contract-signed.pdf",
     {"Documents/Contracts/contract-signed.pdf", "Documents/Inbox/contract-signed copy.pdf"}},
    {1'700'000, "Projects/photos/IMG_2041.heic", {"Pictures/Imports/IMG_2041.heic"}},
};

// Fills the buffer from a 32-bit generator that wraps on overflow. The same seed and size give the
// same bytes on each run, and nothing is read from outside.
QByteArray previewContent(qint64 size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = seed * 2654435761u + 1u;
    for (qint64 i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top eight bits are taken because the low bits of such a generator repeat after short
        // cycles.
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

void writeFile(const QString &path, const QByteArray &content, qint64 modifiedSeconds)
{
    QDir().mkpath(Paths::parent(path)); // text path: fixture
    QFile file(path);                   // text path: fixture
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(content);
    // Closed before utime: buffered bytes written out later would set the modification time back
    // to the present.
    file.close();
    struct utimbuf times
    {
        time_t(modifiedSeconds), time_t(modifiedSeconds)
    };
    ::utime(NativePath::encode(path).constData(), &times);
}

} // namespace

namespace DuplicateFilesPreview {

void writeHome(const QString &home)
{
    constexpr qint64 base = 1'735'689'600; // 2025-01-01
    quint32 seed = 1;
    for (const PreviewSet &set : previewSets) {
        // A new seed for each set keeps files of different sets from sharing content.
        const QByteArray content = previewContent(set.size, seed++);
        // The kept file is the oldest of its set.
        writeFile(Paths::join(home, QString::fromUtf8(set.keeper)), content, base);
        // Copies are dated one day apart: the three of hero-render.png get base plus 1, 2 and 3
        // days, so 2, 3 and 4 January 2025 in UTC.
        qint64 day = 1;
        for (const char *copy : set.copies)
            writeFile(Paths::join(home, QString::fromUtf8(copy)), content, base + 86'400 * day++);
    }
}

QStringList roots(const QString &home)
{
    return {Paths::join(home, QStringLiteral("Downloads")), Paths::join(home, QStringLiteral("Projects")),
            Paths::join(home, QStringLiteral("Documents")), Paths::join(home, QStringLiteral("Pictures"))};
}

DuplicateFilesModel::Environment environment(const QString &home, const QString &trashFolder, const QString &cacheFile)
{
    DuplicateFilesModel::Environment environment;
    environment.home = home;
    environment.cacheFileURL = cacheFile;
    environment.cacheEnabled = true;
    environment.fileManager = std::make_shared<CleanFileManager>(Trash(trashFolder));
    // The providers answer with empty sets, so results do not depend on what is running on the
    // machine.
    environment.providers.runningApps = [] { return QSet<QString>(); };
    environment.providers.developerActivity = [] { return DeveloperCachePolicy::Activity{{}, QSet<QString>()}; };
    environment.providers.aiActivity = [] {
        return AIToolCachePolicy::Activity{{}, QList<AIToolCachePolicy::ProcessSignature>()};
    };
    environment.runningApps = [] { return QSet<QString>(); };
    return environment;
}

} // namespace DuplicateFilesPreview
