#include "ViewModels/ExtensionsPagePresenter.h"

#include "Foundation/Localization.h"

#include "support/ProcessFixtures.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QMutex>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int waitLimit = 30'000; // ms; only a ceiling for a hung test

// Makes up an entry without a file behind it. The name is the last part of the id, so
// "com.a.Share" in host "Alpha" becomes "Share" at
// /Applications/Alpha.app/Contents/PlugIns/Share.appex.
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
    // Both functions of the environment lock this, so the model may call them from another thread
    // than the test's.
    QMutex mutex;
    AppExtensions::Listing listing;
    // When false, a switch is still recorded but is answered with a failure, and the listing stays
    // as it was.
    bool switchSucceeds = true;
    // The requests in the order they came, written as "use" or "ignore" followed by the id.
    QStringList switches;

    // The functions hold the tool through the shared pointer passed in, so it lives as long as the
    // model that keeps them. Capturing this would not give that.
    ExtensionsModel::Environment environment(const std::shared_ptr<FakeTool> &self)
    {
        ExtensionsModel::Environment out;
        out.list = [self] {
            QMutexLocker lock(&self->mutex);
            // The copy is made before the lock is released, so the caller gets a listing that
            // later switches cannot change.
            return self->listing;
        };
        out.setEnabled = [self](const AppExtension &asked, bool enabled) {
            const QString &id = asked.id;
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

// Flattens the rows to their keys, "group:" with a purpose or "item:" with an id, so one
// comparison covers grouping, order and what is hidden.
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
        // Set without the lock because no model exists yet that could read it. Three extensions
        // with Sync off give the totals 3 and 2 used below.
        tool->listing.items =
            {extension(QStringLiteral("com.a.Share"), QStringLiteral("Alpha"), ExtensionPurpose::share),
             extension(QStringLiteral("com.a.Sync"), QStringLiteral("Alpha"), ExtensionPurpose::finderSync, false),
             extension(QStringLiteral("com.b.Look"), QStringLiteral("Beta"), ExtensionPurpose::quickLook)};
        model = new ExtensionsModel(tool->environment(tool), &owner);
        presenter.setModel(model);
    }

    // Waits for the model and the presenter both, since the end of a scan alone does not mean the
    // page has taken the result over. A failed ASSERT leaves just this helper, and the calling
    // test goes on.
    void appearAndWait()
    {
        presenter.appear();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !model->isScanning() && presenter.listState() != u"loading"; }, waitLimit));
        QCoreApplication::processEvents();
    }

    std::shared_ptr<FakeTool> tool = std::make_shared<FakeTool>();
    // Deletes the model. It is declared before the presenter, so the presenter is destroyed first
    // and does not outlive the model it shows.
    QObject owner;
    ExtensionsModel *model = nullptr;
    ExtensionsPagePresenter presenter;
    // Checks the row model's consistency at each of its signals and aborts on a breach, so wrong
    // insert or remove ranges fail tests that do not look for them.
    QAbstractItemModelTester tester{presenter.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(ExtensionsPage, ListsGroupsInPurposeOrderWithCounts)
{
    EXPECT_EQ(presenter.listState(), QStringLiteral("empty"));
    presenter.appear();
    // The loading state shows at once, before any event is processed. The helper then asks the
    // page to appear again while the first request is still fresh.
    EXPECT_EQ(presenter.listState(), QStringLiteral("loading"));
    appearAndWait();
    EXPECT_EQ(presenter.listState(), QStringLiteral("list"));
    // The tool lists Share before Sync, but the groups follow the order of purposes, so the Finder
    // group comes first.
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
    // Rows 1 and 3 are the items Sync and Share; row 2 between them is the header of the share
    // group.
    EXPECT_EQ(presenter.rows()->get(1).value(QStringLiteral("stateText")), QStringLiteral("已停用"));
    EXPECT_EQ(presenter.rows()->get(3).value(QStringLiteral("stateText")), QStringLiteral("已启用"));
    EXPECT_FALSE(presenter.showsNote());

    // Collapsing keeps only the header; it stays collapsed across a new listing.
    presenter.toggleGroup(QStringLiteral("share"));
    EXPECT_FALSE(keys(presenter).contains(QStringLiteral("item:com.a.Share")));
    // The header keeps index 2 because nothing above it changed, and its help text now offers to
    // open the group.
    EXPECT_EQ(presenter.rows()->get(2).value(QStringLiteral("helpText")), QStringLiteral("展开 分享扩展"));
    appearAndWait();
    EXPECT_FALSE(keys(presenter).contains(QStringLiteral("item:com.a.Share")));
    presenter.toggleGroup(QStringLiteral("nonsense")); // ignored
    presenter.toggleExpanded(QStringLiteral("com.b.Look"));
    // With Share hidden, the rows are two for Finder, the share header, the quickLook header and
    // then Look, which puts Look at index 4.
    EXPECT_TRUE(presenter.rows()->get(4).value(QStringLiteral("expanded")).toBool());
}

TEST_F(ExtensionsPage, SearchOpensGroupsAndMatchesAndKeepsThemOpen)
{
    appearAndWait();
    // Collapsed beforehand, so that the search below has a closed group to open.
    presenter.toggleGroup(QStringLiteral("quickLook"));

    // Spaces alone bring up the counter and match everything, 3 of 3.
    presenter.setQuery(QStringLiteral("   "));
    EXPECT_TRUE(presenter.showsMatchCounter());
    EXPECT_EQ(presenter.matchText(), QStringLiteral("3/3"));
    // Blank: nothing opens.
    EXPECT_FALSE(keys(presenter).contains(QStringLiteral("item:com.b.Look")));

    presenter.setQuery(QStringLiteral("beta"));
    // The word is found through the host app "Beta"; neither the id "com.b.Look" nor the name
    // "Look" contains it.
    EXPECT_EQ(presenter.matchText(), QStringLiteral("1/3"));
    EXPECT_EQ(presenter.matchAccessibleText(), QStringLiteral("匹配 1 个，共 3 个"));
    // Groups without a match lose their header as well, and the collapsed quickLook group is
    // opened for its match.
    EXPECT_EQ(keys(presenter), (QStringList{QStringLiteral("group:quickLook"), QStringLiteral("item:com.b.Look")}));
    EXPECT_TRUE(presenter.rows()->get(1).value(QStringLiteral("expanded")).toBool());
    // The counts stay the totals.
    EXPECT_EQ(presenter.countText(), QStringLiteral("3 个扩展 · 2 个已启用"));

    presenter.setQuery(QStringLiteral("nothing at all"));
    EXPECT_FALSE(presenter.hasMatches());
    EXPECT_EQ(presenter.rows()->count(), 0);
    // A search without matches is not an empty listing: the page stays in its list state with no
    // rows.
    EXPECT_EQ(presenter.listState(), QStringLiteral("list"));

    presenter.clearQuery();
    EXPECT_FALSE(presenter.showsMatchCounter());
    // All six rows are back. Look at index 5 shows that the group collapsed before the search
    // stays open too.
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
    // The switch is followed by a listing, so both have to end; stopping at the switch could read
    // the old state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isWorking() && !model->isScanning(); }, waitLimit));
    QCoreApplication::processEvents();
    // A single entry proves that the second request was dropped and not kept for later.
    EXPECT_EQ(tool->switches, QStringList{QStringLiteral("use com.a.Sync")});
    EXPECT_TRUE(presenter.rows()->get(1).value(QStringLiteral("isEnabled")).toBool());
    EXPECT_FALSE(presenter.rows()->get(1).value(QStringLiteral("pending")).toBool());
    EXPECT_FALSE(presenter.showsNote());

    // A refused switch leaves a note that the listing after it keeps.
    tool->switchSucceeds = false;
    presenter.requestSwitch(QStringLiteral("com.b.Look"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isWorking() && !model->isScanning(); }, waitLimit));
    QCoreApplication::processEvents();
    EXPECT_EQ(presenter.noteText(),
              QStringLiteral("切换失败：pluginkit 没有完成切换，请确认扩展所属的 App 仍已安装后重试。"));
    // Look was enabled, so the request asked to turn it off. It is recorded although the tool
    // refused it.
    EXPECT_EQ(tool->switches.last(), QStringLiteral("ignore com.b.Look"));
}

