// Every page that moves or removes the user's files keeps the promise above all others:
// whatever it moved is in the history and comes back from it. Each row runs the page's own
// work on a fixture home in a child process that is killed the moment the Trash changes (an
// item arrives, leaves or is deleted), which is after the move and before the history file,
// which the main thread writes only once it takes the work's result. The parent then starts
// as the application does and checks that nothing is lost. With the history's folder
// read-only (and, for root, as nobody) every page refuses before anything moves. Each case
// runs alone in a process of its own: its forks wait for no thread that an earlier test left.

#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Services/CleanJournal.h"
#include "Services/DuplicateScanner.h"
#include "Services/IPhoneBackupStore.h"
#include "Services/OperationStore.h"
#include "ViewModels/AIToolsModel.h"
#include "ViewModels/AIToolsPagePresenter.h"
#include "ViewModels/BrowserPreviewModel.h"
#include "ViewModels/CLIPackageModel.h"
#include "ViewModels/DuplicateFilesModel.h"
#include "ViewModels/IPhoneBackupModel.h"
#include "ViewModels/IPhoneBackupPagePresenter.h"
#include "ViewModels/MailAttachmentsModel.h"
#include "ViewModels/MailAttachmentsPagePresenter.h"
#include "ViewModels/PrivacyPagePresenter.h"
#include "ViewModels/SpotlightCleanupModel.h"
#include "ViewModels/SpotlightPagePresenter.h"
#include "ViewModels/TrashModel.h"
#include "ViewModels/UninstallerModel.h"
#include "ViewModels/UninstallerPagePresenter.h"
#include "support/CleanerFixtures.h"
#include "support/EngineFixtures.h"
#include "support/EventDrain.h"
#include "support/ForkAlone.h"
#include "support/IPhoneBackupFixtures.h"
#include "support/JunkModels.h"
#include "support/OwnProcess.h"
#include "support/PlatformFixtures.h"
#include "support/Unprivileged.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int waitLimit = 30'000; // ms; only a ceiling for a hung test, never a measurement
constexpr uid_t nobody = 65534;

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, waitLimit);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Regular files below a folder, by path, with their content.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        files.insert(path, contentOf(path));
    }
    return files;
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// The place below `root` that `path` stands for when `root` itself is at `place`.
std::optional<QString> movedWith(const QString &path, const QString &root, const QString &place)
{
    if (path == root)
        return place;
    if (path.startsWith(root + QLatin1Char('/')))
        return place + path.mid(root.size());
    return std::nullopt;
}

// A fixture home ("home") with its data folder ("data": Trash and history) and the other XDG
// folders inside one temporary folder that nobody can reach when this is root. Chinese texts.
class KillHome
{
public:
    KillHome()
    {
        if (::geteuid() == 0) {
            m_nobodys = std::make_unique<NobodysTemporaryFolder>();
            if (!m_nobodys->path().empty())
                m_tmp =
                    std::make_unique<PlatformScopedEnvironment>("TMPDIR", QString::fromStdString(m_nobodys->path()));
        }
        m_fixture = std::make_unique<CleanerFixtureHome>();
        m_tmp.reset();
        home = m_fixture->home();
        trash = m_fixture->trashFolder();
        data = Paths::parent(trash);
        root = Paths::parent(data);
        history = Paths::join(data, QStringLiteral("Corvane/operations.json"));
        QDir().mkpath(trash + QStringLiteral("/files"));
        QDir().mkpath(trash + QStringLiteral("/info"));
        QDir().mkpath(root + QStringLiteral("/runtime"));
        ::chmod(QFile::encodeName(root + QStringLiteral("/runtime")).constData(), 0700);
        m_environment.push_back(std::make_unique<PlatformScopedEnvironment>("XDG_DATA_HOME", data));
        m_environment.push_back(std::make_unique<PlatformScopedEnvironment>("XDG_CACHE_HOME", home + "/.cache"));
        m_environment.push_back(std::make_unique<PlatformScopedEnvironment>("XDG_CONFIG_HOME", home + "/.config"));
        m_environment.push_back(std::make_unique<PlatformScopedEnvironment>("XDG_RUNTIME_DIR", root + "/runtime"));
        m_environment.push_back(std::make_unique<PlatformScopedEnvironment>("HOME", home));
        m_homeOverride = std::make_unique<HomeFolder::ScopedOverride>(home);
    }

