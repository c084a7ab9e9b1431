#include "Foundation/Localization.h"
#include "Services/CleanFileManager.h"
#include "Services/CleanerEngine.h"
#include "Services/ErrorText.h"
#include "ViewModels/UninstallerModel.h"
#include "ViewModels/UninstallerPagePresenter.h"

#include "support/SablewickRig.h"
#include "support/StagesFixtures.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

namespace {

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 20000);
}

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
        environment.appIsRunning = [this](const InstalledApp &) { return running; };
    }

    UninstallerModel &make()
    {
        model = std::make_unique<UninstallerModel>(environment);
        tester = std::make_unique<QAbstractItemModelTester>(model->appList());
        return *model;
    }

    void scanAndSelect(const QString &name)
    {
        model->scan();
        ASSERT_TRUE(waitFor([&] { return model->hasScanned() && !model->isScanning(); }));
        model->select(system + "/" + name);
        ASSERT_TRUE(model->selected());
        ASSERT_TRUE(waitFor([&] { return !model->isSearchingLeftovers() && model->selected()->bytes > 0; }));
    }

    QString leftover(const QString &relative, qint64 size = 8192) const
    {
        EXPECT_TRUE(stagesWriteFile(home + "/Library/" + relative, size));
        return home + "/Library/" + relative;
    }

    bool finishUninstall(bool authorized)
    {
        QSignalSpy finished(model.get(), &UninstallerModel::uninstallFinished);
        if (!model->uninstall(authorized, [this](const CleanOperation &op) { recorded.append(op); }))
            return false;
        return waitFor([&] { return finished.count() > 0; });
    }

    QTemporaryDir dir;
    QString system;
    QString home;
    std::optional<bool> running = false;
    UninstallerModel::Environment environment;
    std::unique_ptr<UninstallerModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QList<CleanOperation> recorded;
    const LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride language{chinese};
};

QStringList leftoverPaths(const UninstallerModel &model)
{
    QStringList out;
    for (const AppLeftover &l : model.leftovers())
        out.append(l.path);
    return out;
}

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
    EXPECT_EQ(model.installedApps()[1].bytes, model.selected()->bytes) << "the list learns the measured size";

    model.toggle(model.leftovers()[0].id.toString());
    model.toggle(model.leftovers()[2].id.toString());
    model.toggle(QUuid::createUuid().toString());
    EXPECT_EQ(model.selectedLeftoverCount(), 2);
    const qint64 appBytes = model.selected()->bytes;
    const qint64 leftoverBytes = model.selectedLeftoverBytes();

    ASSERT_TRUE(rig.finishUninstall(false));
    ASSERT_EQ(rig.recorded.size(), 1);
    const CleanOperation operation = rig.recorded[0];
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
    EXPECT_TRUE(model.lastMessageText().startsWith("已移入废纸篓 3 项 · "));
    EXPECT_FALSE(model.lastMessageIsError());
    EXPECT_FALSE(model.selected());
    EXPECT_TRUE(model.leftovers().isEmpty());
    ASSERT_EQ(model.installedApps().size(), 1);
    EXPECT_FALSE(model.isWorking());

    // The history page's restore puts everything back where it was.
    const CleanerEngine history(rig.home, {}, std::make_shared<CleanFileManager>(Trash(rig.environment.trashFolder)));
    const CleanOperation restored = history.restore(operation);
    EXPECT_EQ(restored.restoredCount(), 3);
    EXPECT_TRUE(QFile::exists(rig.system + "/Tool.app/Contents/Info.plist"));
    EXPECT_TRUE(QFile::exists(cache));
    EXPECT_TRUE(QFile::exists(logs));
}

