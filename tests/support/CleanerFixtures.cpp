/*
 * Builds a throwaway home and Trash under one temporary folder, fills the home with files, folders
 * and links, and makes engines whose view of running programs comes from a fake the test controls.
 * The engine reaches that fake through callbacks, so a test can plan, change the fields, then
 * execute against the new state. The Trash listings then show what arrived there, and the free
 * helpers alter an entry's times or swap its inode.
 */
#include "CleanerFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CleanerEngine::Providers CleanerFakeActivity::providers()
{
    // Each callback captures this, so the fake must outlive every engine built from these
    // providers. The fields are read at each call, not copied here.
    CleanerEngine::Providers out;
    out.runningApps = [this] {
        ++runningAppsCalls;
        return runningApps;
    };
    out.developerActivity = [this] {
        ++developerCalls;
        return developer;
    };
    out.aiActivity = [this] {
        ++aiCalls;
        return ai;
    };
    out.heldOpen = [this](const QString &) { return heldOpen; };
    return out;
}

CleanerFixtureHome::CleanerFixtureHome()
    : m_home(m_root.filePath(QStringLiteral("home"))),
      m_trashFolder(m_root.filePath(QStringLiteral("data/Trash"))),
      m_chinese(QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}),
      m_texts(m_chinese)
{
    // Only the home is created; the Trash is just a path at this point, and listing it before it
    // exists gives an empty list.
    QDir().mkpath(m_home);
}

QString CleanerFixtureHome::path(const QString &relative) const
{
    return m_home + QLatin1Char('/') + relative;
}

QString CleanerFixtureHome::writeFile(const QString &relative, const QByteArray &content)
{
    const QString target = path(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return target;
}

QString CleanerFixtureHome::makeFolder(const QString &relative)
{
    const QString target = path(relative);
    QDir().mkpath(target);
    return target;
}

QString CleanerFixtureHome::makeLink(const QString &target, const QString &relative)
{
    const QString link = path(relative);
    QDir().mkpath(QFileInfo(link).absolutePath());
    ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData());
    return link;
}

JunkItem CleanerFixtureHome::item(const QString &relative, const QString &ruleID, qint64 size, ItemKind kind) const
{
    // Nothing is read from disk: the size is whatever the caller passes, and the entry need not
    // exist. Each call makes a new id, so two items for one path stay distinct.
    JunkItem out;
    out.id = QUuid::createUuid();
    out.url = path(relative);
    out.category = JunkCategory::cache;
    out.ruleID = ruleID;
    out.ruleTitle = QStringLiteral("规则 ") + ruleID;
    out.kind = kind;
    out.allocatedSize = size;
    out.reason = QStringLiteral("测试");
    out.displayName = QFileInfo(out.url).fileName();
    return out;
}

ScratchJournal::ScratchJournal() : m_historyFile(m_folder.filePath(QStringLiteral("operations.json")))
{
    auto journal = CleanJournal::begin(m_historyFile);
    // Throws here because the accessors dereference the journal without a check.
    if (!journal)
        throw std::runtime_error(journal.error().localizedDescription.toStdString());
    m_journal = journal.value();
}

std::shared_ptr<const CleanFileManager> CleanerFixtureHome::fileManager() const
{
    return std::make_shared<const CleanFileManager>(Trash(m_trashFolder));
}

CleanerEngine CleanerFixtureHome::engine(CleanerFakeActivity &activity,
                                         std::shared_ptr<const CleanFileManager> fileManager) const
{
    // A null pointer selects a manager on this fixture's own Trash; this-> is needed because the
    // parameter hides the method.
    return CleanerEngine(m_home, activity.providers(), fileManager ? std::move(fileManager) : this->fileManager());
}

QStringList CleanerFixtureHome::trashFiles() const
{
    // The System filter makes dangling symbolic links show up too.
    return QDir(m_trashFolder + QStringLiteral("/files"))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList CleanerFixtureHome::trashInfos() const
{
    return QDir(m_trashFolder + QStringLiteral("/info")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool cleanerSetModified(const QString &path, qint64 secondsSinceEpoch)
{
    const timespec times[2] = {{secondsSinceEpoch, 0}, {secondsSinceEpoch, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool cleanerReplaceFile(const QString &path)
{
    QFile original(path);
    if (!original.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = original.readAll();
    original.close();
    const QString temporary = path + QStringLiteral(".replacement");
    QFile replacement(temporary);
    if (!replacement.open(QIODevice::WriteOnly) || replacement.write(content) != content.size())
        return false;
    // Closing flushes the buffered data; a flush after the times are copied would change them
    // again.
    replacement.close();
    // Same size and times: only the file number tells the two apart.
    struct stat st
    { };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (::utimensat(AT_FDCWD, QFile::encodeName(temporary).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // Both files exist until this rename, so they cannot share an inode number, and the path never
    // goes missing during the swap.
    return ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
}

QString cleanerText(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}
