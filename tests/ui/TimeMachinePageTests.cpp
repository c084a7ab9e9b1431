/*
 * Checks what the snapshot page shows and allows for a given model state. Each test builds one or
 * more Page objects, which wire a real snapshot model, fed by canned answers, to the presenter
 * under test and to a tester watching the presenter's rows. Most checks inject a ready
 * InitialState and read the presenter's texts and flags directly; the volume and deletion tests
 * also run a read or a removal and wait for the model to finish before looking. After a selection
 * the tests run the event loop once, because the presenter is only expected to have caught up by
 * then.
 */
#include "ViewModels/TimeMachinePagePresenter.h"

#include "Foundation/Localization.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using Kind = TimeMachineSnapshotError::Kind;
using Model = TimeMachineSnapshotModel;
using Listing = TimeMachineSnapshotService::Listing;

// The id ends in n padded to twelve decimal digits, so snapshot 3 has the id ending in
// 000000000003 that DetailTexts compares as text. The size is known by default; tests for an
// unreadable size reset it and set an error code.
TimeMachineSnapshot snapshot(int n, const QDateTime &date)
{
    TimeMachineSnapshot s;
    s.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    s.name = QStringLiteral("root #%1").arg(n);
    s.date = date;
    s.config = QStringLiteral("root");
    s.volume = QStringLiteral("/");
    s.number = quint64(n);
    s.privateBytes = 2'000'000;
    return s;
}

// Dates lie in December 2026 and are UTC, matching the zone Page gives the presenter, so at(17, 0,
// 5) must show as 00:05:00 on any machine.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), QTimeZone::utc());
}

// The member order matters: the presenter and the tester refer to what is declared before them,
// and destruction runs in reverse, so the tester goes first and the model last.
struct Page
{
    Model model;
    TimeMachinePagePresenter presenter;
    QAbstractItemModelTester tester{presenter.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal};

    Page(Model::Environment environment, const Model::InitialState &initial) : model(std::move(environment), initial)
    {
        presenter.setTimeZone(QTimeZone::utc());
        presenter.setModel(&model);
    }
    // Runs before any member is destroyed. Environment closures may still be running on the pool
    // and may refer to a test's local variables, so those must be declared before the Page.
    ~Page() { QThreadPool::globalInstance()->waitForDone(); }

    void settle() { QCoreApplication::processEvents(); }
    QVariant row(int i, const char *role) const { return presenter.rows()->get(i).value(QString::fromLatin1(role)); }
};

// Every read returns the same listing and every removal the same result; an empty removal error
// means success. The volume question stays unset unless a test adds it.
Model::Environment answering(Listing read, std::optional<TimeMachineSnapshotError> removal = {})
{
    Model::Environment environment;
    environment.read = [read] { return read; };
    environment.remove = [removal](const TimeMachineSnapshot &) { return removal; };
    return environment;
}

// The defaults describe an idle page without error, so a case names only what differs: state({a,
// b}, true, false, true, failure) is a loaded list whose latest read failed.
Model::InitialState state(Model::Snapshots snapshots, bool hasLoaded, bool isBusy = false, bool isStale = false,
                          std::optional<TimeMachineSnapshotError> error = std::nullopt)
{
    Model::InitialState initial;
    initial.snapshots = std::move(snapshots);
    initial.hasLoaded = hasLoaded;
    initial.isBusy = isBusy;
    initial.isStale = isStale;
    initial.error = std::move(error);
    return initial;
}

// Newest first. a and b are ten minutes apart but on either side of midnight, while b and c share
// 16 December; the day headers in the timeline test depend on both facts.
const TimeMachineSnapshot a = snapshot(3, at(17, 0, 5)), b = snapshot(2, at(16, 23, 55)), c = snapshot(1, at(16, 9));