    QString write(const QString &relative, const QByteArray &content)
    {
        return m_fixture->writeFile(relative, content);
    }
    JunkItem item(const QString &relative, ItemKind kind = ItemKind::file) const
    {
        return m_fixture->item(relative, QStringLiteral("cache.fixture"), 4096, kind);
    }

    // The junk models' surroundings: this home's rule table (when written), Trash and history;
    // nothing runs.
    JunkEnvironment junk()
    {
        JunkEnvironment environment;
        if (!rulesPath.isEmpty())
            environment.rulesPath = rulesPath;
        environment.runningApps = [] { return QSet<QString>(); };
        environment.volumeInfo = [] { return VolumeInfo{1 << 30, 1 << 29}; };
        environment.makeCleaner = [activity = &activity](const QString &home) {
            return CleanerEngine(home, activity->providers());
        };
        environment.historyFileURL = history;
        environment.homeTrashFolder = trash;
        return environment;
    }

    void writeRules(const QList<ScanRule> &rules)
    {
        RuleCatalog catalog;
        catalog.version = 1;
        catalog.rules = rules;
        rulesPath = Paths::join(root, QStringLiteral("Rules.json"));
        QFile file(rulesPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(catalog.encode());
    }

    // A clean of an earlier run, finished and recorded: the items are in the Trash with their
    // records.
    CleanOperation cleanedEarlier(const QList<JunkItem> &items)
    {
        const CleanerEngine engine(home, activity.providers());
        auto journal = CleanJournal::begin(history);
        EXPECT_TRUE(journal);
        if (!journal)
            return {};
        const CleanOperation operation = engine.execute(engine.makePlan(items, {}), *journal.value());
        OperationStore store(history);
        store.append(operation);
        journal.value()->discard();
        EXPECT_EQ(operation.trashedCount(), items.size());
        return operation;
    }

    QStringList journals() const
    {
        return QDir(Paths::parent(history)).entryList({QStringLiteral("*.journal")}, QDir::Files);
    }

    // Every file of the fixture at the place it belongs: the home's files where they are, a
    // trashed record's files at its original place; with their content.
    QMap<QString, QByteArray> filesByPlace() const
    {
        QMap<QString, QByteArray> files = userFiles();
        const OperationStore store(history);
        const QList<CleanOperation> operations = store.operations();
        for (const CleanOperation &operation : operations) {
            for (const CleanRecord &record : operation.records) {
                if (record.state != CleanRecord::State::trashed || !record.trashedPath)
                    continue;
                const QMap<QString, QByteArray> moved = filesBelow(*record.trashedPath);
                for (auto file = moved.cbegin(); file != moved.cend(); ++file)
                    files.insert(*movedWith(file.key(), *record.trashedPath, record.originalPath), file.value());
                if (QFileInfo(*record.trashedPath).isFile())
                    files.insert(record.originalPath, contentOf(*record.trashedPath));
            }
        }
        return files;
    }

    // Everything below the home and the Trash as it is now.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files = userFiles();
        files.insert(filesBelow(trash));
        for (const QString &name : namesIn(trash + QStringLiteral("/info")))
            files.insert(trash + QStringLiteral("/info/") + name, contentOf(trash + QStringLiteral("/info/") + name));
        return files;
    }

    // Gives the whole fixture to nobody (this being root), so that only the modes stop it.
    void giveToNobody() const
    {
        std::error_code ignored;
        const std::filesystem::path top = QFile::encodeName(root).toStdString();
        ::lchown(top.c_str(), nobody, nobody);
        for (auto entry = std::filesystem::recursive_directory_iterator(top, ignored);
             entry != std::filesystem::recursive_directory_iterator(); entry.increment(ignored))
            ::lchown(entry->path().c_str(), nobody, nobody);
    }

    // The user's files: the home, and the folders beside it that a page cleans (a data folder
    // of the user's own that the environment names).
    QMap<QString, QByteArray> userFiles() const
    {
        QMap<QString, QByteArray> files = filesBelow(home);
        for (const QString &folder : userFolders)
            files.insert(filesBelow(folder));
        return files;
    }