TEST(UninstallerModel, ALateLeftoverAnswerForAnAppNoLongerChosenIsDropped)
{
    UninstallerRig rig;
    ASSERT_TRUE(writeBundle(rig.system + "/A.app", "org.a"));
    ASSERT_TRUE(writeBundle(rig.system + "/B.app", "org.b"));
    for (int i = 0; i < 200; ++i)
        rig.leftover(QString("Caches/org.a/%1").arg(i));
    rig.leftover("Caches/org.b/x");
    UninstallerModel &model = rig.make();
    model.scan();
    ASSERT_TRUE(waitFor([&] { return model.hasScanned(); }));

    model.select(rig.system + "/A.app");
    model.select(rig.system + "/B.app");
    ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers(); }));
    QTest::qWait(100);
    EXPECT_EQ(leftoverPaths(model), (QStringList{rig.home + "/Library/Caches/org.b"}));
    EXPECT_EQ(model.selected()->bundleID, "org.b");
}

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
    for (const Case &c : {Case{true, "请先退出该应用"}, Case{std::nullopt, "请先退出该应用"}}) {
        rig.running = c.running;
        EXPECT_FALSE(model.uninstall(false, [&](const CleanOperation &op) { rig.recorded.append(op); }));
        EXPECT_EQ(model.lastMessageText(), c.message);
        EXPECT_TRUE(model.lastMessageIsError());
    }
    rig.running = false;
    EXPECT_FALSE(model.uninstall(true, {})) << "authorized only after a permission refusal";

    // Swapped for another bundle after it was chosen.
    ASSERT_TRUE(QDir().rename(rig.system + "/Tool.app", rig.system + "/Old.app"));
    ASSERT_TRUE(writeBundle(rig.system + "/Tool.app", "org.tool"));
    EXPECT_FALSE(model.uninstall(false, {}));
    EXPECT_EQ(model.lastMessageText(), "「Tool」在选择之后已改变，未卸载。请重新扫描后再试。");
    EXPECT_TRUE(rig.recorded.isEmpty());
    EXPECT_FALSE(model.isWorking());
    EXPECT_TRUE(QFile::exists(rig.system + "/Tool.app"));
}

