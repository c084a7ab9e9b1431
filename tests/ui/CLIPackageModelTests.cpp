/*
 * Checks the model behind the list of command-line packages, and the page logic on top of it,
 * without running a package manager. FakeService hands the model its load, uninstall and clock
 * callbacks; a scan or an uninstall goes through them, and the test waits for the model to be idle
 * before it reads what was published. Tests that need no scan give the model its packages in the
 * constructor. The presenter tests lay a CommandLineUninstallerPresenter over the same model, so a
 * selection made through one is read from the other. FakeService has to outlive the model, because
 * the callbacks hold a pointer to it.
 */
#include "Foundation/Localization.h"
#include "Services/HistoryPageModel.h"
#include "ViewModels/CLIPackageModel.h"
#include "ViewModels/CommandLineUninstallerPresenter.h"

#include "support/EventDrain.h"
#include "support/ResultPartsFixtures.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

constexpr int waitLimit = 30'000; // ms; only a ceiling for a hung test

// Install path, size, home page and dependents stay at their defaults, so a test that depends on
// one of them sets it on the returned value. Only npm gets a command path of its own; the other
// managers share the brew one.
CLIPackage pkg(CLIPackageManager manager, const QString &name, const QString &summary = {},
               const QStringList &dependencies = {}, std::optional<QDateTime> installedAt = std::nullopt)
{
    CLIPackage p;
    p.manager = manager;
    p.name = name;
    p.version = "1.0";
    p.summary = summary;
    // Formulas and casks both fall through to the last label, which is why the row and location
    // tests expect "/opt/homebrew" for either.
    p.sourceLabel = manager == CLIPackageManager::npm     ? "npm -g"
                    : manager == CLIPackageManager::pipx  ? "pipx"
                    : manager == CLIPackageManager::cargo ? "cargo"
                                                          : "/opt/homebrew";
    p.commandPath = manager == CLIPackageManager::npm ? "/usr/bin/npm" : "/opt/homebrew/bin/brew";
    p.uninstallArguments = {"uninstall", name};
    p.dependencies = dependencies;
    p.installedAt = installedAt;
    return p;
}

// Keeps the order of the packages, so a comparison against its result checks sorting as well as
// membership.
QStringList names(const QList<CLIPackage> &packages)
{
    QStringList out;
    for (const CLIPackage &p : packages)
        out.append(p.name);
    return out;
}

// A loader and an uninstaller that answer what the test sets, and count their calls.
struct FakeService
{
    // Guards the fields the callbacks touch. The tests write next and failure without taking it,
    // which holds only because they do so while the model is idle.
    std::mutex mutex;
    // Stays in place after a load, so a rescan returns the same result until the test changes it.
    // Assigning one member, as with warnings or packages alone, keeps the others from the previous
    // scan.
    CLIPackageService::ProviderResult next;
    // Empty stands for a successful uninstall; a text is the error that the model then shows as
    // its last message.
    std::optional<QString> failure;
    // Atomic because the callback raises it before taking the lock, while the test may be polling
    // it in a wait.
    std::atomic<int> loads = 0;
    std::atomic<int> uninstalls = 0;
    QList<CLIPackage> uninstalled;

    CLIPackageModel::Environment environment()
    {
        CLIPackageModel::Environment e;
        e.load = [this] {
            ++loads;
            std::lock_guard lock(mutex);
            return next;
        };
        e.uninstall = [this](const CLIPackage &p) {
            ++uninstalls;
            std::lock_guard lock(mutex);
            uninstalled.append(p);
            return failure;
        };
        // A fixed time lets the uninstall test compare the date of the recorded operation exactly.
        e.clock = [] { return QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC); };
        return e;
    }
};

// Waits for scan and uninstall alike while running the event loop. The assertion returns from this
// helper only, so after a timeout the calling test is marked failed but still runs on.
void waitIdle(const CLIPackageModel &model)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isScanning() && !model.isWorking(); }, waitLimit));
}

} // namespace