    QString root, home, data, trash, history, rulesPath;
    QStringList userFolders;
    CleanerFakeActivity activity;

private:
    std::unique_ptr<NobodysTemporaryFolder> m_nobodys;
    std::unique_ptr<PlatformScopedEnvironment> m_tmp;
    std::unique_ptr<CleanerFixtureHome> m_fixture;
    std::vector<std::unique_ptr<PlatformScopedEnvironment>> m_environment;
    std::unique_ptr<HomeFolder::ScopedOverride> m_homeOverride;
};

// A page built on the fixture and brought to the user's last step: `confirm` is that step
// (it starts the move), `message` what the page shows afterwards.
struct OpenPage
{
    std::shared_ptr<void> models; // everything the page is made of
    std::function<void()> confirm;
    std::function<QString()> message;
    QStringList deletedOnPurpose; // Trash entries the step deletes for good
};

template <typename T>
std::shared_ptr<T> keep(OpenPage &page, std::shared_ptr<T> object)
{
    auto previous = page.models;
    page.models = std::shared_ptr<void>(new std::pair(previous, object), [](void *pair) {
        // The later parts go first: they point at the earlier ones.
        auto *both = static_cast<std::pair<std::shared_ptr<void>, std::shared_ptr<T>> *>(pair);
        both->second.reset();
        delete both;
    });
    return object;
}

// --- The pages, one function each

OpenPage openResults(KillHome &h)
{
    h.writeRules({[] {
        ScanRule rule = EngineFixtures::rule(QStringLiteral("kill.cache"), {QStringLiteral("~/.cache/killapp/*")});
        rule.category = JunkCategory::cache;
        rule.risk = Risk::safe;
        rule.defaultEnabled = true;
        return rule;
    }()});
    h.write(QStringLiteral(".cache/killapp/a.bin"), "first cache");
    h.write(QStringLiteral(".cache/killapp/folder/inner.txt"), "second cache");
    h.write(QStringLiteral(".cache/killapp/c.bin"), "third cache");
    OpenPage page;
    auto models = keep(page, std::make_shared<JunkModels>(h.junk()));
    QSignalSpy scanned(&models->scan, &ScanController::scanFinished);
    models->scan.startScan({});
    EXPECT_TRUE(scanned.wait(waitLimit));
    drainEvents();
    EXPECT_EQ(models->scan.items().size(), 3);
    models->scan.selectSafeItems();
    page.confirm = [m = models.get()] {
        m->clean.prepareClean();
        m->clean.confirmClean();
    };
    page.message = [m = models.get()] { return m->clean.lastCleanMessage(); };
    return page;
}

OpenPage openDuplicates(KillHome &h)
{
    for (const char *name : {"keep.bin", "copy 1.bin", "copy 2.bin"})
        h.write(QStringLiteral("Projects/data/") + QLatin1String(name), QByteArray(20000, 'd'));
    OpenPage page;
    auto history = keep(page, std::make_shared<JunkModels>(h.junk()));
    DuplicateFilesModel::Environment environment;
    environment.home = h.home;
    environment.cacheEnabled = false;
    environment.providers = h.activity.providers();
    environment.runningApps = [] { return QSet<QString>(); };
    environment.search = [](const QStringList &roots, const ScanHooks &hooks) {
        return DuplicateScanner::scan(roots, 1, 1000, hooks);
    };
    auto model = keep(page, std::make_shared<DuplicateFilesModel>(environment));
    // As the shell wires it.
    model->setMoveSource([clean = &history->clean] { return clean->beginJournaledMove(); });
    model->scan({h.home + QStringLiteral("/Projects")});
    EXPECT_TRUE(waitFor([&] { return model->phase() == DuplicateFilesModel::Finished; }));
    model->selectAll();
    EXPECT_EQ(model->selectedCount(), 2);
    page.confirm = [m = model.get()] { m->cleanSelected(); };
    page.message = [m = model.get()] { return m->lastMessageText(); };
    return page;
}