TEST(UninstallerModel, APermissionRefusalLeadsToTheDaemonThenTheLeftoversFollow)
{
    SablewickRig daemon;
    UninstallerRig rig(QString::fromStdString(daemon.applications), QString::fromStdString(daemon.home));
    ASSERT_TRUE(writeBundle(rig.system + "/Tool.app", "com.example.tool"));
    const QString cache = rig.leftover("Caches/com.example.tool/blob");
    rig.environment.trashFolder = QFileInfo(QString::fromStdString(daemon.trash())).path();
    rig.environment.authorization = daemon.environment;
    const UninstallerModel::PlainMove asUser = [trash = rig.environment.trashFolder](const QString &path,
                                                                                     const FileStat::Identity &id,
                                                                                     const TrashMoveGuard &hooks) {
        return AppUninstall::moveToTrash(path, id, Trash(trash), hooks);
    };
    rig.environment.plainMove = [&](const QString &path, const FileStat::Identity &id,
                                    const TrashMoveGuard &hooks) -> UninstallerModel::MoveResult {
        if (path.endsWith(".app"))
            return Unexpected{PlatformError::fromErrno(EACCES, PlatformError::FileOperation::move, path)};
        return asUser(path, id, hooks);
    };
    UninstallerModel &model = rig.make();
    ASSERT_NO_FATAL_FAILURE(rig.scanAndSelect("Tool.app"));
    model.toggle(model.leftovers()[0].id.toString());

    ASSERT_TRUE(rig.finishUninstall(false));
    EXPECT_TRUE(model.requiresSystemTrashRetry());
    EXPECT_TRUE(model.lastMessageText().endsWith(permissionHintText()));
    ASSERT_EQ(rig.recorded.size(), 1);
    ASSERT_EQ(rig.recorded[0].records.size(), 1);
    EXPECT_EQ(rig.recorded[0].records[0].state, CleanRecord::State::failed);
    EXPECT_TRUE(QFile::exists(cache)) << "leftovers wait for the app";
    EXPECT_EQ(model.selectedLeftoverCount(), 1) << "the ticks stay for another try";

    std::vector<UninstallerModel::Phase> phases;
    QObject::connect(&model, &UninstallerModel::authorizationPhaseChanged, &model,
                     [&] { phases.push_back(model.authorizationPhase()); });
    ASSERT_TRUE(rig.finishUninstall(true));
    ASSERT_EQ(rig.recorded.size(), 2) << model.lastMessageText().toStdString();
    const CleanOperation operation = rig.recorded[1];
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

// The helper's approval is asked for again only while the privileged move waits for it, and
// the page offers it exactly then.
TEST(UninstallerModel, ApprovalIsAskedForOnlyWhileTheMoveWaitsForIt)
{
    using Phase = UninstallerModel::Phase;
    UninstallerRig rig;
    ASSERT_TRUE(writeBundle(rig.system + "/Tool.app", "com.example.tool"));
    int approvals = 0;
    std::function<void(Phase)> report;
    std::function<void(const UninstallerModel::MoveResult &)> finish;
    rig.environment.approveHelper = [&] { ++approvals; };
    rig.environment.plainMove = [](const QString &path, const FileStat::Identity &,
                                   const TrashMoveGuard &) -> UninstallerModel::MoveResult {
        return Unexpected{PlatformError::fromErrno(EACCES, PlatformError::FileOperation::move, path)};
    };
    rig.environment.privilegedMove = [&](const InstalledApp &, const std::function<void(Phase)> &progress,
                                         std::function<void(const UninstallerModel::MoveResult &)> done) {
        report = progress;
        finish = std::move(done);
        return std::function<void()>();
    };
    UninstallerModel &model = rig.make();
    ASSERT_NO_FATAL_FAILURE(rig.scanAndSelect("Tool.app"));
    ASSERT_TRUE(rig.finishUninstall(false));
    ASSERT_TRUE(model.requiresSystemTrashRetry());

    UninstallerPageModels models(&model, new CLIPackageModel());
    const auto keepModel = qScopeGuard([&] { model.setParent(nullptr); }); // the rig owns it
    UninstallerPagePresenter presenter;
    presenter.setModels(&models);
    model.approveHelper();
    EXPECT_EQ(approvals, 0) << "nothing runs";

    QSignalSpy finished(&model, &UninstallerModel::uninstallFinished);
    ASSERT_TRUE(model.uninstall(true, [&](const CleanOperation &op) { rig.recorded.append(op); }));
    ASSERT_TRUE(report);
    for (const Phase phase : {Phase::preparing, Phase::requestingPermission, Phase::moving}) {
        report(phase);
        EXPECT_FALSE(presenter.showsApproveHelper());
        model.approveHelper();
    }
    EXPECT_EQ(approvals, 0);
    report(Phase::waitingForApproval);
    EXPECT_TRUE(presenter.showsApproveHelper());
    model.approveHelper();
    EXPECT_EQ(approvals, 1);

    finish(UninstallerModel::MoveResult(Unexpected{PlatformError::taskCancellation()}));
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    EXPECT_FALSE(presenter.showsApproveHelper());
    model.approveHelper();
    EXPECT_EQ(approvals, 1);
}

TEST(UninstallerPagePresenter, TextsFollowTheChoiceAndTheRetryState)
{
    UninstallerRig rig;
    ASSERT_TRUE(writeBundle(rig.system + "/Tool.app", "org.tool"));
    rig.leftover("Caches/org.tool/blob");
    rig.leftover("Logs/org.tool/log", 4096);
    std::atomic<int> packageLoads = 0;
    CLIPackageModel::Environment packageEnvironment;
    packageEnvironment.load = [&] {
        ++packageLoads;
        return CLIPackageService::ProviderResult{};
    };
    auto *models =
        new UninstallerPageModels(new UninstallerModel(rig.environment), new CLIPackageModel(packageEnvironment));
    std::unique_ptr<UninstallerPageModels> owner(models);
    UninstallerPagePresenter presenter;
    presenter.setModels(models);
    UninstallerModel &model = *models->apps();

    EXPECT_EQ(presenter.listState(), "scanning");
    model.scan();
    ASSERT_TRUE(waitFor([&] { return model.hasScanned(); }));
    EXPECT_EQ(presenter.listState(), "list");
    EXPECT_EQ(presenter.countText(), "1 项");
    EXPECT_FALSE(presenter.hasSelection());
    presenter.setQuery("nothing");
    EXPECT_EQ(presenter.listState(), "noMatch");
    presenter.setQuery("TOOL");
    EXPECT_EQ(presenter.listState(), "list");

    presenter.selectApp(rig.system + "/Tool.app");
    EXPECT_EQ(presenter.appSizeText(), "大小待确认");
    EXPECT_EQ(presenter.headline(), "大小待确认");
    EXPECT_EQ(presenter.lastUsedLine(), "上次使用 无记录");
    ASSERT_TRUE(waitFor([&] { return !model.isSearchingLeftovers() && model.selected()->bytes > 0; }));
    EXPECT_EQ(presenter.actionTitle(), "卸载应用");
    EXPECT_EQ(presenter.leftoverCountText(), "已选 0 项");
    EXPECT_EQ(presenter.confirmationMessage(), "将把「Tool」移入废纸篓，可在删除历史中恢复。");
    EXPECT_TRUE(presenter.rangeLine().endsWith("所选关联文件 0 KB"));

    model.toggle(model.leftovers()[1].id.toString());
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
    QTest::qWait(50);
    EXPECT_EQ(packageLoads, 1);
    EXPECT_FALSE(presenter.showsStatus());
}

} // namespace