// The query is trimmed and compared without regard to case, and a query of white space alone shows
// everything. One hit in any searched field is enough: "openssl@3" finds the package of that name
// and also wget, which merely depends on it, while "FORMULA" matches through the badge.
TEST(CLIPackageModel, SearchMatchesNameSummaryBadgeAndDependencies)
{
    using M = CLIPackageManager;
    // A model that is given packages counts as scanned from the start; the scan test below shows
    // the opposite for one built without them.
    CLIPackageModel model({}, {pkg(M::homebrewFormula, "wget", "Internet file retriever", {"openssl@3"}),
                               pkg(M::homebrewCask, "firefox", "Web browser"), pkg(M::homebrewFormula, "openssl@3"),
                               pkg(M::npm, "@vue/cli", "命令行界面"), pkg(M::cargo, "ripgrep")});
    EXPECT_TRUE(model.hasScanned());
    const struct
    {
        QString query;
        QStringList expected;
    } cases[] = {
        {" \n\t ", {"@vue/cli", "firefox", "openssl@3", "ripgrep", "wget"}},
        {"cask", {"firefox"}},
        {"FORMULA", {"openssl@3", "wget"}},
        {"openssl@3", {"openssl@3", "wget"}},
        {"RETRIEVER", {"wget"}},
        {"命令行", {"@vue/cli"}},
        {"  rip  ", {"ripgrep"}},
        {"nothing-like-this", {}},
    };
    for (const auto &c : cases) {
        model.setQuery(c.query);
        EXPECT_EQ(names(model.visiblePackages()), c.expected) << c.query.toStdString();
    }
}

// Names sort without regard to case: "b" comes before "Zed", which plain character order would
// reverse.
TEST(CLIPackageModel, SortByNameOrInstallDate)
{
    using M = CLIPackageManager;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    CLIPackageModel model({}, {pkg(M::npm, "b"), pkg(M::npm, "yesterday", {}, {}, now.addDays(-1)), pkg(M::npm, "A"),
                               pkg(M::npm, "lastweek", {}, {}, now.addDays(-7)), pkg(M::npm, "Zed")});
    EXPECT_EQ(names(model.visiblePackages()), QStringList({"A", "b", "lastweek", "yesterday", "Zed"}));
    // Newest first. Packages without an install date follow all dated ones and keep the name order
    // among themselves: "A", "b", "Zed".
    model.setSortText("installedAt");
    EXPECT_EQ(model.sort(), CLIPackageModel::Sort::installedAt);
    EXPECT_EQ(names(model.visiblePackages()), QStringList({"yesterday", "lastweek", "A", "b", "Zed"}));
    // An unknown sort text is ignored, so the previous choice survives instead of falling back to
    // the default.
    model.setSortText("bogus");
    EXPECT_EQ(model.sortText(), "installedAt");
}

TEST(CLIPackageModel, ScanPublishesPackagesNoteAndKeepsTheSelectionFresh)
{
    using M = CLIPackageManager;
    FakeService service;
    CLIPackageModel model(service.environment());
    EXPECT_FALSE(model.hasScanned());

    // Nothing and no warning: the empty text; one warning only: that warning.
    model.scan();
    model.scan(); // ignored while the first runs
    waitIdle(model);
    EXPECT_EQ(service.loads, 1);
    EXPECT_EQ(model.note(), "没有安装命令行软件");
    EXPECT_FALSE(model.selected());
    // Several warnings are joined by line breaks in the order they were given, and they take the
    // place of the empty text although there are still no packages.
    service.next.warnings = {"first", "second"};
    model.scan();
    waitIdle(model);
    EXPECT_EQ(model.note(), "first\nsecond");

    CLIPackage old = pkg(M::npm, "typescript");
    // Replacing the whole result also drops the two warnings, so the note goes away. The third
    // member is published as the status text.
    service.next = {{pkg(M::npm, "axios"), old}, {}, QString("npm")};
    model.scan();
    waitIdle(model);
    EXPECT_FALSE(model.note());
    EXPECT_EQ(model.statusText(), "npm");
    EXPECT_EQ(model.selected()->name, "axios"); // the first visible package
    model.select(old);
    // The same manager and name with another version and size. The model has to find the selected
    // package again by its identity and swap in the new values; comparing whole packages would
    // lose the selection here.
    CLIPackage fresh = old;
    fresh.version = "5.5";
    fresh.bytes = 99;
    service.next.packages = {pkg(M::npm, "axios"), fresh};
    model.scan();
    waitIdle(model);
    EXPECT_EQ(model.selected(), fresh);

    // The selected package is gone: the first visible one under the current query.
    model.setQuery("zod");
    // The list now holds axios as well, but the query hides it, so the selection falls to zod and
    // not to the first package loaded.
    service.next.packages = {pkg(M::npm, "axios"), pkg(M::npm, "zod")};
    model.scan();
    waitIdle(model);
    EXPECT_EQ(model.selected()->name, "zod");
    model.setQuery("nothing");
    // A package was loaded, yet none passes the query, so nothing may stay selected.
    service.next.packages = {pkg(M::npm, "axios")};
    model.scan();
    waitIdle(model);
    EXPECT_FALSE(model.selected());
}

