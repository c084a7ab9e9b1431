#include "ViewModels/OnboardingModel.h"

#include "Platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Step = OnboardingModel::Step;

// A probe whose answer the test sets, counting its runs.
struct ScriptedAccess
{
    FullDiskAccessState answer = FullDiskAccessState::denied;
    int runs = 0;

    FullDiskAccessProbe probe()
    {
        // The walk asks `exists` first for every place; the first place stands for all.
        return FullDiskAccessProbe(
            [this](const QString &) { return answer == FullDiskAccessState::granted; },
            [this](const QString &path) {
                if (path == FullDiskAccessProbe::probePaths().constFirst())
                    ++runs;
                return answer != FullDiskAccessState::unknown && path == FullDiskAccessProbe::probePaths().constFirst();
            });
    }
};

struct Launch
{
    UserDefaults &defaults;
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

    launch.access.answer = FullDiskAccessState::granted;
    model.start();
    EXPECT_EQ(launch.access.runs, 1) << "a second start does nothing, not even a probe";
    EXPECT_EQ(model.fdaState(), FullDiskAccessState::denied);
    EXPECT_FALSE(defaults.contains(OnboardingModel::completedKey));
}

TEST(OnboardingModel, StepsAdvanceInOrderAndStopAtComplete)
{
    UserDefaults defaults;
    Launch launch(defaults, FullDiskAccessState::unknown);
    OnboardingModel &model = *launch.model;
    model.start();
    QSignalSpy steps(&model, &OnboardingModel::stepChanged);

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
    EXPECT_EQ(steps.count(), 3);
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
    model.finish();
    EXPECT_FALSE(model.isPresented());
    EXPECT_TRUE(model.completed());
    EXPECT_EQ(model.step(), Step::Scan);
    EXPECT_EQ(defaults.object(OnboardingModel::completedKey), QVariant(true));
    EXPECT_TRUE(model.showsPermissionCard()) << "started, sheet closed, access denied, not dismissed";

    // Next launch: no guide, the card again while access is missing.
    Launch next(defaults);
    EXPECT_TRUE(next.model->completed());
    next.model->start();
    EXPECT_FALSE(next.model->isPresented());
    EXPECT_EQ(next.access.runs, 1) << "a completed guide still probes at start";
    EXPECT_TRUE(next.model->showsPermissionCard());
}

TEST(OnboardingModel, QuittingMidGuideStartsOverAtWelcome)
{
    UserDefaults defaults;
    {
        Launch launch(defaults);
        launch.model->start();
        launch.model->advance();
        launch.model->advance();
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
    defaults.setBool(OnboardingModel::completedKey, true);
    Launch launch(defaults);
    OnboardingModel &model = *launch.model;
    model.start();
    ASSERT_FALSE(model.isPresented());
    model.setQuickScan(false);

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
    next.model->start();
    EXPECT_FALSE(next.model->isPresented());
}

TEST(OnboardingModel, PermissionCardFollowsEveryCondition)
{
    UserDefaults defaults;
    defaults.setBool(OnboardingModel::completedKey, true);
    Launch launch(defaults, FullDiskAccessState::unknown);
    OnboardingModel &model = *launch.model;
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
    EXPECT_EQ(card.count(), 3) << "a repeated answer publishes nothing";

    model.reopen();
    EXPECT_FALSE(model.showsPermissionCard()) << "hidden under the sheet";
    model.finish();
    EXPECT_TRUE(model.showsPermissionCard());

    model.dismissPermissionCard();
    EXPECT_FALSE(model.showsPermissionCard());
    EXPECT_EQ(defaults.object(OnboardingModel::cardDismissedKey), QVariant(true));
    model.reopen();
    model.finish();
    EXPECT_FALSE(model.showsPermissionCard()) << "reopening does not bring the card back";

    Launch next(defaults, FullDiskAccessState::denied);
    next.model->start();
    EXPECT_TRUE(next.model->permissionCardDismissed());
    EXPECT_FALSE(next.model->showsPermissionCard()) << "dismissal outlives the run";
}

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
        UserDefaults defaults;
        defaults.setObject(OnboardingModel::completedKey, c.stored);
        defaults.setObject(OnboardingModel::cardDismissedKey, c.stored);
        Launch launch(defaults);
        EXPECT_EQ(launch.model->completed(), c.expected) << c.stored.toString().toStdString();
        EXPECT_EQ(launch.model->permissionCardDismissed(), c.expected) << c.stored.toString().toStdString();
        launch.model->start();
        EXPECT_EQ(launch.model->isPresented(), !c.expected);
    }
}

TEST(OnboardingModel, FinishWritesOverADamagedValue)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("defaults.json"));
    {
        UserDefaults defaults(file);
        defaults.setObject(OnboardingModel::completedKey, QStringLiteral("garbage"));
        Launch launch(defaults);
        launch.model->start();
        ASSERT_TRUE(launch.model->isPresented());
        launch.model->finish();
    }
    UserDefaults reread(file);
    EXPECT_EQ(reread.object(OnboardingModel::completedKey), QVariant(true));
    Launch next(reread);
    next.model->start();
    EXPECT_FALSE(next.model->isPresented());
}

TEST(OnboardingModel, AccessTextsFollowTheState)
{
    UserDefaults defaults;
    Launch launch(defaults);
    OnboardingModel &model = *launch.model;
    const struct
    {
        const char *state;
        bool granted;
        const char *title;
        bool restartHint;
    } cases[] = {
        {"granted", true, "已授权", false},
        {"denied", false, "未授权", true},
        {"unknown", false, "未检测到权限", false},
    };
    for (const auto &c : cases) {
        model.setFdaStateText(QString::fromLatin1(c.state));
        EXPECT_EQ(model.fdaStateText(), QString::fromLatin1(c.state));
        EXPECT_EQ(model.accessGranted(), c.granted) << c.state;
        EXPECT_EQ(model.accessTitle(), QString::fromUtf8(c.title)) << c.state;
        EXPECT_EQ(model.showsRestartHint(), c.restartHint) << c.state;
    }
    model.setFdaStateText(QStringLiteral("Granted"));
    EXPECT_EQ(model.fdaStateText(), QStringLiteral("unknown")) << "a text that names no state is ignored";
    EXPECT_FALSE(OnboardingModel::hasAccessSettingsPane());
}