TEST(TimeMachinePage, RegionsByModelState)
{
    const TimeMachineSnapshotError failure{Kind::read, QStringLiteral("exit=1"),
                                           TimeMachineSnapshotError::ReadCause::snapperMissing};
    struct Case
    {
        const char *name;
        Model::InitialState state;
        const char *count;
        const char *button;
        bool invitation, list, empty, staleNote, error;
    };
    // The count is given only for a loaded list that is not stale: the stale case holds two
    // snapshots and still reads as unknown. The button title turns on hasLoaded alone, so a failed
    // first read keeps the first title. The stale note needs a loaded list as well, which is why
    // the failed first read, though stale, shows only the error.
    const Case cases[] = {
        {"never read", state({}, false), "快照数量未知", "读取快照", true, false, false, false, false},
        {"first read running", state({}, false, true), "快照数量未知", "读取快照", false, false, false, false, false},
        {"first read failed", state({}, false, false, true, failure), "快照数量未知", "读取快照", false, false, false,
         false, true},
        {"loaded", state({a, b, c}, true), "3 个本地快照", "刷新", false, true, false, false, false},
        {"loaded, empty", state({}, true), "0 个本地快照", "刷新", false, false, true, false, false},
        {"stale", state({a, b}, true, false, true, failure), "快照数量未知", "刷新", false, true, false, true, true},
        {"stale and empty", state({}, true, false, true, failure), "快照数量未知", "刷新", false, false, false, true,
         true},
    };
    for (const Case &c : cases) {
        Page page(answering(Listing(Model::Snapshots{})), c.state);
        const auto &p = page.presenter;
        EXPECT_EQ(p.countText(), QString::fromUtf8(c.count)) << c.name;
        EXPECT_EQ(p.readButtonTitle(), QString::fromUtf8(c.button)) << c.name;
        EXPECT_EQ(p.showsInvitation(), c.invitation) << c.name;
        EXPECT_EQ(p.showsList(), c.list) << c.name;
        EXPECT_EQ(p.showsEmpty(), c.empty) << c.name;
        EXPECT_EQ(p.showsStaleNote(), c.staleNote) << c.name;
        EXPECT_EQ(!p.errorText().isEmpty(), c.error) << c.name;
        if (c.error) {
            EXPECT_TRUE(p.errorText().contains(QStringLiteral("snapper"))) << c.name;
        }
    }
}

// The caption joins the known facts with a middle dot and drops what is unknown together with its
// separator, so an empty file system name with snapper installed gives just snapper.
TEST(TimeMachinePage, TheVolumeCardNamesOnlyWhatWasFound)
{
    using Facts = TimeMachineSnapshotService::VolumeFacts;
    const struct
    {
        const char *name;
        std::optional<Facts> facts;
        const char *caption;
    } cases[] = {
        {"btrfs with snapper", Facts{QStringLiteral("btrfs"), true}, "btrfs · snapper"},
        {"ext4 without snapper", Facts{QStringLiteral("ext4"), false}, "ext4"},
        {"snapper on an unreadable root", Facts{QString(), true}, "snapper"},
        {"nothing known", Facts{}, ""},
        {"no way to ask", std::nullopt, ""},
    };
    for (const auto &c : cases) {
        Model::Environment environment = answering(Listing(Model::Snapshots{}));
        if (c.facts)
            environment.volume = [facts = *c.facts] { return facts; };
        Page page(std::move(environment), state({}, false));
        EXPECT_EQ(page.presenter.volumeCaption(), QString::fromUtf8(c.caption)) << c.name;
    }

    // Each read asks again: snapper installed meanwhile shows at the next read.
    Facts facts{QStringLiteral("ext4"), false};
    Model::Environment environment = answering(Listing(Model::Snapshots{}));
    // Captured by reference, so that the change made below reaches the next call. The Page is
    // declared after facts and waits for the pool in its destructor, so no call outlives the
    // variable.
    environment.volume = [&facts] { return facts; };
    Page page(std::move(environment), state({}, false));
    facts.snapperInstalled = true;
    // Connected before the refresh so that the signal cannot be missed; wait runs the event loop
    // for up to five seconds.
    QSignalSpy finished(&page.model, &Model::finished);
    page.presenter.refresh();
    ASSERT_TRUE(finished.wait());
    page.settle();
    EXPECT_EQ(page.presenter.volumeCaption(), QStringLiteral("ext4 · snapper"));
}