// Follows one package through a failed and then a successful uninstall. The two stages share the
// model and the counters, so the later counts include the earlier calls.
TEST(CLIPackageModel, UninstallRecordsOneRemovedOperationAndRescans)
{
    using M = CLIPackageManager;
    FakeService service;
    CLIPackage cargo = pkg(M::cargo, "ripgrep");
    cargo.bytes = 4096;
    CLIPackage npm = pkg(M::npm, "typescript");
    // Only this package has an install path. It becomes the recorded original path, whereas the
    // cargo package falls back to its name further down.
    npm.installPath = "/usr/local/lib/node_modules/typescript";
    npm.bytes = 123;
    CLIPackageModel model(service.environment(), {cargo, npm});
    QList<CleanOperation> recorded;
    const auto record = [&](const CleanOperation &o) { recorded.append(o); };

    model.uninstallSelected(record); // nothing selected
    EXPECT_EQ(service.uninstalls, 0);

    // A failure: the message, nothing recorded, nothing else changes.
    service.failure = QString("npm ERR! EACCES");
    model.select(npm);
    model.uninstallSelected(record);
    // The flag is set before uninstallSelected returns, so a second press is refused even if no
    // event has been processed in between.
    EXPECT_TRUE(model.isWorking());
    model.uninstallSelected(record); // refused while working
    waitIdle(model);
    EXPECT_EQ(service.uninstalls, 1);
    EXPECT_EQ(model.lastMessage(), "npm ERR! EACCES");
    EXPECT_TRUE(model.lastMessageIsError());
    EXPECT_EQ(model.selected(), npm);
    EXPECT_TRUE(recorded.isEmpty());
    // A failed uninstall changed nothing on disk as far as the model knows, so it does not start a
    // rescan.
    EXPECT_EQ(service.loads, 0);

    // Success: one operation, the message, no selection, then a rescan.
    service.failure.reset();
    service.next.packages = {cargo};
    // The failure left npm selected, so the retry needs no new selection.
    model.uninstallSelected(record);
    EXPECT_FALSE(model.lastMessage()); // cleared when the attempt starts
    // Waits for the load count because the model starts this rescan by itself; being idle would
    // not prove that it took place. The second condition holds the test until the loaded result is
    // published.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.loads == 1 && !model.isScanning(); }, waitLimit));
    ASSERT_EQ(recorded.size(), 1);
    const CleanOperation &operation = recorded.first();
    EXPECT_EQ(operation.bytes, 123);
    EXPECT_EQ(operation.date, QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC));
    ASSERT_EQ(operation.records.size(), 1);
    const CleanRecord &r = operation.records.first();
    EXPECT_EQ(r.originalPath, "/usr/local/lib/node_modules/typescript");
    EXPECT_EQ(r.state, CleanRecord::State::removed);
    EXPECT_EQ(r.ruleID, "cli.uninstall");
    EXPECT_EQ(r.category, JunkCategory::commandLine);
    EXPECT_EQ(r.size, 123);
    EXPECT_EQ(r.displayName, "typescript");
    EXPECT_EQ(r.ruleTitle, QStringLiteral("命令行软件")); // the system's own text, translated when shown
    EXPECT_FALSE(r.trashedPath);
    EXPECT_FALSE(r.failureReason);
    EXPECT_EQ(model.lastMessage(), "已卸载 typescript。");
    EXPECT_FALSE(model.lastMessageIsError());
    EXPECT_EQ(model.selected()->name, "ripgrep"); // the rescan selects the first package

    // Without an install path the name is recorded; refused while a scan runs.
    EXPECT_EQ(CLIPackageModel::operationFor(cargo, QDateTime()).records.first().originalPath, "ripgrep");
    model.scan();
    model.uninstallSelected(record);
    waitIdle(model);
    // One failed and one successful attempt; the presses without a selection, during work and
    // during the scan added none.
    EXPECT_EQ(service.uninstalls, 2);
}

