/*
 * Runs the first-launch guide through its life: start, the steps, finishing, reopening and the
 * permission card shown afterwards. Each test builds a model over a defaults store and a scripted
 * access probe, calls its moves, and then checks state, stored keys, signal counts and how often
 * the probe ran. Building a second model over the same store stands for the next launch of the
 * app, which shows what was saved and what lived in memory. The last tests put a presenter in
 * front of the model and check that calls pass down to it and its changes come back as signals.
 */
#include "ViewModels/OnboardingModel.h"
#include "ViewModels/OnboardingPresenter.h"

#include "Platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Step = OnboardingModel::Step;

// A probe whose answer the test sets, counting its runs.
struct ScriptedAccess
{
    // Read each time the probe runs, so a test can change it between two calls on the model and
    // see whether the second one probed.
    FullDiskAccessState answer = FullDiskAccessState::denied;
    int runs = 0;

    // Both functions capture this object by address, so it must stay in place and outlive whatever
    // holds the probe. Granted means the first place exists and can be read, denied that it exists
    // but cannot be read, and unknown that no place exists at all.
    FullDiskAccessProbe probe()
    {
        // The walk asks `exists` first for every place; the first place stands for all.
        return FullDiskAccessProbe([this](const QString &) { return answer == FullDiskAccessState::granted; },
                                   [this](const QString &path) {
                                       // A walk may ask about several places. Counting just the
                                       // first makes one walk count as one run.
                                       if (path == FullDiskAccessProbe::probePaths().constFirst())
                                           ++runs;
                                       // With no place found there is nothing to try to read,
                                       // which is how the unknown answer comes about.
                                       return answer != FullDiskAccessState::unknown
                                              && path == FullDiskAccessProbe::probePaths().constFirst();
                                   });
    }
};

// One run of the app: a new model and its own probe over a store owned by the test. A second
// Launch on the same store sees what the first one saved.
struct Launch
{
    UserDefaults &defaults;
    // Declared before the model, so it is destroyed after it and the probe's captured pointer
    // stays valid for the model's whole life.
    ScriptedAccess access;
    std::unique_ptr<OnboardingModel> model;

    explicit Launch(UserDefaults &store, FullDiskAccessState answer = FullDiskAccessState::denied) : defaults(store)
    {
        access.answer = answer;
        model = std::make_unique<OnboardingModel>(defaults, access.probe());
    }
};

} // namespace

TEST(OnboardingModel, FirstLaunchShowsTheGuideAtWelcomeAndNoCard)
{
    UserDefaults defaults;
    Launch launch(defaults);
    OnboardingModel &model = *launch.model;
    EXPECT_EQ(model.step(), Step::Welcome);
    EXPECT_EQ(model.fdaState(), FullDiskAccessState::unknown);
    EXPECT_FALSE(model.didStart());
    EXPECT_FALSE(model.isPresented());
    EXPECT_TRUE(model.quickScan());
    EXPECT_FALSE(model.completed());
    EXPECT_FALSE(model.permissionCardDismissed());
    EXPECT_FALSE(model.showsPermissionCard()) << "never before start";
    EXPECT_EQ(launch.access.runs, 0) << "creating the model probes nothing";

    model.start();
    EXPECT_TRUE(model.didStart());
    EXPECT_TRUE(model.isPresented());
    EXPECT_EQ(model.step(), Step::Welcome);
    EXPECT_EQ(model.fdaState(), FullDiskAccessState::denied);
    EXPECT_EQ(launch.access.runs, 1);
    EXPECT_FALSE(model.showsPermissionCard()) << "hidden while the sheet shows";

    // The answer changes first, so a probe by the second start would show in the state as well as
    // in the count.
    launch.access.answer = FullDiskAccessState::granted;
    model.start();
    EXPECT_EQ(launch.access.runs, 1) << "a second start does nothing, not even a probe";
    EXPECT_EQ(model.fdaState(), FullDiskAccessState::denied);
    // Starting shows the guide without storing anything, so completion is still unset if the app
    // quits here.
    EXPECT_FALSE(defaults.contains(OnboardingModel::completedKey));
}

