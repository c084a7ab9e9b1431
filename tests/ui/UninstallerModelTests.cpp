#include "Foundation/Localization.h"
#include "Platform/MountPoints.h"
#include "Platform/Paths.h"
#include "Services/CleanFileManager.h"
#include "Services/CleanerEngine.h"
#include "Services/ErrorText.h"
#include "Services/OperationStore.h"
#include "ViewModels/UninstallerModel.h"
#include "ViewModels/UninstallerPagePresenter.h"

#include "ViewModels/UninstallerDetailPresenter.h"

#include "support/EventDrain.h"
#include "support/CleanerFixtures.h"
#include "support/FlatpakFixtures.h"
#include "support/JunkModels.h"
#include "support/MoveRig.h"
#include "support/PolicyFixtures.h"
#include "support/ProcessFixtures.h"
#include "support/SablewickRig.h"
#include "support/StagesFixtures.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps the event loop running while it polls, so queued answers from background work can arrive.
// It gives up after 20 seconds and returns false, which is why callers wrap it in ASSERT_TRUE:
// going on after a timeout would read a half-finished state.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 20000);
}

// The presenters publish the models' changes in the next turn of the event loop.
void nextTurn()
{
    QCoreApplication::processEvents();
}

// Builds the smallest bundle the scan lists. The bundle's name comes from its folder, so
// ".../Tool.app" gets the CFBundleName "Tool", and the 64 KiB executable gives it a size above
// zero, which scanAndSelect() waits for. Returns false when the plist cannot be opened or the
// executable cannot be written.
bool writeBundle(const QString &path, const QByteArray &identifier)
{
    QDir().mkpath(path + "/Contents/MacOS");
    QFile plist(path + "/Contents/Info.plist");
    if (!plist.open(QIODevice::WriteOnly))
        return false;
    plist.write("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" + identifier
                + "</string><key>CFBundleName</key><string>" + QFileInfo(path).completeBaseName().toUtf8()
                + "</string></dict></plist>");
    plist.close();
    return stagesWriteFile(path + "/Contents/MacOS/tool", 64 * 1024);
}

// A fixture /Applications and home (with its Trash), and a model over them.
struct UninstallerRig
{
    explicit UninstallerRig(QString applications = {}, QString homeFolder = {})
    {
        EXPECT_TRUE(dir.isValid());
        system = applications.isEmpty() ? dir.filePath("Applications") : applications;
        home = homeFolder.isEmpty() ? dir.filePath("home") : homeFolder;
        QDir().mkpath(system);
        QDir().mkpath(home + "/Library");
        environment.folders = {{system}};
        environment.home = home;
        environment.trashFolder = home + "/.local/share/Trash";
        environment.runningIdentifiers = [] { return QSet<QString>(); };
        environment.runningFlatpaks = [] { return std::optional(QList<Flatpak::Instance>()); };
        // Reads the member at each call, so a test can change `running` after the model exists.
        // The captured pointer also means that the rig must stay where it was built.
        environment.appIsRunning = [this](const InstalledApp &) { return running; };
        environment.runningExecutables = [] { return QSet<QString>(); };
        environment.namesInUse = [](const QString &) { return QSet<QString>(); };
        environment.flatpak = Flatpak::Environment{}; // none unless a test brings its fake
    }

    // The fake helper (FlatpakFixtures.h), answering `list` with `list` and `running` with `running`.
    void fakeFlatpak(const std::string &list, const std::string &running = FlatpakAnswers::runningNone,
                     const std::string &uninstall = FakeFlatpakHelper::answer(FlatpakAnswers::removed, 0))
    {
        // The rig keeps the helper alive, since the environment copied from it is what the model
        // uses to run it. Call this before make(). The two-second limit on listing keeps a stuck
        // helper from holding up a test for long.
        helper = std::make_unique<FakeFlatpakHelper>(list, running, uninstall);
        helper->environment.listTimeoutSeconds = 2;
        environment.flatpak = helper->environment;
    }
    // One line for each call the helper received, such as "list|"; empty when the rig has no
    // helper.
    std::string flatpakLog() const { return helper ? helper->log() : std::string(); }

    // Hands the environment to a new model and attaches a tester that checks the app list's model
    // rules at every later change, so each test that uses make() also covers the list's signals.
    UninstallerModel &make()
    {
        model = std::make_unique<UninstallerModel>(environment);
        tester = std::make_unique<QAbstractItemModelTester>(model->appList());
        return *model;
    }

    // Needs make() first, and takes a bundle's folder name such as "Tool.app", not a full path. It
    // is void because it uses fatal assertions, which end only this method; callers wrap it in
    // ASSERT_NO_FATAL_FAILURE so that the test itself stops as well.
    void scanAndSelect(const QString &name)
    {
        model->scan();
        ASSERT_TRUE(waitFor([&] { return model->hasScanned() && !model->isScanning(); }));
        model->select(system + "/" + name);
        ASSERT_TRUE(model->selected());
        // Waits for both answers, the leftovers and the measured size. Tests that read the
        // selected app's bytes right after this call depend on the second one.
        ASSERT_TRUE(waitFor([&] { return !model->isSearchingLeftovers() && model->selected()->bytes > 0; }));
    }

    // Writes a file below the fixture's Library and returns its full path. The file is not always
    // what the model offers: for "Caches/org.tool/blob" the offered leftover is the folder
    // "Caches/org.tool".
    QString leftover(const QString &relative, qint64 size = 8192) const
    {
        EXPECT_TRUE(stagesWriteFile(home + "/Library/" + relative, size));
        return home + "/Library/" + relative;
    }

    // Returns false when the model refuses to start or when no end is signalled in time. True says
    // only that the uninstall ended, not that it succeeded: a move refused for lack of permission
    // also gives true, so tests check the message and the records afterwards.
    bool finishUninstall(bool authorized)
    {
        // Connected before the call, so that an end signalled while uninstall() is still running
        // is counted too.
        QSignalSpy finished(model.get(), &UninstallerModel::uninstallFinished);
        if (!model->uninstall(authorized, moves.begin()))
            return false;
        return waitFor([&] { return finished.count() > 0; });
    }

    MoveRig moves; // goes last
    QTemporaryDir dir;
    ScratchFolder tools;
    std::unique_ptr<FakeFlatpakHelper> helper;
    QString system;
    QString home;
    // Three answers: running, not running, and no value for an app whose state cannot be told.
    std::optional<bool> running = false;
    UninstallerModel::Environment environment;
    std::unique_ptr<UninstallerModel> model;
    // Members are destroyed in reverse order, so the tester goes before the model it watches, and
    // the model before the environment, the helper and the folders. Keep that order when adding
    // members.
    std::unique_ptr<QAbstractItemModelTester> tester;
    // One operation for each uninstall that reached the history, oldest first: after a refused
    // move and a retry, index 0 is the refusal and index 1 the retry.
    QList<CleanOperation> recorded() const { return moves.inOrder(); }
    // The tests compare texts with Chinese literals, so the language is fixed for the rig's
    // lifetime instead of following the machine's. The bundle has to be declared before the
    // override that is built from it.
    const LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride language{chinese};
};

// Keeps the model's order, so a comparison with an expected list checks the order of the leftovers
// as well as their paths.
QStringList leftoverPaths(const UninstallerModel &model)
{
    QStringList out;
    for (const AppLeftover &l : model.leftovers())
        out.append(l.path);
    return out;
}

// Three leftovers are found and only the first and third are ticked, so one run shows both sides:
// ticked ones move with the app, and the preferences file in between stays. The second bundle
// proves that only the chosen app leaves the list.
TEST(UninstallerModel, UninstallsTheAppWithTheTickedLeftoversAndTheHistoryPutsThemBack)
{
    UninstallerRig rig;
    ASSERT_TRUE(writeBundle(rig.system + "/Tool.app", "org.tool"));
    ASSERT_TRUE(writeBundle(rig.system + "/Other.app", "org.other"));
    const QString cache = rig.leftover("Caches/org.tool/blob", 1024 * 1024);
    const QString prefs = rig.leftover("Preferences/org.tool.plist");
    const QString logs = rig.leftover("Logs/org.tool/log");
    UninstallerModel &model = rig.make();
    ASSERT_NO_FATAL_FAILURE(rig.scanAndSelect("Tool.app"));
    ASSERT_EQ(model.installedApps().size(), 2);
    EXPECT_EQ(leftoverPaths(model),
              (QStringList{rig.home + "/Library/Caches/org.tool", rig.home + "/Library/Preferences/org.tool.plist",
                           rig.home + "/Library/Logs/org.tool"}));
    // Index 1 is Tool, listed after Other. The size is measured for the selection, and the row in
    // the list has to receive the same number.
    EXPECT_EQ(model.installedApps()[1].bytes, model.selected()->bytes) << "the list learns the measured size";

    model.toggle(model.leftovers()[0].id.toString());
    model.toggle(model.leftovers()[2].id.toString());
    // An id that belongs to no leftover changes nothing: the count below is still 2.
    model.toggle(QUuid::createUuid().toString());
    EXPECT_EQ(model.selectedLeftoverCount(), 2);
    // Both sizes are read now because the selection and the leftovers are empty once the uninstall
    // succeeds.
    const qint64 appBytes = model.selected()->bytes;
    const qint64 leftoverBytes = model.selectedLeftoverBytes();

    ASSERT_TRUE(rig.finishUninstall(false));
    ASSERT_EQ(rig.recorded().size(), 1);
    const CleanOperation operation = rig.recorded()[0];
    // The app's record comes first, followed by the ticked leftovers in the order of the list: 1 +
    // 2 = 3 records.
    ASSERT_EQ(operation.records.size(), 3);
    EXPECT_EQ(operation.records[0].originalPath, rig.system + "/Tool.app");
    EXPECT_EQ(operation.records[0].category, JunkCategory::application);
    EXPECT_EQ(operation.records[1].originalPath, rig.home + "/Library/Caches/org.tool");
    EXPECT_EQ(operation.records[2].originalPath, rig.home + "/Library/Logs/org.tool");
    EXPECT_EQ(operation.trashedCount(), 3);
    EXPECT_EQ(operation.bytes, appBytes + leftoverBytes);
    EXPECT_FALSE(QFile::exists(rig.system + "/Tool.app"));
    EXPECT_FALSE(QFile::exists(cache));
    EXPECT_TRUE(QFile::exists(prefs)) << "not ticked";
    // Only the beginning is compared, since a size follows the separator.
    EXPECT_TRUE(model.lastMessageText().startsWith("已移入废纸篓 3 项 · "));
    EXPECT_FALSE(model.lastMessageIsError());
    EXPECT_FALSE(model.selected());
    EXPECT_TRUE(model.leftovers().isEmpty());
    ASSERT_EQ(model.installedApps().size(), 1);
    EXPECT_FALSE(model.isWorking());

    // The history page's restore puts everything back where it was.
    const CleanerEngine history(rig.home, {}, std::make_shared<CleanFileManager>(Trash(rig.environment.trashFolder)));
    // With no value as the second argument all three records are restored. The engine is built
    // separately from the model, over the same home and Trash folder, so it has nothing but the
    // operation's records to go by.
    const CleanOperation restored = history.restore(operation, std::nullopt, ScratchJournal());
    EXPECT_EQ(restored.restoredCount(), 3);
    EXPECT_TRUE(QFile::exists(rig.system + "/Tool.app/Contents/Info.plist"));
    EXPECT_TRUE(QFile::exists(cache));
    EXPECT_TRUE(QFile::exists(logs));
}

