// Each page's administrator prompt answered by a fake pkexec: 126 as when the user dismisses
// the dialog, 127 as when the account is not authorized. The real services run the fake;
// the table holds what each page then shows. The index rebuild records a dismissed prompt
// like any other failed rebuild, with pkexec's own words; the snapshot deletion says
// "已取消管理员授权。"; the index helper, whose rules say nothing of it, treats the user's
// answer as no failure.

#include "ViewModels/SpotlightPagePresenter.h"
#include "ViewModels/TimeMachinePagePresenter.h"

#include "Foundation/Localization.h"
#include "Services/IndrovaAvailability.h"
#include "Services/SpotlightIndexService.h"
#include "support/ProcessFixtures.h"

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

using Action = SpotlightCleanupModel::HelperAction;

const char dismissedWords[] = "Error executing command as another user: Request dismissed";
const char refusedWords[] = "Error executing command as another user: Not authorized";

// pkexec as it answers a dismissed (126) or refused (127) prompt; it notes that it ran.
std::string fakePkexec(const ScratchFolder &folder, int status)
{
    const std::string words = status == 126 ? dismissedWords : refusedWords;
    return folder.script("pkexec", "echo \"$*\" >> '" + folder.file("pkexec.log") + "'\necho '" + words + "' >&2\nexit "
                                       + std::to_string(status) + "\n");
}

ProcessRun runReal(const std::string &executable, const std::vector<std::string> &arguments, double timeoutSeconds,
                   const ProcessRunOptions &options)
{
    return runProcess(executable, arguments, timeoutSeconds, options);
}

// What a page shows after its action.
struct Shown
{
    QString headline; // the index card's; empty for the snapshots page
    QString failure;  // the failure text shown; empty: none
    QString message;  // an information line; empty: none
};

// The Spotlight page over the real rebuild and helper actions, with a fake pkexec.
Shown spotlightPage(const ScratchFolder &folder, const std::string &pkexec, std::optional<Action> action)
{
    SpotlightIndexService::Environment service = SpotlightIndexService::Environment::installed();
    service.pkexecPath = pkexec;
    service.updatedbPaths = {folder.script("updatedb", "exit 0\n")};
    service.rebuildTimeoutSeconds = 20;
    IndrovaEnvironment helper = IndrovaEnvironment::installed();
    helper.pkexecPath = pkexec;
    helper.systemctlPath = folder.script("systemctl", "exit 0\n");
    helper.run = runReal;

    SpotlightCleanupModel::Environment environment;
    environment.home = QString::fromStdString(folder.path());
    environment.read = [] { return SpotlightIndexReadResult(IndexSizeRead{4096, QStringLiteral("read ok")}); };
    environment.availability = [] { return IndrovaAvailability(IndrovaAvailability::ready); };
    // As the installed model does: disable unregisters; repair unregisters first.
    environment.manage = [helper](Action) -> SpotlightCleanupModel::ManageResult {
        if (auto error = unregisterIndrova(helper))
            return IndrovaSetupError(std::move(*error));
        return std::nullopt;
    };
    environment.diagnostics = [] { return QStringLiteral("helper diagnostics"); };
    environment.now = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30)); };
    environment.health = [] {
        return SpotlightIndexService::Health{SpotlightIndexHealthState::enabled, QStringLiteral("plocate")};
    };
    environment.rebuild = [service] { return SpotlightIndexService::rebuild(service); };
    environment.measure = [](const QString &) { return QList<SpotlightCacheRow>{}; };

    SpotlightCleanupModel model(environment);
    SpotlightPagePresenter presenter;
    presenter.setModel(&model);
    const auto idle = [&] { return !model.isIndexBusy(); };
    EXPECT_TRUE(model.readIndexSize());
    EXPECT_TRUE(QTest::qWaitFor(idle, 30000));
    EXPECT_TRUE(action ? model.manageHelper(*action) : model.rebuildIndex());
    EXPECT_TRUE(QTest::qWaitFor(idle, 30000));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.indexSize(), std::optional<qint64>(4096)) << "the size read before stays";
    return {presenter.headline(), model.indexErrorMessage().value_or(QString()), presenter.indexMessage()};
}

