#pragma once

#include "Models/JunkItem.h"
#include "Services/CleanerEngine.h"
#include "Foundation/Localization.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <optional>

// What runs, as the clean engine's providers report it, with a count of each provider call.
// Tests change the fields between planning and execution; providers read them at call time.
struct CleanerFakeActivity
{
    QSet<QString> runningApps;
    DeveloperCachePolicy::Activity developer{{}, QSet<QString>{}};
    AIToolCachePolicy::Activity ai{{}, QList<AIToolCachePolicy::ProcessSignature>{}};
    // What the open-file check answers for every entry (held open, free, or unknown).
    std::optional<bool> heldOpen = false;

    std::atomic<int> runningAppsCalls = 0;
    std::atomic<int> developerCalls = 0;
    std::atomic<int> aiCalls = 0;

    CleanerEngine::Providers providers();
};

// A fixture home ("<tmp>/home") with its own Trash ("<tmp>/data/Trash") and texts in Chinese.
// A journal begun beside a history in a folder of its own, for calls that move only written
// ahead: `engine.execute(plan, ScratchJournal())` keeps it for the call.
class ScratchJournal
{
public:
    ScratchJournal();
    operator CleanJournal &() { return *m_journal; }
    CleanJournal &operator*() { return *m_journal; }
    CleanJournal *operator->() { return m_journal.get(); }
    const QString &historyFile() const { return m_historyFile; }

private:
    QTemporaryDir m_folder;
    QString m_historyFile;
    std::shared_ptr<CleanJournal> m_journal;
};

// The same for a permanent deletion (CleanJournal::beginDeletion).
struct ScratchDeletionJournal
{
    QTemporaryDir folder;
    std::shared_ptr<CleanJournal> journal =
        CleanJournal::beginDeletion(folder.filePath(QStringLiteral("operations.json"))).value();
    operator CleanJournal &() { return *journal; }
};

class CleanerFixtureHome
{
public:
    CleanerFixtureHome();

    const QString &home() const { return m_home; }
    const QString &trashFolder() const { return m_trashFolder; }
    QString path(const QString &relative) const; // below the home folder

    // Each creates missing folders; paths are relative to the home folder.
    QString writeFile(const QString &relative, const QByteArray &content = QByteArray(100, 'x'));
    QString makeFolder(const QString &relative);
    // A symbolic link at `relative` pointing to `target` (taken as written).
    QString makeLink(const QString &target, const QString &relative);

    // A cache item for the place below the home folder.
    JunkItem item(const QString &relative, const QString &ruleID = QStringLiteral("cache.fixture"), qint64 size = 4096,
                  ItemKind kind = ItemKind::file) const;

    // An engine on this home and its Trash (or the given file manager) with the fake providers.
    CleanerEngine engine(CleanerFakeActivity &activity, std::shared_ptr<const CleanFileManager> fileManager = {}) const;
    std::shared_ptr<const CleanFileManager> fileManager() const;

    // The entries of the Trash's files/ and info/ folders, by name.
    QStringList trashFiles() const;
    QStringList trashInfos() const;

private:
    QTemporaryDir m_root;
    QString m_home;
    QString m_trashFolder;
    LocalizationBundle m_chinese;
    LocalizationBundle::ScopedMainOverride m_texts;
};

// Sets the modification and access time of an entry (not following a final link).
bool cleanerSetModified(const QString &path, qint64 secondsSinceEpoch);
// Replaces a file by a new one with the same name, content and times (another file number).
bool cleanerReplaceFile(const QString &path);
// The looked-up text of a key, as the engine stores it.
QString cleanerText(const char *key);