// Two selections follow each other with no turn of the event loop between them, so the search for
// A is still open when B is chosen. Whatever A's search brings back later must not replace or join
// the leftovers of B.
TEST(UninstallerModel, ALateLeftoverAnswerForAnAppNoLongerChosenIsDropped)
{
    UninstallerRig rig;
    ASSERT_TRUE(writeBundle(rig.system + "/A.app", "org.a"));
    ASSERT_TRUE(writeBundle(rig.system + "/B.app", "org.b"));
    // Two hundred files give A's search more work than B's single file, which makes it likely that
    // A's answer is the later one.
    for (int i = 0; i < 200; ++i)
        rig.leftover(QString("Caches/org.a/%1").arg(i));
    rig.leftover("Caches/org.b/x");
    UninstallerModel &model = rig.make();
    model.scan();
    ASSERT_TRUE(waitFor([&] { return model.hasScanned(); }));

    model.select(rig.system + "/A.app");
    model.select(rig.system + "/B.app");
    ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
    drainPool(); // A's search ends and its answer comes back
    EXPECT_EQ(leftoverPaths(model), (QStringList{rig.home + "/Library/Caches/org.b"}));
    EXPECT_EQ(model.selected()->bundleID, "org.b");
}

// Each refusal comes from uninstall() itself, as a false return with a message. Nothing is
// started, so there is no end to wait for and nothing in the history.
TEST(UninstallerModel, RefusesARunningOrChangedAppBeforeAnythingMoves)
{
    UninstallerRig rig;
    ASSERT_TRUE(writeBundle(rig.system + "/Tool.app", "org.tool"));
    UninstallerModel &model = rig.make();
    ASSERT_NO_FATAL_FAILURE(rig.scanAndSelect("Tool.app"));

    struct Case
    {
        std::optional<bool> running;
        QString message;
    };
    // An unknown state is refused with the same text as a running app: the uninstall goes ahead
    // only for an app known not to run.
    for (const Case &c : {Case{true, "请先退出该应用"}, Case{std::nullopt, "请先退出该应用"}}) {
        rig.running = c.running;
        EXPECT_FALSE(model.uninstall(false, rig.moves.begin()));
        EXPECT_EQ(model.lastMessageText(), c.message);
        EXPECT_TRUE(model.lastMessageIsError());
    }
    rig.running = false;
    EXPECT_FALSE(model.uninstall(true, rig.moves.begin())) << "authorized only after a permission refusal";

    // Swapped for another bundle after it was chosen.
    ASSERT_TRUE(QDir().rename(rig.system + "/Tool.app", rig.system + "/Old.app"));
    // The new bundle has the same path, name and identifier as the chosen one, so none of these
    // can reveal the swap; it takes the identity of the folder on disk. The old bundle is renamed,
    // not deleted, so its inode number stays in use and the new folder cannot receive it.
    ASSERT_TRUE(writeBundle(rig.system + "/Tool.app", "org.tool"));
    EXPECT_FALSE(model.uninstall(false, rig.moves.begin()));
    EXPECT_EQ(model.lastMessageText(), "「Tool」在选择之后已改变，未卸载。请重新扫描后再试。");
    EXPECT_TRUE(rig.recorded().isEmpty());
    EXPECT_FALSE(model.isWorking());
    EXPECT_TRUE(QFile::exists(rig.system + "/Tool.app"));
}

TEST(UninstallerModel, APermissionRefusalLeadsToTheDaemonThenTheLeftoversFollow)
{
    // Declared before the rig, which takes its folders from it, so the daemon is also destroyed
    // after the model that talks to it.
    SablewickRig daemon;
    UninstallerRig rig(QString::fromStdString(daemon.applications), QString::fromStdString(daemon.home));
    ASSERT_TRUE(writeBundle(rig.system + "/Tool.app", "com.example.tool"));
    const QString cache = rig.leftover("Caches/com.example.tool/blob");
    // The daemon names the folder that receives the files; the model's environment wants the Trash
    // folder one level above it.
    rig.environment.trashFolder = QFileInfo(QString::fromStdString(daemon.trash())).path();
    rig.environment.authorization = daemon.environment;
    const UninstallerModel::PlainMove asUser = [trash = rig.environment.trashFolder](const QString &path,
                                                                                     const FileStat::Identity &id,
                                                                                     const TrashMoveGuard &hooks) {
        return AppUninstall::moveToTrash(path, id, Trash(trash), hooks);
    };
    // Only the bundle is refused. A leftover would move normally here, so the cache file that is
    // still present after the first round shows that leftovers are not even tried while the app is
    // in place.
    rig.environment.plainMove = [&](const QString &path, const FileStat::Identity &id,
                                    const TrashMoveGuard &hooks) -> UninstallerModel::MoveResult {
        if (path.endsWith(".app"))
            return Unexpected{PlatformError::fromErrno(EACCES, PlatformError::FileOperation::move, path)};
        return asUser(path, id, hooks);
    };
    UninstallerModel &model = rig.make();
    ASSERT_NO_FATAL_FAILURE(rig.scanAndSelect("Tool.app"));
    model.toggle(model.leftovers()[0].id.toString());

    // The uninstall starts and ends, hence true, although the move itself was refused.
    ASSERT_TRUE(rig.finishUninstall(false));
    EXPECT_TRUE(model.requiresSystemTrashRetry());
    EXPECT_TRUE(model.lastMessageText().endsWith(permissionHintText()));
    ASSERT_EQ(rig.recorded().size(), 1);
    ASSERT_EQ(rig.recorded()[0].records.size(), 1);
    EXPECT_EQ(rig.recorded()[0].records[0].state, CleanRecord::State::failed);
    EXPECT_TRUE(QFile::exists(cache)) << "leftovers wait for the app";
    EXPECT_EQ(model.selectedLeftoverCount(), 1) << "the ticks stay for another try";

    // Collected from the signal, because the phases pass while finishUninstall() waits and could
    // not be seen by looking at the model afterwards.
    std::vector<UninstallerModel::Phase> phases;
    QObject::connect(&model, &UninstallerModel::authorizationPhaseChanged, &model,
                     [&] { phases.push_back(model.authorizationPhase()); });
    // Accepted now because the refusal above set requiresSystemTrashRetry(). The ticks were kept,
    // so the cache goes along without being chosen again.
    ASSERT_TRUE(rig.finishUninstall(true));
    ASSERT_EQ(rig.recorded().size(), 2) << model.lastMessageText().toStdString();
    const CleanOperation operation = rig.recorded()[1];
    // One record for the app the daemon moved and one for the cache moved as the user.
    ASSERT_EQ(operation.trashedCount(), 2) << model.lastMessageText().toStdString();
    EXPECT_FALSE(QFile::exists(rig.system + "/Tool.app"));
    EXPECT_FALSE(QFile::exists(cache));
    ASSERT_TRUE(operation.records[0].trashedPath);
    EXPECT_TRUE(QFileInfo(*operation.records[0].trashedPath).isDir());
    EXPECT_FALSE(model.requiresSystemTrashRetry());
    EXPECT_EQ(model.authorizationPhase(), UninstallerModel::Phase::idle);
    EXPECT_FALSE(phases.empty());
    EXPECT_EQ(phases.back(), UninstallerModel::Phase::idle);
}

// A bundle that the user may not move, with a model whose next uninstall goes through the
// stand-in daemon.
struct DaemonUninstall
{
    // The environment has to be complete before make(), which comes last. The bundle can be
    // written here because the member initializers, with the folders they name, have already run.
    DaemonUninstall()
    {
        EXPECT_TRUE(writeBundle(bundle, "com.example.tool"));
        rig.environment.trashFolder = QFileInfo(QString::fromStdString(daemon.trash())).path();
        rig.environment.authorization = daemon.environment;
        // Refuses every path with EACCES, so a plain move never succeeds in these tests, and an
        // item that did move was moved by the daemon.
        rig.environment.plainMove = [](const QString &path, const FileStat::Identity &,
                                       const TrashMoveGuard &) -> UninstallerModel::MoveResult {
            return Unexpected{PlatformError::fromErrno(EACCES, PlatformError::FileOperation::move, path)};
        };
        rig.make();
    }
    // Refused as the user, so that the next uninstall asks the daemon.
    void refuseAsUser()
    {
        // Leaves one failed operation in the history, so the daemon's own operation is at index 1
        // in the tests that follow. Being void with fatal assertions, it is called through
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_NO_FATAL_FAILURE(rig.scanAndSelect("Tool.app"));
        ASSERT_TRUE(rig.finishUninstall(false));
        ASSERT_TRUE(rig.model->requiresSystemTrashRetry());
    }
    // Takes the move from the caller, who needs the path of its journal before the uninstall
    // begins. Call refuseAsUser() first: without a permission refusal the model turns an
    // authorized uninstall down.
    bool uninstallThroughDaemon(const JournaledMove &move)
    {
        QSignalSpy finished(rig.model.get(), &UninstallerModel::uninstallFinished);
        return rig.model->uninstall(true, move) && waitFor([&] { return finished.count() > 0; });
    }

    // The order matters: the rig reads its folders from the daemon, and the bundle's path is made
    // from the rig's.
    SablewickRig daemon;
    UninstallerRig rig{QString::fromStdString(daemon.applications), QString::fromStdString(daemon.home)};
    const QString bundle = rig.system + "/Tool.app";
};

// Records the size of each journal at each of its syncs (the durable prefix), and fails them
// while `fail` is set.
class JournalSyncs
{
public:
    // Replaces the sync function that the journals share and keeps the old one for the destructor.
    // The hook does no real sync; it notes the file's length at that moment and reports success or
    // EIO. It captures this object, which is why copying is ruled out below.
    JournalSyncs()
    {
        m_previous = CleanJournal::replaceSync([this](int fd, bool folder) {
            struct stat info
            { };
            // The map is also read by synced(), which may be called on another thread than the one
            // that syncs.
            const std::lock_guard lock(m_mutex);
            // Folder syncs are passed over, as a folder's size says nothing about the journal. The
            // hook gets a descriptor and no path, so device and inode serve as the key.
            if (!folder && ::fstat(fd, &info) == 0)
                m_synced[{info.st_dev, info.st_ino}] = info.st_size;
            return fail ? EIO : 0;
        });
    }
    // Puts the earlier function back, so that the next test does not call into an object that is
    // gone. Destroy this only when no journal can still sync.
    ~JournalSyncs() { CleanJournal::replaceSync(std::move(m_previous)); }
    JournalSyncs(const JournalSyncs &) = delete;
    JournalSyncs &operator=(const JournalSyncs &) = delete;

    // How much of the file at `path` is on the disk.
    qint64 synced(const QString &path) const
    {
        struct stat info
        { };
        const std::lock_guard lock(m_mutex);
        // Gives -1 when there is no file at the path, which keeps a missing journal apart from one
        // that was never synced.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return -1;
        // A file that exists but was never synced counts as 0 bytes. Otherwise this is the length
        // at the last sync: if 200 bytes were synced and 100 more written since, the answer is
        // 200, and comparing it with the full content shows the gap.
        const auto found = m_synced.find({info.st_dev, info.st_ino});
        return found == m_synced.end() ? 0 : found->second;
    }

