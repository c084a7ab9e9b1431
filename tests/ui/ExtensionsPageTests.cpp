#include "ViewModels/ExtensionsPagePresenter.h"

#include "Foundation/Localization.h"

#include <QAbstractItemModelTester>
#include <QMutex>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

AppExtension extension(const QString &id, const QString &host, ExtensionPurpose purpose, bool enabled = true)
{
    AppExtension out;
    out.id = id;
    out.name = id.section(u'.', -1);
    out.hostApp = host;
    out.version = QStringLiteral("1.0");
    out.path = QStringLiteral("/Applications/%1.app/Contents/PlugIns/%2.appex").arg(host, out.name);
    out.enabled = enabled;
    out.purpose = purpose;
    return out;
}

// A pluginkit stand-in: the listing it answers, and the switches asked of it.
struct FakeTool
{
    QMutex mutex;
    AppExtensions::Listing listing;
    bool switchSucceeds = true;
    QStringList switches;

    ExtensionsModel::Environment environment(const std::shared_ptr<FakeTool> &self)
    {
        ExtensionsModel::Environment out;
        out.list = [self] {
            QMutexLocker lock(&self->mutex);
            return self->listing;
        };
        out.setEnabled = [self](const QString &id, bool enabled) {
            QMutexLocker lock(&self->mutex);
            self->switches.append((enabled ? QStringLiteral("use ") : QStringLiteral("ignore ")) + id);
            // The tool changed the state: the next listing shows it.
            if (self->switchSucceeds) {
                for (AppExtension &item : self->listing.items) {
                    if (item.id == id)
                        item.enabled = enabled;
                }
            }
            return self->switchSucceeds;
        };
        return out;
    }
};

QStringList keys(const ExtensionsPagePresenter &presenter)
{
    QStringList out;
    for (int row = 0; row < presenter.rows()->count(); ++row)
        out.append(presenter.rows()->get(row).value(QStringLiteral("rowKey")).toString());
    return out;
}

class ExtensionsPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tool->listing.items =
            {extension(QStringLiteral("com.a.Share"), QStringLiteral("Alpha"), ExtensionPurpose::share),
             extension(QStringLiteral("com.a.Sync"), QStringLiteral("Alpha"), ExtensionPurpose::finderSync, false),
             extension(QStringLiteral("com.b.Look"), QStringLiteral("Beta"), ExtensionPurpose::quickLook)};
        model = new ExtensionsModel(tool->environment(tool), &owner);
        presenter.setModel(model);
    }

    void appearAndWait()
    {
        presenter.appear();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isScanning() && presenter.listState() != u"loading"; }));
        QCoreApplication::processEvents();
    }

    std::shared_ptr<FakeTool> tool = std::make_shared<FakeTool>();
    QObject owner;
    ExtensionsModel *model = nullptr;
    ExtensionsPagePresenter presenter;
    QAbstractItemModelTester tester{presenter.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(ExtensionsPage, ListsGroupsInPurposeOrderWithCounts)
{
    EXPECT_EQ(presenter.listState(), QStringLiteral("empty"));
    presenter.appear();
    EXPECT_EQ(presenter.listState(), QStringLiteral("loading"));
    appearAndWait();
    EXPECT_EQ(presenter.listState(), QStringLiteral("list"));
    EXPECT_EQ(keys(presenter), (QStringList{QStringLiteral("group:finderSync"), QStringLiteral("item:com.a.Sync"),
                                            QStringLiteral("group:share"), QStringLiteral("item:com.a.Share"),
                                            QStringLiteral("group:quickLook"), QStringLiteral("item:com.b.Look")}));
    EXPECT_EQ(presenter.countText(), QStringLiteral("3 个扩展 · 2 个已启用"));
    const QVariantMap finder = presenter.rows()->get(0);
    EXPECT_EQ(finder.value(QStringLiteral("title")), QStringLiteral("Finder 同步"));
    EXPECT_EQ(finder.value(QStringLiteral("countText")), QStringLiteral("1 个 · 已启用 0 个"));
    EXPECT_EQ(finder.value(QStringLiteral("symbol")), QStringLiteral("folder"));
    EXPECT_EQ(finder.value(QStringLiteral("tint")), QStringLiteral("green"));
    EXPECT_EQ(finder.value(QStringLiteral("helpText")), QStringLiteral("折叠 Finder 同步"));
    EXPECT_EQ(presenter.rows()->get(1).value(QStringLiteral("stateText")), QStringLiteral("已停用"));
    EXPECT_EQ(presenter.rows()->get(3).value(QStringLiteral("stateText")), QStringLiteral("已启用"));
    EXPECT_FALSE(presenter.showsNote());

    // Collapsing keeps only the header; it stays collapsed across a new listing.
    presenter.toggleGroup(QStringLiteral("share"));
    EXPECT_FALSE(keys(presenter).contains(QStringLiteral("item:com.a.Share")));
    EXPECT_EQ(presenter.rows()->get(2).value(QStringLiteral("helpText")), QStringLiteral("展开 分享扩展"));
    appearAndWait();
    EXPECT_FALSE(keys(presenter).contains(QStringLiteral("item:com.a.Share")));
    presenter.toggleGroup(QStringLiteral("nonsense")); // ignored
    presenter.toggleExpanded(QStringLiteral("com.b.Look"));
    EXPECT_TRUE(presenter.rows()->get(4).value(QStringLiteral("expanded")).toBool());
}

TEST_F(ExtensionsPage, SearchOpensGroupsAndMatchesAndKeepsThemOpen)
{
    appearAndWait();
    presenter.toggleGroup(QStringLiteral("quickLook"));

    presenter.setQuery(QStringLiteral("   "));
    EXPECT_TRUE(presenter.showsMatchCounter());
    EXPECT_EQ(presenter.matchText(), QStringLiteral("3/3"));
    // Blank: nothing opens.
    EXPECT_FALSE(keys(presenter).contains(QStringLiteral("item:com.b.Look")));

    presenter.setQuery(QStringLiteral("beta"));
    EXPECT_EQ(presenter.matchText(), QStringLiteral("1/3"));
    EXPECT_EQ(presenter.matchAccessibleText(), QStringLiteral("匹配 1 个，共 3 个"));
    EXPECT_EQ(keys(presenter), (QStringList{QStringLiteral("group:quickLook"), QStringLiteral("item:com.b.Look")}));
    EXPECT_TRUE(presenter.rows()->get(1).value(QStringLiteral("expanded")).toBool());
    // The counts stay the totals.
    EXPECT_EQ(presenter.countText(), QStringLiteral("3 个扩展 · 2 个已启用"));

    presenter.setQuery(QStringLiteral("nothing at all"));
    EXPECT_FALSE(presenter.hasMatches());
    EXPECT_EQ(presenter.rows()->count(), 0);
    EXPECT_EQ(presenter.listState(), QStringLiteral("list"));

    presenter.clearQuery();
    EXPECT_FALSE(presenter.showsMatchCounter());
    EXPECT_TRUE(presenter.rows()->get(5).value(QStringLiteral("expanded")).toBool()); // com.b.Look stays open
}

TEST_F(ExtensionsPage, SwitchRunsOnceThenListsAgain)
{
    appearAndWait();
    presenter.requestSwitch(QStringLiteral("com.a.Sync"));
    presenter.requestSwitch(QStringLiteral("com.a.Share")); // a switch runs: ignored
    EXPECT_FALSE(presenter.switchesEnabled());
    QCoreApplication::processEvents();
    EXPECT_TRUE(presenter.rows()->get(1).value(QStringLiteral("pending")).toBool());
    EXPECT_EQ(presenter.rows()->get(1).value(QStringLiteral("stateText")), QStringLiteral("处理中…"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isWorking() && !model->isScanning(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(tool->switches, QStringList{QStringLiteral("use com.a.Sync")});
    EXPECT_TRUE(presenter.rows()->get(1).value(QStringLiteral("isEnabled")).toBool());
    EXPECT_FALSE(presenter.rows()->get(1).value(QStringLiteral("pending")).toBool());
    EXPECT_FALSE(presenter.showsNote());

    // A refused switch leaves a note that the listing after it keeps.
    tool->switchSucceeds = false;
    presenter.requestSwitch(QStringLiteral("com.b.Look"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isWorking() && !model->isScanning(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(presenter.noteText(), QStringLiteral("切换失败：请确认 App 未被沙盒限制，或到系统设置中手动管理。"));
    EXPECT_EQ(tool->switches.last(), QStringLiteral("ignore com.b.Look"));
}

TEST_F(ExtensionsPage, EmptyListingsSayWhy)
{
    tool->listing = {};
    appearAndWait();
    EXPECT_EQ(presenter.listState(), QStringLiteral("empty"));
    EXPECT_EQ(presenter.noteText(), QStringLiteral("没有找到可管理的第三方扩展。"));
    EXPECT_TRUE(presenter.emptyReason().isEmpty());

    tool->listing.toolMissing = true;
    appearAndWait();
    EXPECT_EQ(presenter.emptyReason(),
              QStringLiteral("未找到 /usr/bin/pluginkit：这台电脑的系统不提供程序扩展，没有可列出的扩展。"));
}