TEST(TimeMachinePage, TimelineDaysAndSelection)
{
    Page page(answering(Listing(Model::Snapshots{})), state({a, b, c}, true));
    ASSERT_EQ(page.presenter.rows()->count(), 3);
    // Just after and just before midnight are different days; a header above each day's newest.
    EXPECT_FALSE(page.row(0, "dayText").toString().isEmpty());
    EXPECT_FALSE(page.row(1, "dayText").toString().isEmpty());
    EXPECT_TRUE(page.row(2, "dayText").toString().isEmpty());
    EXPECT_EQ(page.row(0, "timeText"), QStringLiteral("00:05:00"));
    EXPECT_TRUE(page.row(0, "isNewest").toBool());
    EXPECT_FALSE(page.row(1, "isNewest").toBool());
    EXPECT_TRUE(page.row(0, "selected").toBool());

    page.presenter.select(c.id.toString());
    page.settle();
    EXPECT_FALSE(page.row(0, "selected").toBool());
    EXPECT_TRUE(page.row(2, "selected").toBool());
    EXPECT_TRUE(page.presenter.deleteEnabled());
    EXPECT_EQ(page.presenter.deletionNote(),
              QStringLiteral("删除此项会失去这个本地还原点。实际回收空间无法按快照数量推算。"));

    page.presenter.select(QUuid::createUuid().toString()); // not listed: no detail, no fallback
    page.settle();
    EXPECT_FALSE(page.presenter.hasSelection());
    EXPECT_TRUE(page.presenter.identityLines().isEmpty());
    EXPECT_FALSE(page.presenter.deleteEnabled());
}

TEST(TimeMachinePage, DetailTexts)
{
    TimeMachineSnapshot quotaOff = snapshot(5, at(15, 8));
    quotaOff.privateBytes.reset();
    // ENODATA leads to the note about quotas, while the 13 used further down leads to the one
    // about permissions.
    quotaOff.sizeErrorCode = ENODATA;
    quotaOff.description = QStringLiteral("before upgrade");
    TimeMachineSnapshot denied = snapshot(4, at(14, 8));
    denied.privateBytes.reset();
    denied.sizeErrorCode = 13;
    Page page(answering(Listing(Model::Snapshots{})), state({a, quotaOff, denied}, true));
    auto &p = page.presenter;

    EXPECT_EQ(p.deletionNote(), QStringLiteral("默认保留最近一次快照，供本机恢复使用。"));
    EXPECT_FALSE(p.deleteEnabled());
    EXPECT_EQ(p.sizeNote(), QStringLiteral("快照独占大小，不等于删除后立即释放的空间。"));
    // Name and id; a third line with the error number appears when the size could not be read, as
    // the next two selections show.
    EXPECT_EQ(p.identityLines().size(), 2);
    EXPECT_EQ(p.identityLines().at(1), QStringLiteral("00000000-0000-4000-8000-000000000003"));
    EXPECT_EQ(p.volumeText(), QStringLiteral("启动数据卷"));
    EXPECT_TRUE(p.descriptionText().isEmpty());

    p.select(quotaOff.id.toString());
    page.settle();
    EXPECT_EQ(p.sizeText(), QStringLiteral("无法读取"));
    EXPECT_TRUE(p.sizeNote().contains(QStringLiteral("配额")));
    EXPECT_EQ(p.descriptionText(), QStringLiteral("before upgrade"));
    EXPECT_EQ(page.row(1, "descriptionText"), QStringLiteral("before upgrade"));
    EXPECT_EQ(p.identityLines(), QStringList({"root #5", "00000000-0000-4000-8000-000000000005",
                                              QStringLiteral("qgroup size errno=%1").arg(ENODATA)}));

    p.select(denied.id.toString());
    page.settle();
    EXPECT_EQ(p.sizeNote(), QStringLiteral("系统未返回此快照的大小，请检查权限后刷新。"));
    EXPECT_EQ(p.identityLines().last(), QStringLiteral("qgroup size errno=13"));
}