    // Atomic because the test switches it while a sync may be running on another thread. It takes
    // effect at the next sync.
    std::atomic<bool> fail = false;

private:
    // Mutable so that the const reader can lock it.
    mutable std::mutex m_mutex;
    std::map<std::pair<dev_t, ino_t>, qint64> m_synced;
    CleanJournal::Sync m_previous;
};

// Reads a journal's content as one JSON object per line. The newline at the end leaves an empty
// last piece, which is skipped: "a\nb\n" gives two lines. A line that is not an object becomes an
// empty one, so later lookups in it fail the comparison instead of going unnoticed.
QList<QJsonObject> journalLines(const QByteArray &content)
{
    QList<QJsonObject> lines;
    for (const QByteArray &line : content.split('\n')) {
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

// The bundle's record and its place in the Trash are on the disk when the daemon gets the
// request. Cut off there (the journal as it was then, at the next start): a bundle the daemon
// moved lands in the history as trashed and goes back; one it did not move leaves nothing.
TEST(UninstallerModel, ThePrivilegedMoveIsWrittenAheadAndACutOffOneIsSettledAtTheNextStart)
{
    // Both rounds run the same code up to the request and differ only in whether the daemon moves
    // the bundle. The journal copied at that moment should look alike in both; settling it has to
    // find out from the disk what happened.
    for (const bool daemonMoves : {true, false}) {
        SCOPED_TRACE(daemonMoves ? "moved" : "not moved");
        DaemonUninstall test;
        ASSERT_NO_FATAL_FAILURE(test.refuseAsUser());
        JournalSyncs syncs;
        // Plays the program's data folder at the next start: an empty history with the copied
        // journal beside it. The running uninstall goes on with its own files, so the copy stays
        // as it was at the cut.
        QTemporaryDir nextStart;
        const QString history = nextStart.filePath("operations.json");
        const JournaledMove move = test.rig.moves.begin();
        const QString journal = move.journal().path();
        QByteArray atRequest;
        // A value no snapshot of an existing file can have. If the filter never ran, the
        // comparison with the content's size, then 0, fails.
        qint64 syncedAtRequest = -1;
        test.daemon.standIn.setDryRun(!daemonMoves);
        // Called with the daemon's reply before the model receives it, so the journal holds only
        // what was written ahead of the request. The snapshot and its synced length are taken
        // together, and the reply is passed on unchanged.
        test.daemon.standIn.setMoveReplyFilter([&](const UninstallReply &reply) {
            QFile file(journal);
            if (file.open(QIODevice::ReadOnly))
                atRequest = file.readAll();
            syncedAtRequest = syncs.synced(journal);
            // Keeps the file's name, because the journal is looked for beside the history file
            // when it is settled.
            QFile::copy(journal, nextStart.filePath(QFileInfo(journal).fileName()));
            return reply;
        });
        ASSERT_TRUE(test.uninstallThroughDaemon(move));
        // The first operation is the refusal made in refuseAsUser(), the second is this move.
        ASSERT_EQ(test.rig.recorded().size(), 2) << test.rig.model->lastMessageText().toStdString();
        ASSERT_TRUE(test.rig.recorded()[1].records[0].trashedPath);
        const QString trashed = *test.rig.recorded()[1].records[0].trashedPath;

        // Everything written by the time of the request is durable.
        EXPECT_EQ(syncedAtRequest, atRequest.size());
        const QList<QJsonObject> lines = journalLines(atRequest);
        // The journal's opening line, then the intent with the bundle's record, then the place
        // reserved in the Trash. The second and third are checked field by field.
        ASSERT_EQ(lines.size(), 3) << atRequest.constData();
        EXPECT_EQ(lines[1]["kind"].toString(), "intent");
        EXPECT_EQ(lines[1]["record"]["originalPath"].toString(), test.bundle);
        EXPECT_EQ(lines[2]["kind"].toString(), "reserved");
        // The reservation refers to its record by id, which is how the two lines are joined when
        // the journal is settled.
        EXPECT_EQ(lines[2]["record"], lines[1]["record"]["id"]);
        EXPECT_EQ(lines[2]["trashFolder"].toString(), test.rig.environment.trashFolder);
        // The name written ahead is the one the bundle really gets, so a start after a cut can
        // find it in the Trash.
        EXPECT_EQ(lines[2]["name"].toString(), Paths::lastComponent(trashed));

        OperationStore store(history);
        EXPECT_TRUE(CleanJournal::landInHistory(store, test.rig.environment.trashFolder).isEmpty());
        // A settled journal is removed in both rounds, so the following start has nothing to
        // settle again.
        EXPECT_TRUE(QDir(nextStart.path()).entryList({"*.journal"}, QDir::Files).isEmpty());
        // The bundle is still at its place and nothing lies under the reserved name, so the intent
        // alone must not produce a history entry.
        if (!daemonMoves) {
            EXPECT_TRUE(store.operations().isEmpty());
            EXPECT_TRUE(QFileInfo::exists(test.bundle));
            continue;
        }
        ASSERT_EQ(store.operations().size(), 1);
        const CleanOperation landed = store.operations().first();
        ASSERT_EQ(landed.records.size(), 1);
        EXPECT_EQ(landed.records[0].state, CleanRecord::State::trashed);
        EXPECT_EQ(landed.records[0].originalPath, test.bundle);
        // The history entry is rebuilt from the journal alone and still names the same place in
        // the Trash as the uninterrupted run, which is what lets the restore below work.
        EXPECT_EQ(landed.records[0].trashedPath, std::optional<QString>(trashed));
        const CleanerEngine engine(test.rig.home, {},
                                   std::make_shared<CleanFileManager>(Trash(test.rig.environment.trashFolder)));
        EXPECT_EQ(engine.restore(landed, std::nullopt, ScratchJournal()).restoredCount(), 1);
        EXPECT_TRUE(QFile::exists(test.bundle + "/Contents/Info.plist"));
    }
}

// A journal that cannot take the bundle's lines sends nothing: the uninstall ends with its
// error and the bundle stays.
TEST(UninstallerModel, APrivilegedMoveWhoseJournalFailsSendsNothing)
{
    DaemonUninstall test;
    ASSERT_NO_FATAL_FAILURE(test.refuseAsUser());
    JournalSyncs syncs;
    const JournaledMove move = test.rig.moves.begin();
    const QString journal = move.journal().path();
    // Switched on only after begin(), so the journal itself opens normally and the failure strikes
    // when the bundle's lines have to be made durable.
    syncs.fail = true;
    // True because the uninstall does start; the failure arrives as its end, not as a refusal to
    // begin.
    ASSERT_TRUE(test.uninstallThroughDaemon(move));
    EXPECT_EQ(test.daemon.operationsSent(), 0);
    EXPECT_TRUE(QFileInfo::exists(test.bundle));
    EXPECT_TRUE(test.rig.model->lastMessageIsError());
    // The expected text is built from the same error code the hook returns and the journal's own
    // path, so an unrelated failure would not pass here.
    EXPECT_TRUE(test.rig.model->lastMessageText().contains(
        PlatformError::fromErrno(EIO, PlatformError::FileOperation::write, journal).localizedDescription))
        << test.rig.model->lastMessageText().toStdString();
}

// The helper's approval is asked for again only while the privileged move waits for it, and
// the page offers it exactly then.
TEST(UninstallerModel, ApprovalIsAskedForOnlyWhileTheMoveWaitsForIt)
{
    using Phase = UninstallerModel::Phase;
    UninstallerRig rig;
    ASSERT_TRUE(writeBundle(rig.system + "/Tool.app", "com.example.tool"));
    int approvals = 0;
    // Filled in by the privileged move below: one reports a phase and the other ends the move,
    // both when the test calls them.
    std::function<void(Phase)> report;
    std::function<void(const UninstallerModel::MoveResult &)> finish;
    rig.environment.approveHelper = [&] { ++approvals; };
    rig.environment.plainMove = [](const QString &path, const FileStat::Identity &,
                                   const TrashMoveGuard &) -> UninstallerModel::MoveResult {
        return Unexpected{PlatformError::fromErrno(EACCES, PlatformError::FileOperation::move, path)};
    };
    // Starts nothing and only hands its two callbacks to the test. The uninstall therefore stays
    // open until finish() is called.
    rig.environment.privilegedMove = [&](const InstalledApp &, const CleanRecord &, CleanJournal &,
                                         const std::function<void(Phase)> &progress,
                                         std::function<void(const UninstallerModel::MoveResult &)> done) {
        report = progress;
        finish = std::move(done);
        return std::function<void()>();
    };
    UninstallerModel &model = rig.make();
    ASSERT_NO_FATAL_FAILURE(rig.scanAndSelect("Tool.app"));
    // A permission refusal has to come first; it is what permits the authorized call further down.
    ASSERT_TRUE(rig.finishUninstall(false));
    ASSERT_TRUE(model.requiresSystemTrashRetry());

    // The page's models become the parents of what they are given, so the package model made here
    // is deleted with them.
    UninstallerPageModels models(&model, new CLIPackageModel());
    // The guard is declared after `models` and so runs before their destructor. Without it the
    // model would be deleted there as a child and a second time by the rig.
    const auto keepModel = qScopeGuard([&] { model.setParent(nullptr); }); // the rig owns it
    UninstallerPagePresenter presenter;
    presenter.setModels(&models);
    model.approveHelper();
    EXPECT_EQ(approvals, 0) << "nothing runs";

    QSignalSpy finished(&model, &UninstallerModel::uninstallFinished);
    ASSERT_TRUE(model.uninstall(true, rig.moves.begin()));
    // Already set when uninstall() returns, so the privileged move is reached within that call and
    // no wait is needed.
    ASSERT_TRUE(report);
    // In none of these phases is approval what the move waits for. The request is made on the
    // model as well as read from the page, so the rule holds even if something other than the
    // page's button asks.
    for (const Phase phase : {Phase::preparing, Phase::requestingPermission, Phase::moving}) {
        report(phase);
        // The model has the phase at once, the presenter only after a turn.
        nextTurn();
        EXPECT_FALSE(presenter.showsApproveHelper());
        model.approveHelper();
    }
    EXPECT_EQ(approvals, 0);
    report(Phase::waitingForApproval);
    nextTurn();
    EXPECT_TRUE(presenter.showsApproveHelper());
    model.approveHelper();
    EXPECT_EQ(approvals, 1);

    // Ends the move as cancelled. Once the uninstall is over the offer has to go, and a late
    // request must leave the count at 1.
    finish(UninstallerModel::MoveResult(Unexpected{PlatformError::taskCancellation()}));
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    nextTurn();
    EXPECT_FALSE(presenter.showsApproveHelper());
    model.approveHelper();
    EXPECT_EQ(approvals, 1);
}

// Follows one page from before its first scan to a ticked leftover, with texts compared in full
// where they hold no varying part. The model here belongs to the page's models, not to the rig.
TEST(UninstallerPagePresenter, TextsFollowTheChoiceAndTheRetryState)
{
    UninstallerRig rig;
    ASSERT_TRUE(writeBundle(rig.system + "/Tool.app", "org.tool"));
    rig.leftover("Caches/org.tool/blob");
    rig.leftover("Logs/org.tool/log", 4096);
    // Atomic because the load callback may run on a background thread while the test reads the
    // count.
    std::atomic<int> packageLoads = 0;
    CLIPackageModel::Environment packageEnvironment;
    packageEnvironment.load = [&] {
        ++packageLoads;
        return CLIPackageService::ProviderResult{};
    };
    auto *models =
        new UninstallerPageModels(new UninstallerModel(rig.environment), new CLIPackageModel(packageEnvironment));
    // Owns the page's models, which own both models in turn. Declared before the presenter, so
    // that the presenter is destroyed first and never points at deleted models.
    std::unique_ptr<UninstallerPageModels> owner(models);
    UninstallerPagePresenter presenter;
    presenter.setModels(models);
    UninstallerModel &model = *models->apps();

    // Before any scan the page already says "scanning", so it does not claim an empty list that
    // nobody has read.
    EXPECT_EQ(presenter.listState(), "scanning");
    model.scan();
    ASSERT_TRUE(waitFor([&] { return model.hasScanned(); }));
    nextTurn();
    EXPECT_EQ(presenter.listState(), "list");
    EXPECT_EQ(presenter.countText(), "1 项");
    EXPECT_FALSE(presenter.hasSelection());
    // Changes made through the presenter show at once, with no turn in between; only changes made
    // directly on the model wait for the next one.
    presenter.setQuery("nothing");
    EXPECT_EQ(presenter.listState(), "noMatch");
    // The filter ignores case: "TOOL" finds Tool.
    presenter.setQuery("TOOL");
    EXPECT_EQ(presenter.listState(), "list");

    presenter.selectApp(rig.system + "/Tool.app");
    // The selection is shown before its size is measured, and the page says that the size is
    // pending instead of showing zero.
    EXPECT_EQ(presenter.appSizeText(), "大小待确认");
    EXPECT_EQ(presenter.headline(), "大小待确认");
    EXPECT_EQ(presenter.lastUsedLine(), "上次使用 无记录");
    ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers() && model.selected()->bytes > 0; }));
    nextTurn();
    EXPECT_EQ(presenter.actionTitle(), "卸载应用");
    EXPECT_EQ(presenter.leftoverCountText(), "已选 0 项");
    EXPECT_EQ(presenter.confirmationMessage(), "将把「Tool」移入废纸篓，可在删除历史中恢复。");
    EXPECT_TRUE(presenter.rangeLine().endsWith("所选关联文件 0 KB"));

    // Index 1 is the Logs folder, after Caches. One tick is enough to change the button, the count
    // and the confirmation.
    model.toggle(model.leftovers()[1].id.toString());
    nextTurn();
    EXPECT_EQ(presenter.actionTitle(), "卸载应用与所选残留");
    EXPECT_EQ(presenter.leftoverCountText(), "已选 1 项");
    EXPECT_EQ(presenter.confirmationMessage(), "将把「Tool」及 1 项所选关联文件移入废纸篓，可在删除历史中恢复。");

    struct Case
    {
        double width;
        int count;
        double height;
        bool wide;
    };
    // One row is 152 high and a further row adds 112: at a width of 449 two cards are stacked, 152
    // + 112 = 264, while from 450 on they share a row. The height stops at 376, three rows, so 10
    // cards are no taller than 7, and an empty list keeps the height of one row. The wide layout
    // begins between 609 and 610.
    for (const Case &c :
         {Case{449, 1, 152, false}, Case{449, 2, 264, false}, Case{450, 2, 152, false}, Case{609, 2, 152, false},
          Case{610, 2, 152, true}, Case{680, 7, 376, true}, Case{680, 10, 376, true}, Case{680, 0, 152, true}}) {
        EXPECT_EQ(UninstallerPagePresenter::listHeightFor(c.width, c.count), c.height) << c.width << " " << c.count;
        presenter.setContentWidth(c.width);
        EXPECT_EQ(presenter.isWide(), c.wide);
    }

    presenter.requestUninstall();
    EXPECT_TRUE(presenter.confirming());
    presenter.cancelConfirmation();
    EXPECT_FALSE(presenter.confirming());

    // The packages are read the first time their mode is shown, not again on later switches.
    presenter.setMode("commandLine");
    EXPECT_EQ(presenter.mode(), "commandLine");
    ASSERT_TRUE(waitFor([&] { return models->packages()->hasScanned() && !models->packages()->isScanning(); }));
    presenter.setMode("apps");
    presenter.setMode("commandLine");
    // Checked right after the switch, when a second read would already have begun.
    EXPECT_FALSE(models->packages()->isScanning());
    // Lets all background work end before the count is read, so that a second load started by
    // mistake could not slip past the check.
    drainPool();
    EXPECT_EQ(packageLoads, 1);
    EXPECT_FALSE(presenter.showsStatus());
}