TEST_F(ExtensionsPage, EmptyListingsSayWhy)
{
    // Replaces the fixture's three items before any scan has been started.
    tool->listing = {};
    appearAndWait();
    EXPECT_EQ(presenter.listState(), QStringLiteral("empty"));
    EXPECT_EQ(presenter.noteText(), QStringLiteral("没有找到可管理的第三方扩展。"));
    EXPECT_FALSE(presenter.showsNote()) << "the empty card says it already";
    EXPECT_TRUE(presenter.emptyReason().isEmpty());

    // The reason appears once the listing says that a tool is missing, and it joins the missing
    // names with "、".
    tool->listing.toolMissing = true;
    tool->listing.missing = {QStringLiteral("gnome-extensions"), QStringLiteral("gsettings")};
    appearAndWait();
    EXPECT_EQ(presenter.emptyReason(),
              QStringLiteral("未找到 gnome-extensions、gsettings：这台电脑没有 GNOME Shell，没有可列出的扩展。"));
}

// The model on its own adapters: a missing pluginkit, fake gsettings and gnome-extensions that
// keep the shell's keys in files, and a fixture extension folder.
// Whenever the model or the presenter says it changed, the rows, the counter and the list's
// state read as one listing: never the counts of a new listing above the rows of the old one.
TEST_F(ExtensionsPage, RowsAndCountsComeFromOneListing)
{
    QStringList mixed;
    // Counts the item rows afresh and compares them with the text and state shown beside them.
    // Rows in a collapsed group would be missing from this count, so every group has to stay open
    // here.
    const auto check = [&](const char *when) {
        qint64 items = 0;
        qint64 enabled = 0;
        for (const ExtensionListRow &row : presenter.rowRecords()) {
            if (!row.isGroup) {
                ++items;
                enabled += row.item.enabled;
            }
        }
        const QString counted = QStringLiteral("%1 个扩展 · %2 个已启用").arg(items).arg(enabled);
        const bool listed = presenter.listState() == u"list";
        if (presenter.countText() != counted || listed != (items > 0))
            mixed << QStringLiteral("%1: \"%2\" and %3 beside %4 rows")
                         .arg(when, presenter.countText(), presenter.listState())
                         .arg(items);
    };
    QObject::connect(model, &ExtensionsModel::changed, model, [&] { check("model"); });
    QObject::connect(&presenter, &ExtensionsPagePresenter::changed, &presenter, [&] { check("presenter"); });

    appearAndWait();
    EXPECT_EQ(presenter.countText(), QStringLiteral("3 个扩展 · 2 个已启用"));
    {
        // The lock is confined to this block: the next scan takes the same mutex in the tool's
        // list function, and holding it during the wait would block that scan.
        QMutexLocker lock(&tool->mutex);
        // The last item is Look, which is enabled, so both figures drop by one, from 3 and 2 to 2
        // and 1.
        tool->listing.items.removeLast();
    }
    appearAndWait();
    EXPECT_EQ(presenter.countText(), QStringLiteral("2 个扩展 · 1 个已启用"));
    EXPECT_TRUE(mixed.isEmpty()) << mixed.join(u'\n').toStdString();
}