OpenPage openPrivacy(KillHome &h)
{
    h.write(QStringLiteral(".config/chromium/Default/History"), "visited");
    h.write(QStringLiteral(".config/chromium/Default/Network/Cookies"), "cookies");
    h.write(QStringLiteral(".local/share/recently-used.xbel"), "recent");
    OpenPage page;
    auto history = keep(page, std::make_shared<JunkModels>(h.junk()));
    PrivacyModel::Environment environment;
    environment.home = h.home;
    environment.running = [](bool) { return QSet<QString>(); };
    auto *traces = new PrivacyModel(environment);
    auto models = keep(page, std::make_shared<PrivacyPageModels>(traces, new BrowserPreviewModel([](BrowserKind) {
                                                                     return BrowserPreview();
                                                                 })));
    auto presenter = keep(page, std::make_shared<PrivacyPagePresenter>());
    presenter->setModels(models.get());
    presenter->setCleanController(&history->clean);
    presenter->appear();
    EXPECT_TRUE(waitFor([&] { return !traces->isScanning(); }));
    drainEvents();
    for (const PrivacyGroup &group : traces->cleanableGroups())
        presenter->toggle(group.trace.id);
    EXPECT_EQ(traces->selectedItems().size(), 3);
    drainEvents();
    page.confirm = [p = presenter.get()] {
        p->requestClean();
        p->confirmClean();
    };
    page.message = [p = presenter.get()] { return p->messageText(); };
    return page;
}

OpenPage openLocateCaches(KillHome &h)
{
    h.write(QStringLiteral(".cache/tracker3/files/meta.db"), QByteArray(8192, 't'));
    // Baloo's index lies in $XDG_DATA_HOME, which is outside the home here.
    h.userFolders.append(h.data + QStringLiteral("/baloo"));
    QDir().mkpath(h.data + QStringLiteral("/baloo"));
    {
        QFile index(h.data + QStringLiteral("/baloo/index"));
        EXPECT_TRUE(index.open(QIODevice::WriteOnly) && index.write(QByteArray(8192, 'b')) == 8192);
    }
    OpenPage page;
    auto history = keep(page, std::make_shared<JunkModels>(h.junk()));
    SpotlightCleanupModel::Environment environment;
    environment.home = h.home;
    auto model = keep(page, std::make_shared<SpotlightCleanupModel>(environment));
    auto presenter = keep(page, std::make_shared<SpotlightPagePresenter>());
    presenter->setModel(model.get());
    presenter->setCleanController(&history->clean);
    model->scanCaches();
    EXPECT_TRUE(waitFor([&] { return !model->isScanning() && model->hasScannedCaches(); }));
    drainPool();
    EXPECT_EQ(model->selectedEntries().size(), 2);
    page.confirm = [p = presenter.get()] {
        p->requestClean();
        p->confirmClean();
    };
    page.message = [m = model.get()] { return m->errorMessage().value_or(m->lastMessage().value_or(QString())); };
    return page;
}

OpenPage openAITools(KillHome &h)
{
    const qint64 old = QDateTime::currentSecsSinceEpoch() - 60 * 86400;
    for (const char *name : {".cache/claude/claude-2.0.zip", "Library/Caches/com.deepseek.dsh.ShipIt/update.zip"})
        EXPECT_TRUE(cleanerSetModified(h.write(QLatin1String(name), QByteArray(9000, 'a')), old));
    OpenPage page;
    auto history = keep(page, std::make_shared<JunkModels>(h.junk()));
    AIToolsModel::Environment environment;
    environment.home = h.home;
    environment.activity = [] { return AIToolCachePolicy::Activity{{}, QList<AIToolCachePolicy::ProcessSignature>{}}; };
    environment.cleanerProviders = h.activity.providers();
    environment.claudeAppInstalled = [] { return false; };
    auto model = keep(page, std::make_shared<AIToolsModel>(environment));
    auto presenter = keep(page, std::make_shared<AIToolsPagePresenter>());
    presenter->setModel(model.get());
    presenter->setCleanController(&history->clean);
    model->startScan();
    EXPECT_TRUE(waitFor([&] { return model->phase() == AIToolsModel::Phase::finished; }));
    for (const AIToolUnit &unit : model->units())
        model->toggleSelection(unit.ruleID);
    EXPECT_EQ(model->selectedUnits().size(), 2);
    page.confirm = [p = presenter.get()] {
        p->prepareClean();
        p->confirmClean();
    };
    page.message = [m = model.get()] { return m->message().value_or(QString()); };
    return page;
}