TEST(OnboardingModel, StepsAdvanceInOrderAndStopAtComplete)
{
    UserDefaults defaults;
    Launch launch(defaults, FullDiskAccessState::unknown);
    OnboardingModel &model = *launch.model;
    model.start();
    // Attached after start, so it counts just the moves made by advance.
    QSignalSpy steps(&model, &OnboardingModel::stepChanged);

    // The state was unknown at start, so reading granted after the move proves a new probe and not
    // a kept answer.
    launch.access.answer = FullDiskAccessState::granted;
    model.advance();
    EXPECT_EQ(model.step(), Step::Permission);
    EXPECT_EQ(model.fdaState(), FullDiskAccessState::granted) << "welcome → permission probes again";
    const int runs = launch.access.runs;

    model.advance();
    EXPECT_EQ(model.step(), Step::Scan);
    model.advance();
    EXPECT_EQ(model.step(), Step::Complete);
    EXPECT_EQ(launch.access.runs, runs) << "only the first advance probes";
    model.advance();
    EXPECT_EQ(model.step(), Step::Complete);
    // Four calls give three changes, Welcome to Permission to Scan to Complete. The last call
    // stays on Complete and signals nothing.
    EXPECT_EQ(steps.count(), 3);
    // Reaching the last step does not close the sheet; that takes finish.
    EXPECT_TRUE(model.isPresented());
}

TEST(OnboardingModel, FinishStoresCompletionAndKeepsTheStep)
{
    UserDefaults defaults;
    Launch launch(defaults);
    OnboardingModel &model = *launch.model;
    model.start();
    model.advance();
    model.advance(); // scan
    // Finishing works from the scan step too: completion does not depend on having reached
    // Complete.
    model.finish();
    EXPECT_FALSE(model.isPresented());
    EXPECT_TRUE(model.completed());
    EXPECT_EQ(model.step(), Step::Scan);
    EXPECT_EQ(defaults.object(OnboardingModel::completedKey), QVariant(true));
    EXPECT_TRUE(model.showsPermissionCard()) << "started, sheet closed, access denied, not dismissed";

    // Next launch: no guide, the card again while access is missing.
    Launch next(defaults);
    // Completion is known before start, because it comes from the store and not from a run of the
    // guide.
    EXPECT_TRUE(next.model->completed());
    next.model->start();
    EXPECT_FALSE(next.model->isPresented());
    EXPECT_EQ(next.access.runs, 1) << "a completed guide still probes at start";
    EXPECT_TRUE(next.model->showsPermissionCard());
}

TEST(OnboardingModel, QuittingMidGuideStartsOverAtWelcome)
{
    // The inner scope destroys the first model before the next one is made, as quitting would,
    // with no call to finish.
    UserDefaults defaults;
    {
        Launch launch(defaults);
        launch.model->start();
        launch.model->advance();
        launch.model->advance();
        // Set to the opposite of the default, so the check on the next launch can tell a reset
        // from a kept choice.
        launch.model->setQuickScan(false);
        ASSERT_EQ(launch.model->step(), Step::Scan);
    }
    Launch next(defaults);
    next.model->start();
    EXPECT_TRUE(next.model->isPresented());
    EXPECT_EQ(next.model->step(), Step::Welcome);
    EXPECT_TRUE(next.model->quickScan()) << "the choice lives in memory only";
}

TEST(OnboardingModel, ReopenAfterCompletionStartsAtWelcomeWithAFreshProbe)
{
    UserDefaults defaults;
    // Stored before the model is made, as an earlier run that finished would have left it.
    defaults.setBool(OnboardingModel::completedKey, true);
    Launch launch(defaults);
    OnboardingModel &model = *launch.model;
    model.start();
    ASSERT_FALSE(model.isPresented());
    model.setQuickScan(false);

    // Start probed and found denied, so granted after reopening can come only from a second probe.
    launch.access.answer = FullDiskAccessState::granted;
    model.reopen();
    EXPECT_TRUE(model.isPresented());
    EXPECT_EQ(model.step(), Step::Welcome);
    EXPECT_EQ(model.fdaState(), FullDiskAccessState::granted);
    EXPECT_TRUE(model.completed());
    EXPECT_FALSE(model.quickScan()) << "reopening keeps the choice";
    EXPECT_FALSE(model.showsPermissionCard());

    // Quitting before finishing again does not bring the guide back.
    Launch next(defaults);
    // Reopening left the stored completion in place, so this start has no reason to show the
    // sheet.
    next.model->start();
    EXPECT_FALSE(next.model->isPresented());
}