TEST(ExtensionsPageShell, ShellExtensionsListSwitchAndListAgain)
{
    ScratchFolder scratch;
    const QString folder = QString::fromStdString(scratch.folder("extensions"));
    for (const char *uuid : {"clock@example.org", "dock@example.org"}) {
        QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(uuid));
        writeWholeFile((folder + QLatin1Char('/') + QLatin1String(uuid) + QStringLiteral("/metadata.json"))
                           .toStdString(),
                       std::string("{\"uuid\": \"") + uuid + "\", \"name\": \"" + uuid + "\", \"description\": \"D\"}");
    }
    // The list the gsettings script prints and the gnome-extensions script rewrites; only dock is
    // on at the start.
    writeWholeFile(scratch.file("enabled"), "['dock@example.org']\n");
    writeWholeFile(scratch.file("useroff"), "false\n");
    ExtensionsModel::Environment environment;
    environment.setup.tool = QString::fromStdString(scratch.file("no-pluginkit"));
    GnomeShellExtensions::Environment shell;
    shell.folders = {folder};
    // Answers by the third argument, the key. The file paths are placed between single quotes in
    // the script, so they must not contain one themselves.
    shell.gsettingsPath =
        QString::fromStdString(scratch.script("gsettings", "case \"$3\" in\n"
                                                           "enabled-extensions) cat '"
                                                               + scratch.file("enabled")
                                                               + "' ;;\n"
                                                                 "disabled-extensions) echo '@as []' ;;\n"
                                                                 "disable-user-extensions) cat '"
                                                               + scratch.file("useroff")
                                                               + "' ;;\n"
                                                                 "esac\n"));
    // An enable request rewrites the list as dock plus the id given. Any other request changes
    // nothing, yet the script always exits with 0, so its exit code alone does not tell whether
    // the state changed.
    shell.gnomeExtensionsPath = QString::fromStdString(
        scratch.script("gnome-extensions", "[ \"$1\" = enable ] && printf \"['dock@example.org', '%s']\" \"$2\" > '"
                                               + scratch.file("enabled") + "'\nexit 0\n"));
    environment.shell = shell;
    QObject owner;
    auto *model = new ExtensionsModel(environment, &owner);
    ExtensionsPagePresenter presenter;
    presenter.setModel(model);
    // Looks at the first model in particular, so it cannot be used for the second one made at the
    // end.
    const auto settle = [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model->isWorking() && !model->isScanning(); }, waitLimit));
        QCoreApplication::processEvents();
    };

    presenter.appear();
    settle();
    EXPECT_EQ(keys(presenter),
              (QStringList{QStringLiteral("group:gnomeShell"), QStringLiteral("item:clock@example.org"),
                           QStringLiteral("item:dock@example.org")}));
    EXPECT_EQ(presenter.countText(), QStringLiteral("2 个扩展 · 1 个已启用"));
    EXPECT_EQ(presenter.rows()->get(0).value(QStringLiteral("title")), QStringLiteral("GNOME Shell 扩展"));
    EXPECT_EQ(presenter.rows()->get(1).value(QStringLiteral("extensionDescription")), QStringLiteral("D"));
    EXPECT_FALSE(model->toolMissing()); // pluginkit is missing, the shell answers
    EXPECT_TRUE(presenter.emptyReason().isEmpty());
    EXPECT_FALSE(presenter.showsUserExtensionsOff());

    presenter.requestSwitch(QStringLiteral("clock@example.org"));
    settle();
    // Clock was off, so the request enabled it: the script wrote it into the list, and the listing
    // after the switch read it back.
    EXPECT_TRUE(presenter.rows()->get(1).value(QStringLiteral("isEnabled")).toBool());
    EXPECT_FALSE(presenter.showsNote());

    // Switched off as a whole: the tool answers, the state read again disagrees.
    writeWholeFile(scratch.file("useroff"), "true\n");
    // Clock shows as enabled, so this asks for a disable, which the script leaves without effect.
    // The row turns off because the new listing finds user extensions disabled as a whole.
    presenter.requestSwitch(QStringLiteral("clock@example.org"));
    settle();
    EXPECT_TRUE(presenter.showsUserExtensionsOff());
    EXPECT_FALSE(presenter.rows()->get(1).value(QStringLiteral("isEnabled")).toBool());
    // Now clock shows as off, so this is an enable. The script answers with success, but the state
    // read afterwards is still off, and that disagreement produces the note.
    presenter.requestSwitch(QStringLiteral("clock@example.org"));
    settle();
    EXPECT_EQ(presenter.noteText(),
              QStringLiteral("切换失败：gnome-extensions 没有完成切换；若 GNOME Shell 停用了全部用户扩展，"
                             "请先在「扩展」应用中打开它们。"));

    // Without the shell's tools as well, the empty card names the shell's tools; pluginkit,
    // a macOS tool, goes unnamed.
    shell.gsettingsPath.clear();
    shell.gnomeExtensionsPath.clear();
    environment.shell = shell;
    // The presenter moves to a second model because the environment was handed to the first when
    // it was made. Both belong to the same owner and are deleted with it.
    auto *bare = new ExtensionsModel(environment, &owner);
    presenter.setModel(bare);
    presenter.appear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bare->isScanning(); }, waitLimit));
    QCoreApplication::processEvents();
    EXPECT_EQ(presenter.listState(), QStringLiteral("empty"));
    EXPECT_EQ(presenter.emptyReason(),
              QStringLiteral("未找到 gnome-extensions、gsettings：这台电脑没有 GNOME Shell，没有可列出的扩展。"));
}