OpenPage openMailAttachments(KillHome &h)
{
    for (const char *name : {"a/report.pdf", "b/photo.jpg", "c/files.zip"})
        h.write(QStringLiteral("Library/Mail Downloads/") + QLatin1String(name), QByteArray(6000, 'm'));
    OpenPage page;
    auto history = keep(page, std::make_shared<JunkModels>(h.junk()));
    MailAttachmentsModel::Environment environment;
    environment.sources = [folder = h.home + QStringLiteral("/Library/Mail Downloads")] {
        return QList<MailAttachments::Source>{{QStringLiteral("Apple Mail"), folder}};
    };
    environment.trashFolder = h.trash;
    auto model = keep(page, std::make_shared<MailAttachmentsModel>(environment));
    auto presenter = keep(page, std::make_shared<MailAttachmentsPagePresenter>());
    presenter->setModel(model.get());
    presenter->setCleanController(&history->clean);
    presenter->appear();
    EXPECT_TRUE(waitFor([&] { return !model->isScanning(); }));
    drainEvents();
    presenter->selectAll();
    EXPECT_EQ(model->selectedItems().size(), 3);
    drainEvents();
    page.confirm = [p = presenter.get()] {
        p->requestClean();
        p->confirmClean();
    };
    page.message = [m = model.get()] { return m->lastMessage().value_or(QString()); };
    return page;
}

OpenPage openDeviceBackups(KillHome &h)
{
    const QString root = IPhoneBackupStore::rootIn(h.home);
    EXPECT_TRUE(makeBackup(root, "00008110-001A2B3C4D5E6F70",
                           {QStringLiteral("Anna"), QStringLiteral("iPhone16,1"), QStringLiteral("17.5"), std::nullopt,
                            false, false, 8192}));
    OpenPage page;
    auto history = keep(page, std::make_shared<JunkModels>(h.junk()));
    auto model = keep(page, std::make_shared<IPhoneBackupModel>());
    auto presenter = keep(page, std::make_shared<IPhoneBackupPagePresenter>());
    presenter->setModel(model.get());
    presenter->setCleanController(&history->clean);
    presenter->appear();
    EXPECT_TRUE(waitFor([&] { return model->hasScanned() && !model->isScanning(); }));
    drainEvents();
    EXPECT_EQ(model->backups().size(), 1);
    presenter->select(QStringLiteral("00008110-001A2B3C4D5E6F70"));
    page.confirm = [p = presenter.get()] {
        p->requestTrash();
        p->confirmDelete();
    };
    page.message = [p = presenter.get()] { return p->errorMessage(); };
    return page;
}