// The text uses the largest whole unit: 7200 seconds give 2 hours and 400 days give 1 year. A
// missing date gives a dash, and no elapsed time gives "现在". The current time is passed in, so the
// results do not depend on the clock.
TEST(CLIPackageModel, RelativeInstallText)
{
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(CLIPackageModel::relativeInstallText(std::nullopt, now), QString(QChar(0x2014)));
    EXPECT_EQ(CLIPackageModel::relativeInstallText(now.addDays(-3), now), "3天前");
    EXPECT_EQ(CLIPackageModel::relativeInstallText(now.addSecs(-7200), now), "2小时前");
    EXPECT_EQ(CLIPackageModel::relativeInstallText(now.addDays(-400), now), "1年前");
    EXPECT_EQ(CLIPackageModel::relativeInstallText(now, now), "现在");
}

// --- the page presenter

TEST(CommandLineUninstallerPresenter, SourceFilterKeepsTheSelectionInside)
{
    using M = CLIPackageManager;
    // Two Homebrew packages of different kinds and two npm packages, so that a source can cover
    // more than one kind and a changed filter has a first row to fall back to.
    CLIPackageModel model({}, {pkg(M::homebrewFormula, "wget"), pkg(M::homebrewCask, "firefox"), pkg(M::npm, "axios"),
                               pkg(M::npm, "zod"), pkg(M::cargo, "ripgrep")});
    CommandLineUninstallerPresenter presenter;
    QAbstractItemModelTester tester(presenter.rows(), QAbstractItemModelTester::FailureReportingMode::Warning);
    presenter.setModel(&model);
    EXPECT_EQ(presenter.rows()->rowCount(), 5);
    EXPECT_EQ(presenter.listState(), "list");

    presenter.chooseSource("Cargo"); // nothing selected: stays so
    EXPECT_FALSE(model.selected());
    EXPECT_EQ(names(presenter.filteredPackages()), QStringList{"ripgrep"});
    // One source covers formulas and casks together. The rows are in name order, so row 1 below is
    // wget, counted within the filter and not within all five packages.
    presenter.chooseSource("Homebrew");
    EXPECT_EQ(names(presenter.filteredPackages()), QStringList({"firefox", "wget"}));
    presenter.selectRow(1);
    EXPECT_EQ(model.selected()->name, "wget");
    EXPECT_TRUE(presenter.rows()->data(presenter.rows()->index(1), CLIPackageRowList::SelectedRole).toBool());
    presenter.chooseSource(""); // still contains wget
    EXPECT_EQ(model.selected()->name, "wget");
    presenter.chooseSource("npm"); // hides it: the first npm package
    EXPECT_EQ(model.selected()->name, "axios");
    // Counts the packages that pass the source filter, here axios and zod, not the five in the
    // model.
    EXPECT_EQ(presenter.countText(), "2 个包");
    model.setQuery("nothing");
    presenter.chooseSource("pipx"); // no package: nothing selected
    EXPECT_FALSE(model.selected());
    // The model does hold packages but the filters let none through, which is a different state
    // from "empty".
    EXPECT_EQ(presenter.listState(), "noMatch");
    EXPECT_FALSE(presenter.detail().value("hasSelection").toBool());
}