// The card needs four things at once: the model has started, the sheet is closed, access is not
// granted, and the card has not been dismissed. The calls below change these in turn, so a slip in
// one condition shows at its own line.
TEST(OnboardingModel, PermissionCardFollowsEveryCondition)
{
    UserDefaults defaults;
    defaults.setBool(OnboardingModel::completedKey, true);
    Launch launch(defaults, FullDiskAccessState::unknown);
    OnboardingModel &model = *launch.model;
    // Attached before start, since start itself brings up the card and gives the first signal.
    QSignalSpy card(&model, &OnboardingModel::showsPermissionCardChanged);

    model.start();
    EXPECT_TRUE(model.showsPermissionCard()) << "unknown shows the card";
    EXPECT_EQ(card.count(), 1);

    launch.access.answer = FullDiskAccessState::granted;
    model.recheck();
    EXPECT_FALSE(model.showsPermissionCard());
    launch.access.answer = FullDiskAccessState::denied;
    model.recheck();
    EXPECT_TRUE(model.showsPermissionCard()) << "denied shows it again";
    model.recheck();
    // The three signals are shown at start, hidden on granted, and shown again on denied. The last
    // recheck finds denied once more and leaves the count alone.
    EXPECT_EQ(card.count(), 3) << "a repeated answer publishes nothing";

    model.reopen();
    EXPECT_FALSE(model.showsPermissionCard()) << "hidden under the sheet";
    model.finish();
    EXPECT_TRUE(model.showsPermissionCard());

    model.dismissPermissionCard();
    EXPECT_FALSE(model.showsPermissionCard());
    // Dismissal is written to the store at once, without waiting for finish.
    EXPECT_EQ(defaults.object(OnboardingModel::cardDismissedKey), QVariant(true));
    model.reopen();
    model.finish();
    EXPECT_FALSE(model.showsPermissionCard()) << "reopening does not bring the card back";

    Launch next(defaults, FullDiskAccessState::denied);
    next.model->start();
    EXPECT_TRUE(next.model->permissionCardDismissed());
    EXPECT_FALSE(next.model->showsPermissionCard()) << "dismissal outlives the run";
}

// Numbers count as true when they are neither zero nor NaN, so -7 and 2.5 are true. Text counts
// when it reads as yes, true or a nonzero number, with spaces around it allowed, so "done" and "0"
// are false. A missing value, a list, a map or raw bytes read as false.
TEST(OnboardingModel, DamagedStoredValuesReadAsThePlatformReadsBooleans)
{
    const struct
    {
        QVariant stored;
        bool expected;
    } cases[] = {
        {QVariant(), false},
        {QVariant(true), true},
        {QVariant(false), false},
        {QVariant(qlonglong(1)), true},
        {QVariant(qlonglong(0)), false},
        {QVariant(qlonglong(-7)), true},
        {QVariant(0.0), false},
        {QVariant(2.5), true},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), false},
        {QVariant(QStringLiteral("YES")), true},
        {QVariant(QStringLiteral(" true ")), true},
        {QVariant(QStringLiteral("12")), true},
        {QVariant(QStringLiteral("0")), false},
        {QVariant(QStringLiteral("done")), false},
        {QVariant(QVariantList{true}), false},
        {QVariant(QVariantMap{{QStringLiteral("completed"), true}}), false},
        {QVariant(QByteArray("\x01")), false},
    };
    for (const auto &c : cases) {
        // A fresh store for each case, so no value carries over from the one before.
        UserDefaults defaults;
        defaults.setObject(OnboardingModel::completedKey, c.stored);
        // The same value goes under both keys, to show that the two flags follow one reading rule.
        defaults.setObject(OnboardingModel::cardDismissedKey, c.stored);
        Launch launch(defaults);
        EXPECT_EQ(launch.model->completed(), c.expected) << c.stored.toString().toStdString();
        EXPECT_EQ(launch.model->permissionCardDismissed(), c.expected) << c.stored.toString().toStdString();
        launch.model->start();
        // A damaged value that reads as false brings the guide back instead of hiding it.
        EXPECT_EQ(launch.model->isPresented(), !c.expected);
    }
}