OpenPage openUninstaller(KillHome &h)
{
    const QString file = h.write(QStringLiteral("Applications/Notes-3.1-x86_64.AppImage"), QByteArray(64 * 1024, 'e'));
    QFile::setPermissions(file,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    h.write(QStringLiteral(".local/share/applications/appimagekit-notes.desktop"),
            "[Desktop Entry]\nType=Application\nName=Notes\nExec=" + file.toUtf8() + " %U\n");
    h.write(QStringLiteral(".config/Notes/settings.json"), "{\"theme\":\"dark\"}");
    h.write(QStringLiteral(".cache/notes/blob"), QByteArray(16 * 1024, 'n'));
    OpenPage page;
    auto history = keep(page, std::make_shared<JunkModels>(h.junk()));
    UninstallerModel::Environment environment;
    const QString system = Paths::join(h.root, QStringLiteral("Applications"));
    QDir().mkpath(system);
    environment.folders = {{system}};
    environment.folders.appImages = AppImages::Folders::defaults(h.home);
    environment.folders.appImages.roots.removeAll(QStringLiteral("/Applications"));
    environment.home = h.home;
    environment.trashFolder = h.trash;
    environment.runningIdentifiers = [] { return QSet<QString>(); };
    environment.appIsRunning = [](const InstalledApp &) { return std::optional<bool>(false); };
    environment.runningExecutables = [] { return QSet<QString>(); };
    environment.namesInUse = [](const QString &) { return std::optional<QSet<QString>>(QSet<QString>()); };
    environment.flatpak = Flatpak::Environment{};
    auto *apps = new UninstallerModel(environment);
    auto models = keep(page, std::make_shared<UninstallerPageModels>(apps, new CLIPackageModel()));
    auto presenter = keep(page, std::make_shared<UninstallerPagePresenter>());
    presenter->setModels(models.get());
    presenter->setCleanController(&history->clean);
    apps->scan();
    EXPECT_TRUE(waitFor([&] { return apps->hasScanned() && !apps->isScanning(); }));
    EXPECT_EQ(apps->installedApps().size(), 1);
    if (apps->installedApps().isEmpty())
        return page;
    presenter->selectApp(apps->installedApps().first().id);
    EXPECT_TRUE(waitFor([&] { return !apps->isSearchingLeftovers(); }));
    for (const AppLeftover &leftover : apps->leftovers())
        apps->toggle(leftover.id.toString());
    EXPECT_EQ(apps->leftovers().size(), 3);
    drainEvents();
    page.confirm = [p = presenter.get()] {
        p->requestUninstall();
        p->confirmUninstall();
    };
    page.message = [apps] { return apps->lastMessageText(); };
    return page;
}

QList<JunkItem> earlierJunk(KillHome &h)
{
    h.write(QStringLiteral(".cache/old/a.bin"), "first");
    h.write(QStringLiteral(".cache/old/b.bin"), "second");
    h.write(QStringLiteral(".cache/old/c/inner.txt"), "third");
    return {h.item(QStringLiteral(".cache/old/a.bin")), h.item(QStringLiteral(".cache/old/b.bin")),
            h.item(QStringLiteral(".cache/old/c"), ItemKind::directory)};
}

OpenPage openTrashDeletion(KillHome &h)
{
    const CleanOperation earlier = h.cleanedEarlier(earlierJunk(h));
    h.write(QStringLiteral("Documents/kept.txt"), "not in the Trash");
    OpenPage page;
    TrashModel::Environment environment;
    environment.trashRoot = h.trash + QStringLiteral("/files");
    environment.historyFileURL = h.history;
    environment.privilegedDeletionAvailable = [] { return false; };
    environment.systemdRunning = [] { return false; };
    environment.authorizedDelete = [](const QList<TrashModel::TrashEntry> &, const QHash<QString, UninstallIdentity> &,
                                      CleanJournal &, const std::function<void(TrashModel::Phase)> &,
                                      TrashModel::AuthorizedDeleteDone) { return std::function<void()>([] {}); };
    auto model = keep(page, std::make_shared<TrashModel>(environment));
    model->scan();
    EXPECT_TRUE(waitFor([&] { return model->hasScanned() && !model->isScanning(); }));
    EXPECT_EQ(model->items().size(), 3);
    // The folder and one file go for good; the other file stays.
    QSet<QUuid> chosen;
    for (const TrashItem &item : model->items()) {
        if (!item.url.endsWith(QLatin1String("/b.bin"))) {
            chosen.insert(item.id);
            page.deletedOnPurpose.append(item.url);
        }
    }
    model->setSelection(chosen);
    page.confirm = [m = model.get()] {
        m->requestDeleteSelection();
        m->confirmPendingAction();
    };
    page.message = [m = model.get()] { return m->lastMessageText(); };
    return page;
}

OpenPage openRestore(KillHome &h)
{
    const CleanOperation earlier = h.cleanedEarlier(earlierJunk(h));
    OpenPage page;
    auto models = keep(page, std::make_shared<JunkModels>(h.junk()));
    EXPECT_EQ(models->history.operations().size(), 1);
    page.confirm = [m = models.get(), id = earlier.id] { m->clean.restoreOperation(id); };
    page.message = [m = models.get()] { return m->clean.restoreProblem(); };
    return page;
}

struct PageRow
{
    const char *name;
    OpenPage (*open)(KillHome &);
    // The page keeps no history today, so there is nothing for it to refuse without one.
    bool keepsNoHistory = false;
    // How it refuses without a history: nothing moved, or (a deletion) nothing deleted.
    const char *refusal = "清理历史无法写入，未移动任何文件：%@";
};

const PageRow pageRows[] = {
    {"results", openResults},
    {"duplicates", openDuplicates},
    {"privacy", openPrivacy},
    {"locateCaches", openLocateCaches},
    {"aiTools", openAITools},
    {"mailAttachments", openMailAttachments},
    {"deviceBackups", openDeviceBackups},
    {"uninstaller", openUninstaller},
    {"trashDeletion", openTrashDeletion, false, "清理历史无法写入，未删除任何文件：%@"},
    {"restore", openRestore},
};

void PrintTo(const PageRow &row, std::ostream *out)
{
    *out << row.name;
}

// The files of a listing, one line each: path, size and a digest of the content.
std::vector<std::string> described(const QMap<QString, QByteArray> &files)
{
    std::vector<std::string> lines;
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        lines.push_back(QStringLiteral("%1 (%2 bytes, %3)")
                            .arg(file.key())
                            .arg(file.value().size())
                            .arg(QString::fromLatin1(
                                QCryptographicHash::hash(file.value(), QCryptographicHash::Sha256).toHex().left(12)))
                            .toStdString());
    return lines;
}

// Runs `act` in a child process that is killed the moment the Trash's files folder changes.
// The child's main thread waits for the work on the pool without taking any result, so the
// history is never written before the kill. True once the child died by SIGKILL.
bool actKilledAtTheTrash(const QString &trashFiles, const std::function<void()> &act)
{
    // Forked while no other thread runs: the child has none of them, nor any lock they held.
    const pid_t child = forkAlone();
    if (child < 0) {
        ADD_FAILURE() << "no fork: " << std::strerror(errno);
        return false;
    }
    if (child == 0) {
        const int watch = ::inotify_init1(IN_CLOEXEC);
        int ended[2];
        if (watch < 0
            || ::inotify_add_watch(watch, QFile::encodeName(trashFiles).constData(),
                                   IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE)
                   < 0
            || ::pipe(ended) != 0)
            ::_exit(3);
        std::thread killer([watch, ended = ended[0]] {
            pollfd fds[2] = {{watch, POLLIN, 0}, {ended, POLLIN, 0}};
            while (::poll(fds, 2, -1) < 0) {
            }
            // The change, if any, came before the work ended.
            if (fds[0].revents & POLLIN)
                ::kill(::getpid(), SIGKILL);
            ::_exit(4); // nothing in the Trash changed
        });
        act();
        QThreadPool::globalInstance()->waitForDone();
        if (::write(ended[1], "x", 1) != 1)
            ::_exit(6);
        killer.join();
        ::_exit(5);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child ended by itself: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class PageKillTable : public ::testing::TestWithParam<PageRow>
{ };

// Killed after its move and before its history, the page's work is found at the next start:
// every file of the fixture is at its place or in the Trash with a record that names that
// place, nothing lies in the Trash without one, and restoring from the history brings every
// file back with its content.
TEST_P(PageKillTable, AKillBetweenTheMoveAndTheHistoryLosesNothing)
{
    RUN_IN_A_PROCESS_OF_ITS_OWN();
    const PageRow &row = GetParam();
    KillHome h;
    QMap<QString, QByteArray> files;
    QStringList deletedOnPurpose;
    {
        OpenPage page = row.open(h);
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(page.confirm);
        files = h.filesByPlace();
        deletedOnPurpose = page.deletedOnPurpose;
        ASSERT_TRUE(actKilledAtTheTrash(h.trash + QStringLiteral("/files"), page.confirm));
        drainPool();
    }

    // The next start: the history model lands what the journals hold before anything else.
    JunkModels next(h.junk());
    ASSERT_TRUE(waitFor([&] { return !next.history.isRecovering(); }));
    QSignalSpy refreshed(&next.history, &HistoryModel::historyRefreshed);
    next.history.refreshHistory(); // as the history page does when it shows
    ASSERT_TRUE(refreshed.wait(waitLimit));
    EXPECT_TRUE(h.journals().isEmpty()) << h.journals().join(QLatin1Char(' ')).toStdString();

    QList<CleanRecord> records;
    for (const CleanOperation &operation : next.history.operations())
        records += operation.records;
    // The record of the item that held the place (one with a place in the Trash first).
    const auto recordOf = [&](const QString &place) -> std::optional<CleanRecord> {
        std::optional<CleanRecord> found;
        for (const CleanRecord &record : records) {
            if (movedWith(place, record.originalPath, record.originalPath) && (!found || record.trashedPath))
                found = record;
        }
        return found;
    };
    int moved = 0;
    QStringList gone; // deleted for good, as asked
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const QString &place = file.key();
        SCOPED_TRACE(place.toStdString());
        const std::optional<CleanRecord> record = recordOf(place);
        if (QFileInfo::exists(place)) {
            EXPECT_EQ(contentOf(place), file.value());
            // Back from the Trash: the history says so.
            if (record && record->trashedPath) {
                EXPECT_EQ(record->state, CleanRecord::State::restored);
            }
            continue;
        }
        ASSERT_TRUE(record) << "moved without a record in the history";
        ASSERT_TRUE(record->trashedPath);
        if (deletedOnPurpose.contains(*record->trashedPath) && !QFileInfo::exists(*record->trashedPath)) {
            EXPECT_EQ(record->state, CleanRecord::State::unavailable);
            gone.append(place);
            continue;
        }
        EXPECT_EQ(record->state, CleanRecord::State::trashed);
        EXPECT_EQ(contentOf(*movedWith(place, record->originalPath, *record->trashedPath)), file.value());
        ++moved;
    }
    for (const QString &name : namesIn(h.trash + QStringLiteral("/files"))) {
        const QString entry = h.trash + QStringLiteral("/files/") + name;
        EXPECT_TRUE(std::any_of(records.cbegin(), records.cend(),
                                [&](const CleanRecord &record) {
                                    return record.state == CleanRecord::State::trashed && record.trashedPath == entry;
                                }))
            << "in the Trash without a record: " << name.toStdString();
    }
    EXPECT_TRUE(moved > 0 || !gone.isEmpty() || row.open == openRestore) << "the kill came before any move";

    // Everything comes back from the history.
    if (std::any_of(next.history.operations().cbegin(), next.history.operations().cend(),
                    [](const CleanOperation &operation) { return operation.hasTrashedRecords(); })) {
        QSignalSpy restored(&next.clean, &CleanController::restoreFinished);
        next.clean.restoreAll();
        ASSERT_TRUE(restored.wait(waitLimit));
    }
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        if (!gone.contains(file.key())) {
            EXPECT_EQ(contentOf(file.key()), file.value()) << file.key().toStdString();
        }
    }
    EXPECT_TRUE(namesIn(h.trash + QStringLiteral("/files")).isEmpty());
    // A deletion cut off between the entry and its info file is completed at the start.
    for (const QString &name : namesIn(h.trash + QStringLiteral("/info")))
        ADD_FAILURE() << "info file without its item: " << name.toStdString();
}

// With the history's folder read-only, and for root as nobody (who then owns the fixture,
// so that only that folder's mode stands in the way), the page refuses before anything moves
// and says that the history cannot be written.
TEST_P(PageKillTable, AnUnwritableHistoryRefusesBeforeAnythingMoves)
{
    RUN_IN_A_PROCESS_OF_ITS_OWN();
    const PageRow &row = GetParam();
    if (row.keepsNoHistory)
        GTEST_SKIP() << row.name << " keeps no history today";
    KillHome h;
    OpenPage page = row.open(h);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(page.confirm);
    const QString folder = Paths::parent(h.history);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QMap<QString, QByteArray> before = h.snapshot();
    const QStringList historyBefore = namesIn(folder);
    if (::geteuid() == 0)
        h.giveToNobody();
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    drainPool();
    const std::optional<QByteArray> shown = runAsNobody([&] {
        page.confirm();
        QThreadPool::globalInstance()->waitForDone();
        drainEvents(); // the page shows what its next update publishes
        return page.message().toUtf8();
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ASSERT_TRUE(shown) << "the child could not run as nobody";
    EXPECT_TRUE(QString::fromUtf8(*shown).startsWith(localizedText(QString::fromUtf8(row.refusal)).chopped(2)))
        << shown->toStdString();
    EXPECT_EQ(described(h.snapshot()), described(before));
    EXPECT_EQ(namesIn(folder), historyBefore);
}

INSTANTIATE_TEST_SUITE_P(EveryPageThatMovesFiles, PageKillTable, ::testing::ValuesIn(pageRows),
                         [](const ::testing::TestParamInfo<PageRow> &info) { return std::string(info.param.name); });

} // namespace