// The snapshots page over the real listing and deletion: snapper answers from the recorded
// listings, pkexec is the fake.
Shown snapshotsPage(const ScratchFolder &folder, const std::string &pkexec)
{
    const std::string fixtures = CORVANE_SOURCE_DIR "/tests/fixtures/snapper/";
    TimeMachineSnapshotService::Environment service = TimeMachineSnapshotService::Environment::installed();
    service.snapperPath = folder.script("snapper", "case \"$*\" in\n"
                                                   "  *list-configs*) echo '{\"configs\":[{\"config\":\"root\","
                                                   "\"subvolume\":\"/\"}]}' ;;\n"
                                                   "  *) cat '"
                                                       + fixtures + "list-root.json' ;;\nesac\n");
    service.pkexecPath = pkexec;
    service.subvolume = {};
    service.listTimeoutSeconds = 20;
    service.deleteTimeoutSeconds = 20;

    TimeMachineSnapshotModel::Environment environment;
    environment.read = [service] { return TimeMachineSnapshotService::listSnapshots(service, true); };
    environment.remove = [service](const TimeMachineSnapshot &snapshot) {
        return TimeMachineSnapshotService::deleteSnapshot(service, snapshot);
    };
    TimeMachineSnapshotModel model(environment);
    TimeMachinePagePresenter presenter;
    presenter.setModel(&model);
    presenter.refresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.hasLoaded() && !model.isBusy(); }, 30000));
    EXPECT_GE(model.snapshots().size(), 2);
    presenter.select(model.snapshots().last().id.toString());
    QCoreApplication::processEvents();
    presenter.requestDeletion();
    EXPECT_TRUE(presenter.confirmingDeletion());
    presenter.confirmDeletion();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.isBusy(); }, 30000));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(presenter.rows()->count(), model.snapshots().size()) << "the list was read again";
    return {{}, presenter.errorText(), presenter.notice()};
}

TEST(AdministratorPrompts, EachPageAnswersADismissedOrRefusedPrompt)
{
    enum class Page { indexRebuild, indexHelperDisable, indexHelperRepair, snapshotDeletion };
    struct Case
    {
        const char *name;
        Page page;
        int pkexecStatus;
        const char *headline; // nullptr: not looked at
        const char *failure;  // empty: no failure shown
        const char *message;
    };
    const QByteArray dismissed = QByteArray(dismissedWords) + '\n';
    const QByteArray refused = QByteArray(refusedWords) + '\n';
    const Case cases[] = {
        {"index rebuild, dismissed", Page::indexRebuild, 126, "索引重建失败", dismissed.constData(), ""},
        {"index rebuild, refused", Page::indexRebuild, 127, "索引重建失败", refused.constData(), ""},
        {"index helper disable, dismissed", Page::indexHelperDisable, 126, "读取完成", "", "已取消管理员授权。"},
        {"index helper repair, dismissed", Page::indexHelperRepair, 126, "读取完成", "", "已取消管理员授权。"},
        {"index helper disable, refused", Page::indexHelperDisable, 127, "辅助读取设置失败",
         "辅助读取设置失败，请查看诊断。", ""},
        {"snapshot deletion, dismissed", Page::snapshotDeletion, 126, nullptr, "已取消管理员授权。", ""},
        {"snapshot deletion, refused", Page::snapshotDeletion, 127, nullptr, "无法删除本地快照，请刷新检查状态。", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::string pkexec = fakePkexec(folder, c.pkexecStatus);
        Shown shown;
        switch (c.page) {
        case Page::indexRebuild:
            shown = spotlightPage(folder, pkexec, std::nullopt);
            break;
        case Page::indexHelperDisable:
            shown = spotlightPage(folder, pkexec, Action::disable);
            break;
        case Page::indexHelperRepair:
            shown = spotlightPage(folder, pkexec, Action::repair);
            break;
        case Page::snapshotDeletion:
            shown = snapshotsPage(folder, pkexec);
            break;
        }
        EXPECT_TRUE(readWholeFile(folder.file("pkexec.log")).has_value()) << "the prompt was asked for";
        if (c.headline) {
            EXPECT_EQ(shown.headline, localizedText(QString::fromUtf8(c.headline)));
        }
        const QString failure = QString::fromUtf8(c.failure);
        EXPECT_EQ(shown.failure, failure.isEmpty() || c.page == Page::indexRebuild ? failure : localizedText(failure));
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(shown.message, message.isEmpty() ? message : localizedText(message));
    }
}

} // namespace