// The page's lists, its texts and the detail sheet show one reading of the model: a change made
// past the page shows in none of them before the next turn, and in all of them after it.
TEST(UninstallerPagePresenter, ListsTextsAndTheSheetShowOneReading)
{
    // The model belongs to the rig here and is changed directly, past the presenter, because that
    // is the path on which the lists and the texts could fall out of step.
    UninstallerRig rig;
    ASSERT_TRUE(writeBundle(rig.system + "/Tool.app", "org.tool"));
    rig.leftover("Caches/org.tool/blob");
    rig.leftover("Logs/org.tool/log", 4096);
    UninstallerModel &model = rig.make();
    UninstallerPageModels models(&model, new CLIPackageModel());
    const auto keepModel = qScopeGuard([&] { model.setParent(nullptr); }); // the rig owns it
    UninstallerPagePresenter presenter;
    presenter.setModels(&models);
    model.scan();
    ASSERT_TRUE(waitFor([&] { return model.hasScanned() && !model.isScanning(); }));
    // Opening the details also selects the app, which starts the leftover search awaited next.
    presenter.openDetails(rig.system + "/Tool.app");
    ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
    nextTurn();
    UninstallerDetailPresenter sheet;
    sheet.setPage(&presenter);
    // Fatal mode aborts at the first broken rule of a list model, so a wrong row signal shows at
    // its cause and not as a wrong count later.
    QAbstractItemModelTester apps(presenter.apps(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester leftovers(presenter.leftovers(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Takes one snapshot from the app list, the leftover list, the page's texts and the sheet.
    // Comparing it as a whole reveals a single part that runs ahead of the others. The sheet's
    // line is cut to five characters, as in "0/2 项", to leave out what follows the count.
    const auto reading = [&] {
        int ticked = 0;
        for (int row = 0; row < presenter.leftovers()->count(); ++row)
            ticked += presenter.leftovers()->get(row).value("selected").toBool();
        return QStringList{QString::number(presenter.apps()->count()),
                           presenter.listState(),
                           presenter.countText(),
                           QString::number(presenter.leftovers()->count()),
                           QString::number(ticked),
                           presenter.leftoverCountText(),
                           presenter.actionTitle(),
                           sheet.countLine().left(5)};
    };
    const QStringList start = reading();
    EXPECT_EQ(start, (QStringList{"1", "list", "1 项", "2", "0", "已选 0 项", "卸载应用", "0/2 项"}));

    model.toggle(model.leftovers()[0].id.toString());
    // The model has already changed, but no part of the page or the sheet may show it yet.
    EXPECT_EQ(reading(), start);
    nextTurn();
    const QStringList ticked = reading();
    EXPECT_EQ(ticked, (QStringList{"1", "list", "1 项", "2", "1", "已选 1 项", "卸载应用与所选残留", "1/2 项"}));

    model.setQuery("nothing");
    EXPECT_EQ(reading(), ticked);
    nextTurn();
    // The filter empties the app list only. The selected app, its two leftovers and the tick
    // remain, so the page's action and the sheet keep their state.
    EXPECT_EQ(reading(), (QStringList{"0", "noMatch", "0 项", "2", "1", "已选 1 项", "卸载应用与所选残留", "1/2 项"}));
}

} // namespace

namespace {

// The real answer (FlatpakFixtures.h) cut to one ref: the user's stable Hello.
const std::string userHelloOnly =
    R"j({"apps":[{"arch":"x86_64","branch":"stable","bytes":2502656,"id":"org.example.Hello","installation":"user","name":"Hello 你好","version":"2.5.1"}],"unreadable":[]})j";

// Returns the id of the first app with that name, or an empty string when there is none. Refs of
// one Flatpak share a name, so this suits only fixtures that list a single ref of it.
QString appIDNamed(const UninstallerModel &model, const QString &name)
{
    for (const InstalledApp &app : model.installedApps()) {
        if (app.name == name)
            return app.id;
    }
    return {};
}

// A Flatpak ref is listed beside the bundles, removed through libflatpak's helper, and recorded
// as removed with its leftovers in the Trash, from where the history puts them back.
TEST(UninstallerModel, AFlatpakIsRemovedThroughLibflatpakAndItsLeftoversCanBePutBack)
{
    // Covers the whole path of a Flatpak beside an ordinary bundle. The app and its leftover end
    // differently: the ref is deleted by the helper and cannot return, while the sandbox home goes
    // to the Trash and can.
    UninstallerRig rig;
    ASSERT_TRUE(writeBundle(rig.system + "/Tool.app", "org.tool"));
    rig.fakeFlatpak(userHelloOnly);
    ASSERT_TRUE(stagesWriteFile(rig.home + "/.var/app/org.example.Hello/config/settings", 64 * 1024));
    UninstallerModel &model = rig.make();
    model.scan();
    ASSERT_TRUE(waitFor([&] { return model.hasScanned() && !model.isScanning(); }));
    ASSERT_EQ(model.installedApps().size(), 2);
    const QString id = appIDNamed(model, "Hello 你好");
    // A ref's id is its path in the installation, made of the application, the architecture and
    // the branch; this is what keeps two branches of one application apart.
    ASSERT_EQ(id, rig.home + "/.local/share/flatpak/app/org.example.Hello/x86_64/stable");
    // Index 0 is the Flatpak, listed before Tool.
    EXPECT_EQ(uninstallerKindBadge(model.installedApps()[0]), "Flatpak");
    EXPECT_EQ(uninstallerVersionText(model.installedApps()[0]), "2.5.1 · stable");

    model.select(id);
    ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
    EXPECT_EQ(model.selected()->bytes, 2'502'656) << "libflatpak's size, not measured again";
    ASSERT_EQ(leftoverPaths(model), QStringList{rig.home + "/.var/app/org.example.Hello"});
    model.toggle(model.leftovers()[0].id.toString());
    EXPECT_EQ(UninstallerPagePresenter::confirmationText(*model.selected(), 1, false),
              "将运行 flatpak uninstall --user org.example.Hello//stable。包管理器会直接删除文件，无法恢复；依赖不会"
              "自动移除。所选 1 项关联文件将移入废纸篓，可在删除历史中恢复。");
    EXPECT_EQ(UninstallerPagePresenter::confirmTitleFor(*model.selected()), "用包管理器卸载");

    ASSERT_TRUE(rig.finishUninstall(false));
    // The whole log is compared, so no further call may appear: one list, one look at the running
    // instances, and one removal naming the installation and the full ref.
    EXPECT_EQ(rig.flatpakLog(), "list|\nrunning|\nuninstall|user|app/org.example.Hello/x86_64/stable|\n");
    ASSERT_EQ(rig.recorded().size(), 1);
    const CleanOperation operation = rig.recorded()[0];
    ASSERT_EQ(operation.records.size(), 2);
    EXPECT_EQ(operation.records[0].state, CleanRecord::State::removed);
    EXPECT_EQ(operation.records[0].originalPath, id);
    // A removed ref has no place in the Trash, so the restore below has nothing to put back for
    // it.
    EXPECT_FALSE(operation.records[0].trashedPath);
    EXPECT_EQ(operation.records[1].state, CleanRecord::State::trashed);
    EXPECT_FALSE(QFile::exists(rig.home + "/.var/app/org.example.Hello"));
    EXPECT_TRUE(model.lastMessageText().startsWith("已卸载 Hello 你好。已移入废纸篓 1 项 · "))
        << model.lastMessageText().toStdString();
    EXPECT_FALSE(model.lastMessageIsError());
    EXPECT_EQ(model.installedApps().size(), 1);

    const CleanerEngine history(rig.home, {}, std::make_shared<CleanFileManager>(Trash(rig.environment.trashFolder)));
    const CleanOperation restored = history.restore(operation, std::nullopt, ScratchJournal());
    EXPECT_EQ(restored.restoredCount(), 1) << "the leftovers come back, the app cannot";
    EXPECT_TRUE(QFile::exists(rig.home + "/.var/app/org.example.Hello/config/settings"));
}

// Running, a refused polkit question, a dying helper: the leftovers stay, and only a removal
// that may have happened is recorded (as failed once libflatpak still lists the ref).
TEST(UninstallerModel, ARunningRefusedOrFailingFlatpakKeepsItsLeftovers)
{
    // `ran` says whether the helper was asked to remove at all, `recorded` whether the history
    // gets an entry. They differ for the refused authorization, where the helper ran but certainly
    // removed nothing.
    struct Case
    {
        const char *name;
        std::string runningAtScan;
        std::string runningAtUninstall; // empty: the helper cannot say
        std::string uninstall;
        bool scannedRunning;
        bool ran;
        bool recorded;
        const char *message;
    };
    const std::string none = FlatpakAnswers::runningNone;
    const std::string hello = FlatpakAnswers::runningHello;
    const Case cases[] = {
        {"running", hello, hello, FakeFlatpakHelper::answer(FlatpakAnswers::removed, 0), true, false, false,
         "请先退出该应用"},
        {"started meanwhile", none, hello, FakeFlatpakHelper::answer(FlatpakAnswers::removed, 0), false, false, false,
         "请先退出该应用"},
        {"polkit refused", none, none, FakeFlatpakHelper::answer(FlatpakAnswers::notAllowed, 1), false, true, false,
         "未获授权（授权请求被取消或被拒绝），应用未卸载，关联文件未清理。"},
        {"the helper died", none, none, "kill -9 $$", false, true, true,
         "未能卸载「Hello 你好」，已停止关联文件清理。"},
        // Only the helper's answer is a removal: libflatpak still lists the ref.
        {"exit 0 without the answer", none, none, "echo 'Uninstalling org.example.Hello'; exit 0", false, true, true,
         "未能卸载「Hello 你好」，已停止关联文件清理。Flatpak 辅助程序的回答无法识别。"},
        // The running instances cannot be read: not known to be quit, so not removed.
        {"running unreadable", none, "", FakeFlatpakHelper::answer(FlatpakAnswers::removed, 0), false, false, false,
         "无法确认该应用是否仍在运行，未卸载。"},
    };
    // Each case goes through the same steps with a rig of its own: scan, change what the helper
    // says about running instances, tick the one leftover, uninstall. The checks at the end hold
    // for every case, whether the model refused to start or the helper failed.
    for (const Case &c : cases) {
        UninstallerRig rig;
        rig.fakeFlatpak(userHelloOnly, c.runningAtScan, c.uninstall);
        rig.environment.runningIdentifiers = nullptr; // the process table
        rig.environment.runningFlatpaks = nullptr;    // the helper's instances
        ASSERT_TRUE(stagesWriteFile(rig.home + "/.var/app/org.example.Hello/data", 8192));
        UninstallerModel &model = rig.make();
        model.scan();
        ASSERT_TRUE(waitFor([&] { return model.hasScanned() && !model.isScanning(); }));
        model.select(appIDNamed(model, "Hello 你好"));
        ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
        // Written after the scan and the selection, so the answer at uninstall can differ from the
        // one at the scan. This is how "started meanwhile" and the unreadable answer come about.
        writeWholeFile(rig.helper->folder.file("running.json"), c.runningAtUninstall);
        EXPECT_EQ(model.selected()->isRunning, c.scannedRunning) << c.name;
        ASSERT_EQ(model.leftovers().size(), 1) << c.name;
        model.toggle(model.leftovers()[0].id.toString());

        QSignalSpy finished(&model, &UninstallerModel::uninstallFinished);
        const bool started = model.uninstall(false, rig.moves.begin());
        // A case refused at once never signals an end, so waiting for one would only time out.
        // Both ways leave their message in the model.
        if (started) {
            ASSERT_TRUE(waitFor([&] { return finished.count() > 0; })) << c.name;
        }
        // Compares the beginning only, because details from the helper may follow the fixed part.
        EXPECT_TRUE(model.lastMessageText().startsWith(c.message))
            << c.name << ": " << model.lastMessageText().toStdString();
        EXPECT_TRUE(model.lastMessageIsError()) << c.name;
        EXPECT_EQ(rig.recorded().size(), c.recorded ? 1 : 0) << c.name;
        if (c.recorded) {
            EXPECT_EQ(rig.recorded()[0].records[0].state, CleanRecord::State::failed) << c.name;
        }
        EXPECT_EQ(rig.flatpakLog().find("uninstall|") != std::string::npos, c.ran) << c.name;
        // A failed Flatpak removal must not lead to the retry through the daemon, which belongs to
        // files that the user may not move.
        EXPECT_FALSE(model.requiresSystemTrashRetry()) << c.name;
        EXPECT_TRUE(QFile::exists(rig.home + "/.var/app/org.example.Hello/data")) << c.name;
        EXPECT_EQ(model.selectedLeftoverCount(), 1) << c.name;
        EXPECT_EQ(model.installedApps().size(), 1) << c.name << ": the card stays";
    }
}

// Only the helper's answer {"removed":true} removes a Flatpak: any other answer, with exit 0 too,
// while libflatpak still lists the ref, ends as failed with the leftovers where they were,
// nothing in the Trash and nothing recorded as removed.
TEST(UninstallerModel, OnlyTheAnswerRemovedTrueRemovesAFlatpak)
{
    // Every answer but the first comes with exit code 0 and is still no removal. The value has to
    // be the JSON boolean true in an object at the top level: neither the text "true", nor 1, nor
    // the same object inside a list counts.
    struct Case
    {
        const char *name;
        const char *answer;
        bool removed;
    };
    const Case cases[] = {
        {"removed", R"j({"removed":true})j", true},
        {"not removed", R"j({"removed":false})j", false},
        {"an empty object", "{}", false},
        {"true as a text", R"j({"removed":"true"})j", false},
        {"one", R"j({"removed":1})j", false},
        {"no JSON", "Uninstalling org.example.Hello", false},
        {"the answer in a list", R"j([{"removed":true}])j", false},
    };
    for (const Case &c : cases) {
        UninstallerRig rig;
        rig.fakeFlatpak(userHelloOnly, FlatpakAnswers::runningNone, FakeFlatpakHelper::answer(c.answer, 0));
        const QString leftover = rig.home + "/.var/app/org.example.Hello/data";
        ASSERT_TRUE(stagesWriteFile(leftover, 8192));
        UninstallerModel &model = rig.make();
        model.scan();
        ASSERT_TRUE(waitFor([&] { return model.hasScanned() && !model.isScanning(); }));
        model.select(appIDNamed(model, "Hello 你好"));
        ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
        ASSERT_EQ(model.leftovers().size(), 1) << c.name;
        model.toggle(model.leftovers()[0].id.toString());
        ASSERT_TRUE(rig.finishUninstall(false)) << c.name;
        // The removal was requested in every case, so the differences below come from the answer
        // and not from an earlier refusal.
        EXPECT_NE(rig.flatpakLog().find("uninstall|user|app/org.example.Hello/x86_64/stable|"), std::string::npos)
            << c.name;

        // Hidden entries are included so that nothing can land in the Trash unseen. If the folder
        // does not exist, the list is simply empty.
        const QStringList trashed = QDir(rig.environment.trashFolder + "/files")
                                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QList<CleanOperation> recorded = rig.recorded();
        ASSERT_EQ(recorded.size(), 1) << c.name;
        // Gathering the states into one list checks their number and their order in a single
        // comparison.
        QList<CleanRecord::State> states;
        for (const CleanRecord &record : recorded[0].records)
            states << record.state;
        if (c.removed) {
            EXPECT_EQ(states, (QList{CleanRecord::State::removed, CleanRecord::State::trashed})) << c.name;
            EXPECT_FALSE(QFile::exists(leftover)) << c.name;
            EXPECT_EQ(trashed.size(), 1) << c.name;
            EXPECT_FALSE(model.lastMessageIsError()) << c.name;
            EXPECT_TRUE(model.installedApps().isEmpty()) << c.name;
            continue;
        }
        EXPECT_EQ(states, QList{CleanRecord::State::failed}) << c.name << ": the app's failure, no leftover";
        EXPECT_TRUE(QFile::exists(leftover)) << c.name;
        EXPECT_EQ(trashed.join(u' ').toStdString(), "") << c.name << ": nothing in the Trash";
        EXPECT_TRUE(model.lastMessageIsError()) << c.name;
        EXPECT_EQ(model.lastMessageText(),
                  "未能卸载「Hello 你好」，已停止关联文件清理。Flatpak 辅助程序的回答无法识别。")
            << c.name << ": " << model.lastMessageText().toStdString();
        EXPECT_EQ(model.selectedLeftoverCount(), 1) << c.name;
        EXPECT_EQ(model.installedApps().size(), 1) << c.name << ": the card stays";
    }
}

// One id in two branches with the user's stable running (the real instances and flatpak-info):
// only that card runs, the system's beta is removed, the running one is refused.
TEST(UninstallerModel, OnlyTheRunningBranchOfAFlatpakCountsAsRunning)
{
    // The same id is listed three times, so an id alone cannot tell which copy runs. The test
    // gives the model the real check over a fake process table and expects it to decide by the ref
    // and its installation.
    UninstallerRig rig;
    rig.fakeFlatpak(FlatpakAnswers::listTwoBranchesAndUserCopy, FlatpakAnswers::runningHello);
    rig.environment.runningFlatpaks = nullptr; // the helper's instances
    // The process table knows the id, and the sandbox's flatpak-info its ref.
    rig.environment.runningIdentifiers = [] { return QSet<QString>{"org.example.Hello"}; };
    PolicyFakeProc proc(rig.dir.filePath("proc"));
    // One process inside the user's stable sandbox. The home path in its flatpak-info is replaced
    // with the rig's, as otherwise the installation named there would match none of the listed
    // refs.
    proc.add(
        {.pid = 24419,
         .realUid = unsigned(::getuid()),
         .comm = "sleep",
         .exe = "/usr/bin/sleep",
         .flatpakInfo = QByteArray(FlatpakAnswers::flatpakInfoUserStable).replace("/home/tester", rig.home.toUtf8())});
    // Replaces the rig's fixed answer with the inventory's own check, reading the fake process
    // folder instead of /proc.
    rig.environment.appIsRunning = [&](const InstalledApp &app) { return AppInventory::isRunning(app, proc.root()); };
    UninstallerModel &model = rig.make();
    model.scan();
    ASSERT_TRUE(waitFor([&] { return model.hasScanned() && !model.isScanning(); }));
    const QString user = rig.home + "/.local/share/flatpak/app/org.example.Hello/x86_64/stable";
    const QString beta = "/var/lib/flatpak/app/org.example.Hello/x86_64/beta";
    ASSERT_EQ(model.installedApps().size(), 3);
    // Exactly one of the three cards may be running, although the process table reports the id
    // they share.
    for (const InstalledApp &app : model.installedApps())
        EXPECT_EQ(app.isRunning, app.id == user) << app.id.toStdString();

    model.select(beta);
    ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
    ASSERT_TRUE(rig.finishUninstall(false));
    // The full text: with no leftover ticked, nothing about the Trash is added.
    EXPECT_EQ(model.lastMessageText(), "已卸载 Hello 你好。");
    EXPECT_NE(rig.flatpakLog().find("uninstall|system|app/org.example.Hello/x86_64/beta|\n"), std::string::npos);

    model.select(user);
    ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
    EXPECT_FALSE(model.uninstall(false, rig.moves.begin()));
    EXPECT_TRUE(model.lastMessageText().startsWith("请先退出该应用")) << model.lastMessageText().toStdString();
    // The log covers the whole test, so this also rules out that the user's copy was touched while
    // the beta branch was removed.
    EXPECT_EQ(rig.flatpakLog().find("uninstall|user|"), std::string::npos);
}

// One id in two branches and two installations (the real list): each ref is its own row, its
// branch shown; the chosen ref is removed, and the sandbox home is offered only with the last.
TEST(UninstallerModel, EachRefOfAFlatpakIsItsOwnRowAndTheLastOffersTheSandboxHome)
{
    // Three refs share one sandbox home. It may be offered only when no other ref is left that
    // would still use it, so the test removes two of them and looks again at the third.
    UninstallerRig rig;
    rig.fakeFlatpak(FlatpakAnswers::listTwoBranchesAndUserCopy);
    ASSERT_TRUE(stagesWriteFile(rig.home + "/.var/app/org.example.Hello/config/settings", 8192));
    UninstallerModel &model = rig.make();
    model.scan();
    ASSERT_TRUE(waitFor([&] { return model.hasScanned() && !model.isScanning(); }));
    const QString user = rig.home + "/.local/share/flatpak/app/org.example.Hello/x86_64/stable";
    const QString beta = "/var/lib/flatpak/app/org.example.Hello/x86_64/beta";
    const QString stable = "/var/lib/flatpak/app/org.example.Hello/x86_64/stable";
    QStringList ids;
    QStringList versions;
    for (const InstalledApp &app : model.installedApps()) {
        ids << app.id;
        versions << uninstallerVersionText(app);
    }
    // Sorted so that the comparison does not depend on the list's own order. The expected order
    // needs the rig's temporary home to sort before /var.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{user, beta, stable}));
    versions.sort();
    EXPECT_EQ(versions, (QStringList{"2.5.1 · beta", "2.5.1 · stable", "2.5.1 · stable"}));

    // With three refs listed, none of them offers the shared home, whichever is chosen.
    for (const QString &id : {user, beta, stable}) {
        model.select(id);
        ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
        EXPECT_TRUE(model.leftovers().isEmpty()) << id.toStdString();
    }
    // Removes a ref of the system installation and then the user's. The settings file has to
    // survive both, since the system's stable branch still uses it.
    model.select(beta);
    ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
    ASSERT_TRUE(rig.finishUninstall(false));
    EXPECT_NE(rig.flatpakLog().find("uninstall|system|app/org.example.Hello/x86_64/beta|\n"), std::string::npos);
    model.select(user);
    ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
    ASSERT_TRUE(rig.finishUninstall(false));
    ASSERT_EQ(model.installedApps().size(), 1);
    EXPECT_TRUE(QFile::exists(rig.home + "/.var/app/org.example.Hello/config/settings"));

    model.select(stable);
    ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
    EXPECT_EQ(leftoverPaths(model), QStringList{rig.home + "/.var/app/org.example.Hello"}) << "now the last ref";
}

// A removal whose outcome cannot be known (the helper died and libflatpak cannot list) records
// nothing and keeps its journal for the recovery, which a second removal then waits for.
TEST(UninstallerModel, AnUnsettledFlatpakRemovalKeepsItsJournalAndRefusesASecond)
{
    // Two removals of the same app. The first ends with no way to learn its outcome; the second
    // would work, and has to be refused because the first is still open.
    UninstallerRig rig;
    const QString historyFile = rig.moves.junk.historyFileURL;
    rig.fakeFlatpak(userHelloOnly);
    UninstallerModel &model = rig.make();
    model.scan();
    ASSERT_TRUE(waitFor([&] { return model.hasScanned() && !model.isScanning(); }));
    const QString id = appIDNamed(model, "Hello 你好");
    model.select(id);
    ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
    // The script breaks the list before it kills itself, so neither the helper's answer nor a
    // later look at the list can tell whether the ref is gone. It is set after the scan, which
    // still needs a working list.
    rig.helper->setUninstall("echo 'exit 1' > '" + rig.helper->folder.file("list.sh") + "'; kill -9 $$");

    // Both uninstalls start and signal an end, the refused second one as well; the messages tell
    // them apart.
    const auto uninstall = [&] { EXPECT_TRUE(rig.finishUninstall(false)); };
    uninstall();
    EXPECT_EQ(model.lastMessageText(), "无法确认该应用是否已卸载，将在下次启动时核对并记入删除历史。");
    EXPECT_TRUE(rig.recorded().isEmpty());
    EXPECT_TRUE(CleanJournal::anyLeftBehind(historyFile)) << "the journal waits for the recovery";

    // From here the helper would report success, so the refusal below can come only from the
    // journal that the first removal left.
    rig.helper->setUninstall(FakeFlatpakHelper::answer(FlatpakAnswers::removed, 0));
    uninstall();
    EXPECT_EQ(model.lastMessageText(), "这个应用的上一次卸载还在进行，或其结果尚未确认，暂不能再次卸载。请稍后再试。");
    EXPECT_TRUE(rig.recorded().isEmpty());
    const std::string log = rig.flatpakLog();
    // The first and the last position are the same when the entry occurs once, so no second
    // removal was run.
    EXPECT_EQ(log.find("uninstall|"), log.rfind("uninstall|")) << "the second never ran: " << log;
}

// The removal's intent (the ref's record, already "removed") is on the disk when the helper starts
// its transaction, which cannot be taken back; a journal that cannot make it durable runs no
// removal at all.
TEST(UninstallerModel, AFlatpakRemovalIsDurableBeforeTheHelperStarts)
{
    // The successful round compares the journal with its durable part at the moment the helper is
    // started; the failing one checks that the helper is not started at all.
    for (const bool syncFails : {false, true}) {
        SCOPED_TRACE(syncFails ? "the sync fails" : "the sync succeeds");
        UninstallerRig rig;
        rig.fakeFlatpak(userHelloOnly);
        JournalSyncs syncs;
        QString journal;
        QByteArray atStart;
        qint64 syncedAtStart = -1;
        // Keeps the fake helper's own runner, so the wrapper below can look at each call and then
        // pass it on.
        const Flatpak::Runner run = rig.environment.flatpak->run;
        rig.environment.flatpak->run = [&](const std::string &executable, const std::vector<std::string> &arguments,
                                           double timeoutSeconds, const ProcessRunOptions &options) {
            // Only the removal is of interest; lists and running checks go straight through. The
            // snapshot is taken before the helper is called, so it cannot contain anything written
            // after the removal began.
            if (!arguments.empty() && arguments.front() == "uninstall") {
                QFile file(journal);
                if (file.open(QIODevice::ReadOnly))
                    atStart = file.readAll();
                syncedAtStart = syncs.synced(journal);
            }
            return run(executable, arguments, timeoutSeconds, options);
        };
        UninstallerModel &model = rig.make();
        model.scan();
        ASSERT_TRUE(waitFor([&] { return model.hasScanned() && !model.isScanning(); }));
        const QString id = appIDNamed(model, "Hello 你好");
        model.select(id);
        ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));

        const JournaledMove move = rig.moves.begin();
        // Has to be set before uninstall(), because the wrapper reads this variable when the
        // helper is started.
        journal = move.journal().path();
        // Set after begin(), so that opening the journal succeeds and the failure falls on the
        // removal's intent.
        syncs.fail = syncFails;
        QSignalSpy finished(&model, &UninstallerModel::uninstallFinished);
        ASSERT_TRUE(model.uninstall(false, move));
        ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
        syncs.fail = false;

        if (syncFails) {
            EXPECT_EQ(rig.flatpakLog().find("uninstall|"), std::string::npos) << rig.flatpakLog();
            EXPECT_TRUE(model.lastMessageIsError());
            // The failure may be recorded, so the number of operations is left open; what must not
            // appear is a record that claims a removal.
            for (const CleanOperation &operation : rig.recorded()) {
                for (const CleanRecord &record : operation.records)
                    EXPECT_NE(record.state, CleanRecord::State::removed);
            }
            EXPECT_EQ(model.installedApps().size(), 1) << "still listed";
            continue;
        }
        ASSERT_EQ(rig.recorded().size(), 1) << model.lastMessageText().toStdString();
        EXPECT_EQ(syncedAtStart, atStart.size()) << "everything written by the start is durable";
        const QList<QJsonObject> lines = journalLines(atStart);
        // One line fewer than for a move by the daemon: nothing goes to the Trash, so no place in
        // it is reserved.
        ASSERT_EQ(lines.size(), 2) << atStart.constData();
        EXPECT_EQ(lines[1]["kind"].toString(), "intent");
        EXPECT_EQ(lines[1]["record"]["originalPath"].toString(), id);
        // The intent already carries the final state, so a start after a cut knows that it has to
        // look for a removed ref and not for something in the Trash.
        EXPECT_EQ(lines[1]["record"]["state"].toString(), "removed");
    }
}

// Two branches of an id in one installation and none in the other: the branch removed is not
// the last copy, so its sandbox home is not offered, whichever installation holds them.
TEST(UninstallerModel, TwoBranchesInOneInstallationOfferNoSandboxHome)
{
    // The real answer (FlatpakFixtures.h) cut to its system refs, and the same refs per user.
    const std::string systemOnly =
        R"j({"apps":[{"arch":"x86_64","branch":"beta","bytes":2502656,"id":"org.example.Hello","installation":"system","name":"Hello 你好","version":"2.5.1"},)j"
        R"j({"arch":"x86_64","branch":"stable","bytes":2502656,"id":"org.example.Hello","installation":"system","name":"Hello 你好","version":"2.5.1"}],"unreadable":[]})j";
    // Turns every installation field into the user's. The search includes the quotes, 8 characters
    // in all, so only the complete value matches, and the loop ends because the replacement does
    // not contain it.
    std::string userOnly = systemOnly;
    for (std::size_t at; (at = userOnly.find("\"system\"")) != std::string::npos;)
        userOnly.replace(at, 8, "\"user\"");
    // The same steps for both installations, each with a list that leaves the other installation
    // empty, so a rule that compared refs only across installations would fail here.
    for (const auto &[name, list] : {std::pair{"system", systemOnly}, std::pair{"user", userOnly}}) {
        SCOPED_TRACE(name);
        UninstallerRig rig;
        rig.fakeFlatpak(list);
        ASSERT_TRUE(stagesWriteFile(rig.home + "/.var/app/org.example.Hello/config/settings", 8192));
        UninstallerModel &model = rig.make();
        model.scan();
        ASSERT_TRUE(waitFor([&] { return model.hasScanned() && !model.isScanning(); }));
        ASSERT_EQ(model.installedApps().size(), 2);
        const QString root =
            std::string(name) == "system" ? QStringLiteral("/var/lib/flatpak") : rig.home + "/.local/share/flatpak";
        // Neither branch offers the home while the other is listed. Removing beta then leaves
        // stable as the last ref, and the home appears.
        for (const char *branch : {"beta", "stable"}) {
            model.select(root + "/app/org.example.Hello/x86_64/" + branch);
            ASSERT_TRUE(model.selected()) << branch;
            ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
            EXPECT_TRUE(model.leftovers().isEmpty()) << branch;
        }
        model.select(root + "/app/org.example.Hello/x86_64/beta");
        ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
        ASSERT_TRUE(rig.finishUninstall(false));
        EXPECT_TRUE(QFile::exists(rig.home + "/.var/app/org.example.Hello/config/settings"));
        model.select(root + "/app/org.example.Hello/x86_64/stable");
        ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
        EXPECT_EQ(leftoverPaths(model), QStringList{rig.home + "/.var/app/org.example.Hello"}) << "now the last ref";
    }
}

// A failing list leaves the other apps listed and says that the Flatpak ones are missing.
TEST(UninstallerModel, AnUnreadableFlatpakListIsShownAsSuch)
{
    // The helper answers properly but reports that the system installation could not be read. An
    // empty list with such an entry is not the same as having no Flatpak applications.
    UninstallerRig rig;
    ASSERT_TRUE(writeBundle(rig.system + "/Tool.app", "org.tool"));
    rig.fakeFlatpak(R"j({"apps":[],"unreadable":[{"installation":"system","message":"No such file or directory"}]})j");
    UninstallerModel &model = rig.make();
    UninstallerPageModels models(&model, new CLIPackageModel());
    const auto keepModel = qScopeGuard([&] { model.setParent(nullptr); }); // the rig owns it
    UninstallerPagePresenter presenter;
    presenter.setModels(&models);
    model.scan();
    ASSERT_TRUE(waitFor([&] { return model.hasScanned() && !model.isScanning(); }));
    EXPECT_EQ(model.installedApps().size(), 1);
    EXPECT_TRUE(model.flatpakUnreadable());
    ASSERT_TRUE(waitFor([&] { return presenter.showsFlatpakNotice(); }));
    EXPECT_EQ(presenter.flatpakNoticeText(), "无法读取 Flatpak 应用列表，列表中缺少 Flatpak 应用。");
    // The detail joins the installation's name and the helper's message, so the reader can tell
    // which installation failed.
    EXPECT_NE(presenter.flatpakNoticeDetail().indexOf("system: No such file or directory"), -1);

    // Without the helper nothing is said.
    rig.environment.flatpak = Flatpak::Environment{};
    // A second model is needed because the first was made with the fake helper. An environment
    // with no helper means that Flatpak is absent, which is no failure and brings no notice.
    UninstallerModel without(rig.environment);
    without.scan();
    ASSERT_TRUE(waitFor([&] { return without.hasScanned() && !without.isScanning(); }));
    EXPECT_FALSE(without.flatpakUnreadable());
}

// Folders named after an AppImage belong to it only when no other AppImage of the same name is
// found (integrated or not) and the desktop does not share them.
TEST(UninstallerModel, AnAppImageIsOfferedOnlyTheFoldersNoOtherAppImageOrTheDesktopUses)
{
    // In the first two cases the folders are the same and only the neighbouring version differs,
    // so the neighbour alone decides. In the third the name matches folders that the desktop
    // itself uses. Names are matched without regard to case: ".cache/notes" belongs to Notes.
    struct Case
    {
        const char *name;
        QStringList files; // in ~/Applications
        const char *removed;
        QStringList folders; // below home, each with a file
        QStringList offered; // kinds
    };
    const Case cases[] = {
        {"another version beside it",
         {"Notes-3.1-x86_64.AppImage", "Notes-3.2-x86_64.AppImage"},
         "Notes-3.1-x86_64.AppImage",
         {".config/Notes", ".cache/notes"},
         {}},
        {"alone",
         {"Notes-3.1-x86_64.AppImage"},
         "Notes-3.1-x86_64.AppImage",
         {".config/Notes", ".cache/notes"},
         {"偏好设置", "缓存"}},
        {"a shared name",
         {"Pulse-1.0-x86_64.AppImage"},
         "Pulse-1.0-x86_64.AppImage",
         {".config/pulse", ".cache/pulse", ".local/share/Pulse"},
         {}},
    };
    for (const Case &c : cases) {
        UninstallerRig rig;
        for (const QString &file : c.files) {
            const QString path = rig.home + "/Applications/" + file;
            ASSERT_TRUE(stagesWriteFile(path, 64 * 1024));
            // The file gets its executable permission, as an AppImage that can be started has.
            ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        for (const QString &folder : c.folders)
            ASSERT_TRUE(stagesWriteFile(rig.home + "/" + folder + "/data", 8192));
        rig.environment.folders.appImages = AppImages::Folders::defaults(rig.home);
        // Leaves the machine's real /Applications out of the search, so that only the fixture's
        // files can be found.
        rig.environment.folders.appImages.roots.removeAll("/Applications");
        UninstallerModel &model = rig.make();
        model.scan();
        ASSERT_TRUE(waitFor([&] { return model.hasScanned() && !model.isScanning(); }));
        // The id is the cleaned-up path, so the path given to select() is standardized the same
        // way.
        model.select(Paths::standardize(rig.home + "/Applications/" + c.removed));
        ASSERT_TRUE(model.selected()) << c.name;
        ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
        QStringList kinds;
        for (const AppLeftover &l : model.leftovers())
            kinds.append(l.kind);
        // Sorted to match the expected kinds, which are written in sorted order.
        kinds.sort();
        EXPECT_EQ(kinds, c.offered) << c.name;
    }
}

// An AppImage goes to the Trash like a bundle, with the folders named after it, and comes back.
TEST(UninstallerModel, AnAppImageMovesToTheTrashWithItsLeftoversAndComesBack)
{
    // The AppImage has three things of its own: a settings folder, a cache folder and a desktop
    // entry. A folder of another name stands beside them and must not move.
    UninstallerRig rig;
    const QString file = rig.home + "/Applications/Notes-3.1-x86_64.AppImage";
    ASSERT_TRUE(stagesWriteFile(file, 256 * 1024));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString entry = rig.home + "/.local/share/applications/appimagekit-notes.desktop";
    QDir().mkpath(QFileInfo(entry).path());
    QFile desktop(entry);
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    // Exec names the AppImage's full path, which is what connects this entry to it; the entry's
    // file name does not contain the AppImage's.
    desktop.write("[Desktop Entry]\nType=Application\nName=Notes\nExec=" + file.toUtf8() + " %U\n");
    desktop.close();
    ASSERT_TRUE(stagesWriteFile(rig.home + "/.config/Notes/settings.json", 8192));
    ASSERT_TRUE(stagesWriteFile(rig.home + "/.cache/notes/blob", 64 * 1024));
    ASSERT_TRUE(stagesWriteFile(rig.home + "/.config/other/x", 8192));
    rig.environment.folders.appImages = AppImages::Folders::defaults(rig.home);
    rig.environment.folders.appImages.roots.removeAll("/Applications");
    UninstallerModel &model = rig.make();
    model.scan();
    ASSERT_TRUE(waitFor([&] { return model.hasScanned() && !model.isScanning(); }));
    ASSERT_EQ(model.installedApps().size(), 1);
    const InstalledApp app = model.installedApps()[0];
    EXPECT_EQ(app.name, "Notes");
    EXPECT_EQ(app.kind, InstalledApp::Kind::appImage);
    model.select(app.id);
    ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
    QStringList kinds;
    for (const AppLeftover &l : model.leftovers()) {
        kinds.append(l.kind);
        model.toggle(l.id.toString());
    }
    EXPECT_EQ(kinds, (QStringList{"缓存", "偏好设置", "桌面入口"}));
    EXPECT_EQ(UninstallerPagePresenter::confirmTitleFor(app), "移入废纸篓");

    ASSERT_TRUE(rig.finishUninstall(false));
    ASSERT_EQ(rig.recorded().size(), 1);
    const CleanOperation operation = rig.recorded()[0];
    // The AppImage itself and its three ticked leftovers.
    EXPECT_EQ(operation.trashedCount(), 4) << model.lastMessageText().toStdString();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_TRUE(QFile::exists(rig.home + "/.config/other/x"));

    const CleanerEngine history(rig.home, {}, std::make_shared<CleanFileManager>(Trash(rig.environment.trashFolder)));
    EXPECT_EQ(history.restore(operation, std::nullopt, ScratchJournal()).restoredCount(), 4);
    // The permission has to survive the way to the Trash and back, or the restored AppImage could
    // not be started.
    EXPECT_TRUE(QFileInfo(file).isExecutable());
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(QFile::exists(rig.home + "/.config/Notes/settings.json"));
}

// Confirming while a clean or restore holds the guard says why instead of doing nothing,
// from the page and from the detail sheet alike.
TEST(UninstallerPagePresenter, AConfirmationRefusedWhileACleanRunsSaysWhy)
{
    // The same refusal is reached twice, once through the page and once through the sheet. The
    // last part releases the guard and shows that the same steps then uninstall the app.
    UninstallerRig rig;
    ASSERT_TRUE(writeBundle(rig.system + "/Tool.app", "org.tool"));
    QTemporaryDir historyDir;
    JunkEnvironment junk;
    junk.historyFileURL = historyDir.filePath("operations.json");
    JunkModels junkModels(junk);
    auto *models = new UninstallerPageModels(new UninstallerModel(rig.environment), new CLIPackageModel());
    std::unique_ptr<UninstallerPageModels> owner(models);
    UninstallerPagePresenter presenter;
    presenter.setModels(models);
    presenter.setCleanController(&junkModels.clean);
    UninstallerModel &model = *models->apps();
    model.scan();
    ASSERT_TRUE(waitFor([&] { return model.hasScanned(); }));
    presenter.selectApp(rig.system + "/Tool.app");
    ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));

    // Holds the guard as a running clean would, without moving anything.
    CleanGuard::Lease clean = junkModels.guard.begin();
    ASSERT_TRUE(clean);
    presenter.confirmUninstall();
    EXPECT_EQ(model.lastMessageText(), "正在清理或恢复文件，请等它完成后再卸载。");
    EXPECT_TRUE(model.lastMessageIsError());
    EXPECT_FALSE(model.isWorking());

    // Replaces the first refusal's message, so that the same text further down can come only from
    // the sheet.
    model.refuse(QString());
    presenter.openDetails(rig.system + "/Tool.app");
    UninstallerDetailPresenter sheet;
    sheet.setPage(&presenter);
    sheet.requestUninstall();
    sheet.confirm();
    // Confirming closes the sheet even when the uninstall is refused; the reason is then found on
    // the model, as for the page.
    EXPECT_FALSE(presenter.showsDetails());
    EXPECT_EQ(model.lastMessageText(), "正在清理或恢复文件，请等它完成后再卸载。");
    EXPECT_TRUE(QFile::exists(rig.system + "/Tool.app"));

    clean.release();
    presenter.openDetails(rig.system + "/Tool.app");
    QSignalSpy finished(&model, &UninstallerModel::uninstallFinished);
    sheet.requestUninstall();
    sheet.confirm();
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    EXPECT_FALSE(QFile::exists(rig.system + "/Tool.app"));
}

// The confirmation says what the uninstall would really do, asked before it opens: the move
// to the Trash, the daemon's move after a permission refusal, or why neither can be done (no
// Trash on the system's file system, a bundle the daemon does not take), then with nothing to
// confirm; the page and the detail sheet alike. A refused one moves nothing when confirmed.
TEST(UninstallerPagePresenter, TheConfirmationSaysWhatTheUninstallWouldDo)
{
    // A system in which the check and the moves are all callbacks, so each case decides alone what
    // the check answers and every attempted move is counted.
    const QString noTrash = QStringLiteral("“Tool.app”所在的卷没有可用的废纸篓。");
    const QString notTaken = QStringLiteral("辅助卸载仅支持 /Applications 中的第三方应用，请在文件管理器中处理该项。");
    struct Case
    {
        const char *name;
        bool retry;                     // after a plain move refused for lack of permission
        std::optional<QString> refusal; // what the Trash's rule (or the daemon's checks) says
        QString title;
        QString message;
        bool offers;
    };
    const Case cases[] = {
        {"a Trash for it", false, std::nullopt, "卸载这个应用？", "将把「Tool」移入废纸篓，可在删除历史中恢复。", true},
        {"on the system's file system", false, noTrash, "无法卸载这个应用", "无法卸载「Tool」：" + noTrash, false},
        {"through the daemon", true, std::nullopt, "卸载这个应用？",
         "将为「Tool」请求管理员授权，并将应用及 0 "
         "项所选关联文件移入废纸篓。首次使用需批准卸载辅助服务，批准后会继续本次操"
         "作；取消或本体移除失败时，不会清理关联文件。",
         true},
        {"a bundle the daemon does not take", true, notTaken, "无法卸载这个应用", "无法卸载「Tool」：" + notTaken,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UninstallerRig rig;
        ASSERT_TRUE(writeBundle(rig.system + "/Tool.app", "org.tool"));
        QList<bool> asked;
        int moves = 0;
        int privilegedMoves = 0;
        // Notes which way of moving was asked about, then gives the case's answer: an error when
        // the move would be refused, no value when it may go ahead.
        rig.environment.moveRefusal = [&](const InstalledApp &, bool authorized) {
            asked << authorized;
            return c.refusal ? std::optional(PlatformError(QStringLiteral("test"), 1, *c.refusal)) : std::nullopt;
        };
        rig.environment.plainMove = [&](const QString &path, const FileStat::Identity &,
                                        const TrashMoveGuard &) -> UninstallerModel::MoveResult {
            ++moves;
            return Unexpected{PlatformError::fromErrno(EACCES, PlatformError::FileOperation::move, path)};
        };
        rig.environment.privilegedMove = [&](const InstalledApp &, const CleanRecord &, CleanJournal &,
                                             const std::function<void(UninstallerModel::Phase)> &,
                                             std::function<void(const UninstallerModel::MoveResult &)> done) {
            ++privilegedMoves;
            done(Unexpected{PlatformError(QStringLiteral("test"), 2, QStringLiteral("refused"))});
            return std::function<void()>();
        };
        QTemporaryDir historyDir;
        JunkEnvironment junk;
        junk.historyFileURL = historyDir.filePath("operations.json");
        JunkModels junkModels(junk);
        UninstallerModel &model = rig.make();
        ASSERT_NO_FATAL_FAILURE(rig.scanAndSelect("Tool.app"));
        // The retry state cannot be set directly. A first uninstall that is refused with EACCES
        // brings the model into it, as it would for a user.
        if (c.retry) {
            ASSERT_TRUE(rig.finishUninstall(false));
            ASSERT_TRUE(model.requiresSystemTrashRetry());
        }
        UninstallerPageModels models(&model, new CLIPackageModel());
        const auto keepModel = qScopeGuard([&] { model.setParent(nullptr); }); // the rig owns it
        UninstallerPagePresenter presenter;
        presenter.setModels(&models);
        presenter.setCleanController(&junkModels.clean);
        // The preparation may already have moved or asked, so both are cleared and the checks
        // below see the confirmation alone.
        moves = 0;
        asked.clear();

        presenter.requestUninstall();
        ASSERT_TRUE(presenter.confirming());
        // Asked exactly once, and with the authorized flag of the move that would follow.
        EXPECT_EQ(asked, QList<bool>{c.retry}) << "asked before the confirmation, the way it would move";
        EXPECT_EQ(presenter.confirmationTitle(), c.title);
        EXPECT_EQ(presenter.confirmationMessage(), c.message);
        EXPECT_EQ(presenter.offersConfirm(), c.offers);

        presenter.openDetails(rig.system + "/Tool.app");
        UninstallerDetailPresenter sheet;
        sheet.setPage(&presenter);
        sheet.requestUninstall();
        EXPECT_EQ(sheet.confirmationTitle(), c.title);
        EXPECT_EQ(sheet.confirmationMessage(), c.message);
        EXPECT_EQ(sheet.offersConfirm(), c.offers);
        // Closes the sheet's question without an answer, so that the confirmation further down is
        // the page's.
        sheet.cancelConfirmation();
        presenter.closeDetails();

        if (!c.offers) {
            // Confirms although nothing is offered, as a call from elsewhere could. The wait after
            // it gives a move started by mistake the time to show in the counters.
            presenter.confirmUninstall();
            EXPECT_FALSE(model.isWorking()) << "nothing starts";
            drainPool();
            nextTurn();
            EXPECT_EQ(moves + privilegedMoves, 0) << "nothing moves";
        }
    }
}

// The page asks the Trash's own rule, the one the move keeps: where the move would refuse (here
// for a mount table that cannot be read), the confirmation says so and offers nothing, and
// confirming anyway moves nothing and adds nothing to the history; where the move goes ahead,
// the confirmation offers it and the move lands in the history.
TEST(UninstallerPagePresenter, TheConfirmationAsksTheMovesOwnRule)
{
    // Leaves the rig's own refusal check and move in place, so the confirmation and the move both
    // answer from the real rule. The mount table is the only thing changed between the two rounds.
    struct Case
    {
        const char *name;
        bool tableRead;
    };
    for (const Case &c : {Case{"the mount table unread", false}, Case{"the mount table read", true}}) {
        SCOPED_TRACE(c.name);
        UninstallerRig rig;
        ASSERT_TRUE(writeBundle(rig.system + "/Tool.app", "org.tool"));
        QTemporaryDir tables;
        // Optional, so that only the first round replaces the mount table. The replacement names a
        // file that does not exist and stays in force until the round ends, covering the request
        // as well as the confirmation.
        std::optional<MountPoints::ScopedTable> table;
        if (!c.tableRead)
            table.emplace(tables.filePath("missing"));
        UninstallerModel &model = rig.make();
        ASSERT_NO_FATAL_FAILURE(rig.scanAndSelect("Tool.app"));
        UninstallerPageModels models(&model, new CLIPackageModel());
        const auto keepModel = qScopeGuard([&] { model.setParent(nullptr); }); // the rig owns it
        UninstallerPagePresenter presenter;
        presenter.setModels(&models);
        // The rig's own clean controller, so that an uninstall from the page writes to the history
        // and the journals which the checks below read.
        presenter.setCleanController(&rig.moves.models->clean);

        presenter.requestUninstall();
        ASSERT_TRUE(presenter.confirming());
        EXPECT_EQ(presenter.offersConfirm(), c.tableRead);
        // Connected before the confirmation, which both rounds make: in the first it must do
        // nothing, in the second it starts the move.
        QSignalSpy finished(&model, &UninstallerModel::uninstallFinished);
        presenter.confirmUninstall();
        if (!c.tableRead) {
            EXPECT_EQ(presenter.confirmationTitle().toStdString(), "无法卸载这个应用");
            EXPECT_EQ(presenter.confirmationMessage().toStdString(),
                      "无法卸载「Tool」：无法读取挂载表，不能确定“Tool.app”该移入哪个废纸篓，未移动。");
            EXPECT_FALSE(model.isWorking()) << "nothing starts";
            drainPool();
            nextTurn();
            EXPECT_TRUE(QFile::exists(rig.system + "/Tool.app"));
            EXPECT_TRUE(rig.recorded().isEmpty()) << "nothing reaches the history";
            // Not even an unfinished journal may stay behind for a move that never began.
            EXPECT_TRUE(rig.moves.journals().isEmpty());
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
        EXPECT_FALSE(QFile::exists(rig.system + "/Tool.app"));
        ASSERT_EQ(rig.recorded().size(), 1);
        EXPECT_EQ(rig.recorded().first().records.first().state, CleanRecord::State::trashed);
    }
}

} // namespace

// Like the junk clean, an uninstall that the history cannot record is refused before its
// confirmation, from the page and from the detail sheet, and the reason names the history's
// folder, not a file of the program's own.
TEST(UninstallerPagePresenter, AHistoryThatCannotBeWrittenRefusesBeforeTheConfirmation)
{
    // The history's path is made impossible to create, and both ways into the uninstall have to
    // stop before they ask anything.
    UninstallerRig rig;
    ASSERT_TRUE(writeBundle(rig.system + "/Tool.app", "org.tool"));
    QTemporaryDir scratch;
    // The history's folder is taken by a file (this holds for root too).
    const QString blocker = scratch.filePath("Corvane");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    JunkEnvironment junk;
    // A path below a regular file: neither the folder nor the history file in it can be created,
    // whatever the user's rights.
    junk.historyFileURL = blocker + "/operations.json";
    JunkModels junkModels(junk);
    auto *models = new UninstallerPageModels(new UninstallerModel(rig.environment), new CLIPackageModel());
    std::unique_ptr<UninstallerPageModels> owner(models);
    UninstallerPagePresenter presenter;
    presenter.setModels(models);
    presenter.setCleanController(&junkModels.clean);
    UninstallerModel &model = *models->apps();
    model.scan();
    ASSERT_TRUE(waitFor([&] { return model.hasScanned(); }));
    presenter.selectApp(rig.system + "/Tool.app");
    ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
    // The button is enabled, so the refusal below comes from the request itself and not from an
    // action that was unavailable anyway.
    ASSERT_TRUE(presenter.actionEnabled());

    presenter.requestUninstall();
    EXPECT_FALSE(presenter.confirming());
    EXPECT_TRUE(model.lastMessageIsError());
    EXPECT_TRUE(model.lastMessageText().startsWith("清理历史无法写入，未移动任何文件："))
        << model.lastMessageText().toStdString();
    // The message names the folder that is in the way. The two checks after it make sure that no
    // name of a journal or of a trial file reaches the user.
    EXPECT_TRUE(model.lastMessageText().contains("“Corvane”")) << model.lastMessageText().toStdString();
    EXPECT_FALSE(model.lastMessageText().contains(".journal"));
    EXPECT_FALSE(model.lastMessageText().contains(".probe"));

    // Clears the way for the sheet's own refusal, which has to bring the message back.
    model.refuse(QString());
    presenter.openDetails(rig.system + "/Tool.app");
    UninstallerDetailPresenter sheet;
    sheet.setPage(&presenter);
    sheet.requestUninstall();
    EXPECT_FALSE(sheet.confirming());
    // The sheet closes with the refusal, without having shown its confirmation.
    EXPECT_FALSE(presenter.showsDetails());
    EXPECT_TRUE(model.lastMessageText().startsWith("清理历史无法写入，未移动任何文件："));
    EXPECT_FALSE(model.isWorking());
    EXPECT_TRUE(QFile::exists(rig.system + "/Tool.app"));
}