// Before the first scan the state is "noMatch", then "scanning", and "empty" once a scan has found
// nothing.
TEST(CommandLineUninstallerPresenter, ListStates)
{
    FakeService service;
    CLIPackageModel model(service.environment());
    CommandLineUninstallerPresenter presenter;
    presenter.setModel(&model);
    EXPECT_EQ(presenter.listState(), "noMatch"); // neither scanned nor scanning
    presenter.appear();
    EXPECT_EQ(presenter.listState(), "scanning");
    waitIdle(model);
    EXPECT_EQ(presenter.listState(), "empty");
    EXPECT_FALSE(presenter.showsWarnings()); // the empty text is in the note, hidden
    // With a package present, the note can hold only the warning, so showing it no longer risks
    // repeating the empty text.
    service.next = {{pkg(CLIPackageManager::pipx, "black")}, {"无法读取 Cargo 的软件列表。"}, {}};
    presenter.rescan();
    waitIdle(model);
    EXPECT_TRUE(presenter.showsWarnings());
    presenter.appear(); // scanned already: no second scan
    EXPECT_FALSE(model.isScanning());
    // Comes before the count so that a load started by mistake would still be seen. The two
    // expected loads are the first appear and the rescan.
    drainPool();
    EXPECT_EQ(service.loads, 2);
}

TEST(CommandLineUninstallerPresenter, RowAndDetailTexts)
{
    using M = CLIPackageManager;
    CLIPackage wget = pkg(M::homebrewFormula, "wget", "Internet file retriever", {"a", "b", "c"});
    wget.dependents = {"curl", "httpie"};
    wget.homepage = QUrl("https://www.gnu.org/software/wget/");
    wget.commandPath = "/opt/homebrew/bin/brew";
    wget.uninstallArguments = {"uninstall", "--formula", "wget"};
    wget.bytes = 1500000;
    CLIPackage cask = pkg(M::homebrewCask, "firefox");
    cask.homepage = QUrl("file:///etc/passwd");
    CLIPackage black = pkg(M::pipx, "black");

    // A summary and the dependency count are joined by a middle dot. Without either, the row falls
    // back to the source label.
    EXPECT_EQ(CommandLineUninstallerPresenter::rowSubtitle(wget), "Internet file retriever \u00B7 3 个依赖");
    EXPECT_EQ(CommandLineUninstallerPresenter::rowSubtitle(black), "pipx");
    EXPECT_EQ(CommandLineUninstallerPresenter::rowSubtitle(pkg(M::homebrewFormula, "jq")), "/opt/homebrew");
    // A cask shows only its source label even when it has a dependency; the count is not added for
    // it.
    EXPECT_EQ(CommandLineUninstallerPresenter::rowSubtitle(pkg(M::homebrewCask, "x", {}, {"dep"})), "/opt/homebrew");
    EXPECT_EQ(CommandLineUninstallerPresenter::sizeText(0), QString(QChar(0x2014)));
    // Only the last part of the command path is shown: "/opt/homebrew/bin/brew" becomes "brew",
    // followed by the arguments.
    EXPECT_EQ(CommandLineUninstallerPresenter::displayedCommand(wget), "brew uninstall --formula wget");
    // Without an install path the location is the source label, which is also what copyLocation
    // puts on the clipboard below.
    EXPECT_EQ(CommandLineUninstallerPresenter::locationText(black), "pipx");

    ResultPartsRecordingDesktop desktop;
    CLIPackageModel model({}, {wget, cask, black});
    CommandLineUninstallerPresenter presenter;
    presenter.setModel(&model);
    model.select(wget);
    QVariantMap d = presenter.detail();
    EXPECT_EQ(d.value("homepageText").toString(), "www.gnu.org");
    EXPECT_EQ(d.value("dependencyFigure").toString(), "3 个包");
    EXPECT_EQ(d.value("dependentsNames").toString(), "curl \u00B7 httpie");
    EXPECT_EQ(d.value("keptDependenciesText").toString(), "不会自动移除 3 个依赖。");
    EXPECT_EQ(presenter.confirmationMessage(),
              "将运行 brew uninstall --formula wget。包管理器会直接删除文件，无法恢复；依赖不会自动移除。");
    EXPECT_TRUE(presenter.openHomepage());
    presenter.copyLocation();
    EXPECT_EQ(desktop.copied, QStringList{"/opt/homebrew"});

    // A home page that is not http or https is neither shown nor opened.
    model.select(cask);
    d = presenter.detail();
    EXPECT_FALSE(d.value("hasHomepage").toBool());
    EXPECT_EQ(d.value("dependencyFigure").toString(), QString(QChar(0x2014)));
    EXPECT_EQ(d.value("keptDependenciesText").toString(), "不会自动移除 0 个依赖。");
    EXPECT_FALSE(presenter.openHomepage());
    // Still just the first address: the refused call for the cask must not have reached the
    // desktop.
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl("https://www.gnu.org/software/wget/")});
}