TEST(OnboardingModel, FinishWritesOverADamagedValue)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("defaults.json"));
    {
        // This store goes out of scope before the file is opened again, so the later checks rest
        // on what reached the disk and not on memory.
        UserDefaults defaults(file);
        // This text reads as false, so the guide is shown and can be finished.
        defaults.setObject(OnboardingModel::completedKey, QStringLiteral("garbage"));
        Launch launch(defaults);
        launch.model->start();
        ASSERT_TRUE(launch.model->isPresented());
        launch.model->finish();
    }
    UserDefaults reread(file);
    // The stored text has been replaced by a real boolean, not merely by something that reads as
    // true.
    EXPECT_EQ(reread.object(OnboardingModel::completedKey), QVariant(true));
    Launch next(reread);
    next.model->start();
    EXPECT_FALSE(next.model->isPresented());
}

TEST(OnboardingModel, AccessStateTexts)
{
    UserDefaults defaults;
    Launch launch(defaults);
    OnboardingModel &model = *launch.model;
    QSignalSpy changed(&model, &OnboardingModel::fdaStateChanged);
    // The order matters for the count: the model begins as unknown, so starting with granted makes
    // all three calls real changes. Starting with unknown would give two.
    for (const char *state : {"granted", "denied", "unknown"}) {
        model.setFdaStateText(QString::fromLatin1(state));
        EXPECT_EQ(model.fdaStateText(), QString::fromLatin1(state));
    }
    EXPECT_EQ(changed.count(), 3);
    // State names are matched by exact case, so the capital letter makes this text name no state.
    model.setFdaStateText(QStringLiteral("Granted"));
    EXPECT_EQ(model.fdaStateText(), QStringLiteral("unknown")) << "a text that names no state is ignored";
    EXPECT_EQ(changed.count(), 3);
}

// --- The guide's presenter

TEST(OnboardingPresenter, AccessWordsFollowTheState)
{
    UserDefaults defaults;
    Launch launch(defaults);
    OnboardingPresenter presenter;
    presenter.setModel(launch.model.get());
    QSignalSpy changed(&presenter, &OnboardingPresenter::accessChanged);
    const struct
    {
        FullDiskAccessState state;
        // Unknown sets neither this flag nor the next, so two booleans tell three states apart.
        // Code that reads "not granted" as denied would get unknown wrong.
        bool granted;
        bool denied;
        const char *title;   // the permission step's state line
        const char *summary; // the completion step's row
        const char *note;    // beside the state line: never next to a readable home
        // True for denied alone: unknown shares its summary and note but does not suggest a
        // restart.
        bool restartHint;
    } cases[] = {
        {FullDiskAccessState::granted, true, false, "主文件夹可读取", "可读取", "", false},
        {FullDiskAccessState::denied, false, true, "主文件夹不可读取", "不可读取", "基础功能仍可用", true},
        {FullDiskAccessState::unknown, false, false, "未检测到权限", "不可读取", "基础功能仍可用", false},
    };
    for (const auto &c : cases) {
        // Used only to name the failing state in messages.
        const QString raw = rawValue(c.state);
        launch.model->setFdaState(c.state);
        EXPECT_EQ(presenter.accessGranted(), c.granted) << raw.toStdString();
        EXPECT_EQ(presenter.accessDenied(), c.denied) << raw.toStdString();
        EXPECT_EQ(presenter.accessTitle(), QString::fromUtf8(c.title)) << raw.toStdString();
        EXPECT_EQ(presenter.accessSummary(), QString::fromUtf8(c.summary)) << raw.toStdString();
        EXPECT_EQ(presenter.accessNote(), QString::fromUtf8(c.note)) << raw.toStdString();
        EXPECT_EQ(presenter.showsRestartHint(), c.restartHint) << raw.toStdString();
    }
    EXPECT_EQ(changed.count(), 3); // unknown → granted → denied → unknown
    EXPECT_FALSE(OnboardingPresenter::hasAccessSettingsPane());
}