// A data volume is named by its mount point, in the detail and in the confirmation; the
// description shows in full in the detail and on one line in the timeline.
TEST(TimeMachinePage, DataVolumeAndDescription)
{
    TimeMachineSnapshot data = snapshot(6, at(12, 8));
    data.config = QStringLiteral("home");
    data.volume = QStringLiteral("/home");
    data.name = QStringLiteral("home #6");
    // The line break and the double space show whether the timeline folds each run of white space
    // into one space while the detail keeps the text as it is.
    data.description = QStringLiteral("before\nupgrade  of apt");
    Page page(answering(Listing(Model::Snapshots{})), state({a, data}, true));
    auto &p = page.presenter;
    p.select(data.id.toString());
    page.settle();
    EXPECT_EQ(p.volumeText(), QStringLiteral("/home"));
    EXPECT_EQ(p.descriptionText(), QStringLiteral("before\nupgrade  of apt"));
    EXPECT_EQ(page.row(1, "descriptionText"), QStringLiteral("before upgrade of apt"));
    p.requestDeletion();
    ASSERT_TRUE(p.confirmingDeletion());
    EXPECT_EQ(p.confirmationMessage(),
              QStringLiteral(
                  "将删除 /home 上 2026/12/12 08:00:00 的本地还原点。操作无法撤销，不会移入废纸篓，外置备份不在"
                  "操作范围内。需要管理员授权。"));
    p.cancelDeletion();

    // A record of no volume falls back to its configuration.
    data.volume.clear();
    Page bare(answering(Listing(Model::Snapshots{})), state({a, data}, true));
    bare.presenter.select(data.id.toString());
    bare.settle();
    EXPECT_EQ(bare.presenter.volumeText(), QStringLiteral("snapper 配置「home」"));
}

TEST(TimeMachinePage, ConfirmedDeletionRunsOnceCancelledNone)
{
    int removals = 0;
    // The read that follows the removal no longer lists c, and that listing is what brings the
    // rows from three to two.
    Model::Environment environment = answering(Listing({a, b}));
    environment.remove = [&removals](const TimeMachineSnapshot &) {
        ++removals;
        return std::optional<TimeMachineSnapshotError>();
    };
    Page page(environment, state({a, b, c}, true));
    auto &p = page.presenter;

    p.requestDeletion(); // the newest: not offered
    EXPECT_FALSE(p.confirmingDeletion());

    p.select(c.id.toString());
    page.settle();
    p.requestDeletion();
    ASSERT_TRUE(p.confirmingDeletion());
    EXPECT_TRUE(p.confirmationMessage().startsWith(QStringLiteral("将删除启动数据卷上 ")));
    EXPECT_TRUE(p.confirmationMessage().contains(QStringLiteral("09:00:00")));
    p.cancelDeletion();
    EXPECT_FALSE(p.confirmingDeletion());

    // The first request was cancelled, so a final count of one shows that cancelling ran no
    // removal.
    p.requestDeletion();
    p.confirmDeletion();
    EXPECT_FALSE(p.confirmingDeletion());
    EXPECT_TRUE(p.isBusy());
    EXPECT_FALSE(p.deleteEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.isBusy(); }, 30000));
    page.settle();
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(p.notice(), QStringLiteral("已提交快照删除请求。系统可能仍在处理，实际回收空间未估算。"));
    EXPECT_EQ(p.rows()->count(), 2);
}

} // namespace