TEST(CommandLineUninstallerPresenter, RowsFollowTheFilterByPackage)
{
    using M = CLIPackageManager;
    CLIPackageModel model({}, {pkg(M::homebrewFormula, "wget"), pkg(M::npm, "axios"), pkg(M::npm, "zod")});
    CommandLineUninstallerPresenter presenter;
    presenter.setModel(&model);
    CLIPackageRowList *rows = presenter.rows();
    // In Fatal mode the tester stops the program at the first broken rule of the item model, for
    // instance a row count that does not fit the announced removal.
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The spies are attached after the model has filled the rows, so they count only what the
    // filter and the selection cause.
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(rows, &QAbstractItemModel::dataChanged);
    // Hides the helper of the same name on purpose of this test: it reads through the row model,
    // so it sees what a view would see.
    const auto names = [rows] {
        QStringList out;
        for (int row = 0; row < rows->rowCount(); ++row)
            out << rows->get(row).value("name").toString();
        return out;
    };
    const QStringList all = names();
    ASSERT_EQ(all.size(), 3);

    presenter.chooseSource("npm");
    EXPECT_EQ(names(), QStringList({"axios", "zod"}));
    presenter.chooseSource("");
    EXPECT_EQ(names(), all);
    // Narrowing and widening the filter must go through row removals and insertions. A reset would
    // make a view drop its scroll position and its delegates.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GE(removes.count(), 1);
    EXPECT_GE(inserts.count(), 1);

    // Selecting a row changes the selected mark only.
    changes.clear();
    // The filter is cleared again, so an index into the remembered names is also the current row:
    // axios, wget, zod, hence row 2.
    presenter.selectRow(all.indexOf("zod"));
    ASSERT_FALSE(changes.isEmpty());
    // The third signal argument is the list of changed roles. An empty list would mean that every
    // role may have changed, so it is compared exactly.
    for (const QList<QVariant> &change : std::as_const(changes))
        EXPECT_EQ(change[2].value<QList<int>>(), QList<int>{CLIPackageRowList::SelectedRole});
    EXPECT_TRUE(rows->get(all.indexOf("zod")).value("selected").toBool());
}

// The history keeps the uninstall's source in the system's own text, whatever language
// recorded it, and shows it in the language of the moment.
TEST(CLIPackageModel, UninstallRecordKeepsItsSourceUntranslated)
{
    CLIPackage package;
    package.name = QStringLiteral("ripgrep");
    const LocalizationBundle english{QStringLiteral(":/strings"), {QStringLiteral("en")}};
    CleanRecord record;
    {
        // The override lasts until the end of this block; the record is declared outside so that
        // it can be shown again under the other language.
        LocalizationBundle::ScopedMainOverride texts{english};
        record = CLIPackageModel::operationFor(package, QDateTime()).records.first();
        EXPECT_EQ(record.ruleTitle, QStringLiteral("命令行软件"));
        // The title is translated when the help text is built, not when the record is made, so the
        // stored text stays the same under both languages.
        EXPECT_TRUE(HistoryPage::recordHelpText(record).startsWith(QStringLiteral("Source: Command-Line Tools")));
    }
    const LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride texts{chinese};
    EXPECT_TRUE(HistoryPage::recordHelpText(record).startsWith(QStringLiteral("来源：命令行软件")));
}