// The guide's moves go to the model, and each change comes back at once, in the same turn.
TEST(OnboardingPresenter, MovesReachTheModelAndChangesComeBackAtOnce)
{
    UserDefaults defaults;
    Launch launch(defaults, FullDiskAccessState::granted);
    OnboardingModel &model = *launch.model;
    OnboardingPresenter presenter;
    presenter.setModel(&model);
    // Attached to the presenter and not the model, so each count shows that a signal was passed
    // on.
    QSignalSpy steps(&presenter, &OnboardingPresenter::stepChanged);
    QSignalSpy presented(&presenter, &OnboardingPresenter::isPresentedChanged);
    QSignalSpy quick(&presenter, &OnboardingPresenter::quickScanChanged);

    model.start();
    EXPECT_TRUE(presenter.isPresented());
    EXPECT_EQ(presented.count(), 1);

    presenter.advance();
    EXPECT_EQ(presenter.step(), Step::Permission);
    // One run came from start and one from advance.
    EXPECT_EQ(launch.access.runs, 2) << "into the permission step with a probe";
    EXPECT_EQ(steps.count(), 1);
    presenter.recheck();
    EXPECT_EQ(launch.access.runs, 3);

    presenter.setQuickScan(false);
    EXPECT_FALSE(model.quickScan());
    EXPECT_FALSE(presenter.quickScan());
    EXPECT_EQ(quick.count(), 1);

    // Called from the permission step, so the guide can be left early and still count as
    // completed.
    presenter.finish();
    EXPECT_TRUE(model.completed());
    EXPECT_FALSE(presenter.isPresented());
    // The first signal was the sheet opening at start, the second its closing here.
    EXPECT_EQ(presented.count(), 2);

    presenter.dismissPermissionCard();
    EXPECT_TRUE(model.permissionCardDismissed());
}

// Without a model it reads as a fresh guide and does nothing; taking a model announces only
// what differs.
TEST(OnboardingPresenter, WithoutAModelAndOnAChangeOfModel)
{
    OnboardingPresenter presenter;
    EXPECT_FALSE(presenter.isPresented());
    EXPECT_EQ(presenter.step(), Step::Welcome);
    EXPECT_FALSE(presenter.accessGranted());
    EXPECT_EQ(presenter.accessTitle(), QStringLiteral("未检测到权限"));
    EXPECT_TRUE(presenter.quickScan());
    // With no model behind it, each of these calls must return without effect. The quick scan
    // choice has nowhere to be kept, so it still reads true afterwards.
    presenter.advance();
    presenter.recheck();
    presenter.finish();
    presenter.dismissPermissionCard();
    presenter.setQuickScan(false);
    EXPECT_TRUE(presenter.quickScan());

    UserDefaults defaults;
    Launch launch(defaults);
    QSignalSpy model(&presenter, &OnboardingPresenter::modelChanged);
    QSignalSpy steps(&presenter, &OnboardingPresenter::stepChanged);
    QSignalSpy access(&presenter, &OnboardingPresenter::accessChanged);
    // This model has not started, so it stands at Welcome with unknown access, just what the
    // presenter showed without one. The model signal fires, but the step and access signals have
    // nothing to report.
    presenter.setModel(launch.model.get()); // a fresh model reads the same
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(steps.count(), 0);
    EXPECT_EQ(access.count(), 0);

    // Brought to the permission step with access granted before it is attached, so that both
    // values differ from what the presenter shows.
    Launch other(defaults, FullDiskAccessState::granted);
    other.model->start();
    other.model->advance();
    presenter.setModel(other.model.get());
    // One signal for each value that differs, however many changes the model went through before
    // it was attached.
    EXPECT_EQ(steps.count(), 1);
    EXPECT_EQ(access.count(), 1);
    EXPECT_EQ(presenter.step(), Step::Permission);

    // The first model no longer speaks through it.
    launch.model->start();
    launch.model->advance();
    // The detached model has moved to the permission step, yet the count holds, so its signals
    // were disconnected on the swap.
    EXPECT_EQ(steps.count(), 1);
    presenter.setModel(launch.model.get());
    presenter.setModel(launch.model.get());
    // The changes are to the first model, to the other, and back to the first. Setting the same
    // model again adds none.
    EXPECT_EQ(model.count(), 3);
}
