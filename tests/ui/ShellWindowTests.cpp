#include "App/AboutInfo.h"
#include "App/AppShell.h"
#include "App/Navigator.h"
#include "App/SidebarModel.h"
#include "App/WindowFrame.h"
#include "Platform/Gui/Appearance.h"
#include "Platform/Gui/TaskbarPresence.h"
#include "Platform/Gui/TrayHost.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserNotifications.h"
#include "ViewModels/DesktopNotice.h"
#include "ViewModels/CLIPackageModel.h"
#include "ViewModels/UninstallerPagePresenter.h"
#include "ViewModels/MonitorModel.h"
#include "support/ExpectedMessages.h"
#include "support/EventDrain.h"
#include "support/MonitorFixtures.h"
#include "support/ShellFixtures.h"

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <utility>

#include <gtest/gtest.h>

namespace {

class RecordingCenter : public UserNotificationCenter
{
public:
    void add(const UserNotification &notification) override { posted.append(notification); }
    QList<UserNotification> posted;
};

constexpr int waitLimit = 30'000; // ms; a ceiling for a hung test, never a measurement

// The application shell over a fixture home: settings in memory, the fixture's rule table,
// no tray, no look at other processes, and a Full Disk Access probe that counts its runs.
class ShellWindowTest : public ::testing::Test
{
protected:
    // The offscreen platform has no window stack: bringing a shown window forward says so.
    ExpectedMessages noWindowStack{QRegularExpression(QStringLiteral("^This plugin does not support raise\\(\\)$"))};
    ShellFixtureHome fixture;
    UserDefaults defaults;
    QQmlEngine engine;
    int probes = 0;
    qint64 clockMs = 0; // the shell's clock
    // Off: the guide counts as completed, so the pages are not under its sheet.
    bool firstLaunch = false;
    // The desktop's tray host as the tray tests play it; before the shell, which follows it.
    TrayHost trayHost;
    std::unique_ptr<AppShell> shell;

    void SetUp() override
    {
        ASSERT_TRUE(fixture.isValid());
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void TearDown() override
    {
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    AppShell::Options options()
    {
        JunkEnvironment env;
        env.rulesPath = fixture.rulesPath();
        env.runningApps = [] { return QSet<QString>(); };
        env.volumeInfo = [] { return VolumeInfo{1000, 500}; };
        AppShell::Options options;
        options.defaults = &defaults;
        options.junkEnvironment = env;
        options.probe = FullDiskAccessProbe([](const QString &) { return false; },
                                            [this](const QString &) {
                                                ++probes;
                                                return false;
                                            });
        options.allowTray = false;
        options.endPreviewCopies = false;
        options.clockMs = [this] { return clockMs; };
        if (!firstLaunch)
            defaults.setBool(OnboardingModel::completedKey, true);
        return options;
    }

    void launch(std::optional<AppShell::Options> given = std::nullopt)
    {
        shell = std::make_unique<AppShell>(&engine, given.value_or(options()));
        ASSERT_TRUE(shell->launch()) << shell->windowError().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell->mainWindow()));
        QCoreApplication::processEvents(); // finishes launching
    }

    QQuickWindow *main() const { return shell->mainWindow(); }

    // The first item of that name in the window's visual tree, depth first.
    QQuickItem *find(const char *objectName, QQuickWindow *window = nullptr) const
    {
        QQuickWindow *in = window ? window : main();
        return in ? findIn(in->contentItem(), QLatin1String(objectName)) : nullptr;
    }

    static QQuickItem *findIn(QQuickItem *item, QLatin1String name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findIn(child, name))
                return found;
        }
        return nullptr;
    }

    Navigator *navigator() const
    {
        QQuickItem *root = find("rootView");
        return root ? root->property("navigator").value<Navigator *>() : nullptr;
    }

    QQuickItem *page() const
    {
        QQuickItem *loader = find("rootView.page");
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }

    QQuickItem *statusBar() const { return find("consoleStatusBar"); }

    static void click(QQuickItem *item)
    {
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isVisible());
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(item->window(), Qt::LeftButton, {}, centre.toPoint());
    }
};

} // namespace

// A window file that does not load, or whose root is no window, leaves no window and says
// why; the shell goes on (another window opens as before).
TEST_F(ShellWindowTest, BrokenWindowFileIsReportedWithoutAWindow)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto write = [&](const QString &name, const QByteArray &text) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    struct Case
    {
        const char *name;
        QByteArray text; // empty: no such file
        const char *error;
    };
    const Case cases[] = {
        {"missing file", {}, "MainWindow.qml"},
        {"syntax error", "import QtQuick\nWindow {\n    width: \n", "MainWindow.qml"},
        {"unknown type", "import QtQuick\nNoSuchWindow {}\n", "NoSuchWindow"},
        {"no window", "import QtQuick\nItem { property QtObject shell }\n", "not a window"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder.filePath(QStringLiteral("MainWindow.qml")));
        if (!c.text.isEmpty())
            write(QStringLiteral("MainWindow.qml"), c.text);
        engine.clearComponentCache();
        AppShell::Options broken = options();
        broken.windowFolder = QUrl::fromLocalFile(folder.path() + QLatin1Char('/'));
        shell = std::make_unique<AppShell>(&engine, broken);
        // Work while the window compiles changes nothing of how a broken one fails.
        int worked = 0;
        shell->setWhileCompiling([&worked] { ++worked; });
        EXPECT_FALSE(shell->launch());
        EXPECT_EQ(worked, 1);
        EXPECT_EQ(shell->mainWindow(), nullptr);
        EXPECT_TRUE(shell->windowError().contains(QLatin1String(c.error))) << shell->windowError().toStdString();
        // Asked again (a second launch hands over to this one): still no window, no crash.
        shell->showMainWindow();
        EXPECT_EQ(shell->mainWindow(), nullptr);
        EXPECT_FALSE(shell->windowError().isEmpty());
        shell->showSettings();
        EXPECT_EQ(shell->settingsWindow(), nullptr);
        shell.reset();
    }

    // Without an engine there is nothing to build windows with.
    shell = std::make_unique<AppShell>(nullptr, options());
    EXPECT_FALSE(shell->launch());
    EXPECT_FALSE(shell->windowError().isEmpty());
    shell.reset();

    // The shell's own files build as before, and a success clears the last error.
    launch();
    EXPECT_TRUE(shell->windowError().isEmpty());
}

TEST_F(ShellWindowTest, MainWindowSizesAndFirstPage)
{
    launch();
    EXPECT_EQ(main()->objectName(), QStringLiteral("main"));
    EXPECT_EQ(main()->width(), 1080);
    EXPECT_EQ(main()->minimumWidth(), 1000);
    QQuickItem *root = find("rootView");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->height(), 700);
    EXPECT_EQ(main()->minimumHeight() - (main()->height() - int(root->height())), 660);
    EXPECT_FALSE(shell->hasTray());
    EXPECT_EQ(shell->decision().closing, LaunchPlan::Closing::none);
    EXPECT_TRUE(shell->decision().quitsOnLastWindowClosed); // no tray: nothing else to reach

    // A fresh window opens on the overview; the sidebar stays within its widths.
    ASSERT_TRUE(navigator());
    EXPECT_EQ(navigator()->selectionText(), QStringLiteral("overview"));
    ASSERT_TRUE(page());
    QQuickItem *sidebar = find("sidebar");
    ASSERT_TRUE(sidebar);
    EXPECT_GE(sidebar->width(), 200);
    EXPECT_LE(sidebar->width(), 260);
}

TEST_F(ShellWindowTest, EverySectionRoutesToItsPage)
{
    launch();
    Navigator *nav = navigator();
    ASSERT_TRUE(nav);
    QPointer<QQuickItem> previous = page();
    for (const SidebarSection section : allCases<SidebarSection>()) {
        const QString raw = rawValue(section);
        SCOPED_TRACE(raw.toStdString());
        nav->setSelectionText(raw);
        QQuickItem *shown = page();
        ASSERT_TRUE(shown);
        // Every input arrives, typed, under the page's property of that name.
        for (const Navigator::Input input : nav->pageInputs()) {
            const QByteArray name = Navigator::inputName(input).toLatin1();
            EXPECT_GE(shown->metaObject()->indexOfProperty(name.constData()), 0) << name.constData();
            const QVariant value = shown->property(name.constData());
            if (input == Navigator::Input::section) {
                EXPECT_EQ(value.toString(), raw);
            } else if (input != Navigator::Input::keptModel) { // no kept model has a factory yet
                EXPECT_TRUE(value.value<QObject *>()) << name.constData();
            }
        }
        if (section != SidebarSection::overview) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(previous); // the page of the section before was released
        }
        previous = shown;
    }

    // No selection shows the overview; choosing a row in the sidebar selects its section.
    nav->setSelectionText(QString());
    ASSERT_TRUE(page());
    EXPECT_EQ(nav->sectionText(), QStringLiteral("overview"));
    click(find("sidebar.row.history"));
    EXPECT_EQ(nav->selectionText(), QStringLiteral("history"));
    ASSERT_TRUE(page());
}

// Once the pages rest, what the pages left behind built is released: the script garbage, the
// engine's compiled types no living object uses, the allocator's free pages. Every page is
// built again afterwards, from types compiled anew, with all its inputs.
TEST_F(ShellWindowTest, LeftPagesAreReleasedAndBuiltAgain)
{
    launch();
    Navigator *nav = navigator();
    ASSERT_TRUE(nav);
    nav->releaseLeftPages();
    QSignalSpy released(nav, &Navigator::leftPagesReleased);
    const auto sections = allCases<SidebarSection>();
    ASSERT_EQ(nav->section(), sections.front());
    for (const SidebarSection section : sections)
        nav->setSelection(section);
    // Pages run through without a rest are released on the way, a few at a time (the first
    // section is the one shown).
    EXPECT_EQ(released.count(), qsizetype(sections.size() - 1) / Navigator::releaseBurst);
    // The release follows the last change on its own.
    ASSERT_TRUE(released.wait(30'000));

    for (const SidebarSection section : allCases<SidebarSection>()) {
        SCOPED_TRACE(rawValue(section).toStdString());
        nav->setSelection(section);
        QQuickItem *shown = page();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible());
        for (const Navigator::Input input : nav->pageInputs()) {
            const QByteArray name = Navigator::inputName(input).toLatin1();
            EXPECT_TRUE(shown->property(name.constData()).isValid()) << name.constData();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        nav->releaseLeftPages();
        EXPECT_EQ(page(), shown); // the page shown stays
    }
}

// The uninstaller's apps and packages come from the navigator, new for each showing of the page.
TEST_F(ShellWindowTest, TheUninstallerPageGetsANewModelEachTime)
{
    launch();
    Navigator *nav = navigator();
    ASSERT_TRUE(nav);
    nav->setSelection(SidebarSection::uninstaller);
    ASSERT_TRUE(page());
    QPointer<QObject> first = nav->pageModel();
    ASSERT_TRUE(qobject_cast<UninstallerPageModels *>(first));
    EXPECT_EQ(page()->property("pageModel").value<QObject *>(), first.data());

    nav->setSelection(SidebarSection::overview);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first); // released with its page
    nav->setSelection(SidebarSection::uninstaller);
    ASSERT_TRUE(page());
    EXPECT_TRUE(qobject_cast<UninstallerPageModels *>(nav->pageModel()));
    EXPECT_EQ(page()->property("pageModel").value<QObject *>(), nav->pageModel());
}

// "打开设置" on the results page after a scan that found nothing: the page asks, the window
// opens the settings.
TEST_F(ShellWindowTest, ResultsPageAsksForTheSettingsWindow)
{
    launch();
    ScanController *scan = shell->scanController();
    scan->startScan(shell->settings()->scanSettings());
    ASSERT_TRUE(QTest::qWaitFor([&] { return scan->phase() != ScanController::Scanning; }, waitLimit));
    ASSERT_EQ(scan->items().size(), 0);
    navigator()->setSelection(SidebarSection::clean);
    QQuickItem *emptyState = find("resultsView.emptyState");
    ASSERT_TRUE(emptyState);
    QQuickItem *button = findIn(emptyState, QLatin1String("resultsEmptyState.settings"));
    ASSERT_TRUE(button);
    EXPECT_EQ(shell->settingsWindow(), nullptr);
    click(button);
    ASSERT_TRUE(shell->settingsWindow());
    EXPECT_TRUE(shell->settingsWindow()->isVisible());
}

// The settings window's access section shows the shell's last probe and answers its two
// buttons: a new probe, and the guide again from its first step.
TEST_F(ShellWindowTest, SettingsAccessButtonsReachTheShell)
{
    launch();
    shell->showSettings();
    QQuickWindow *settings = shell->settingsWindow();
    ASSERT_TRUE(settings) << shell->windowError().toStdString();
    QQuickItem *title = find("settings.access.title", settings);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("未检测到权限"));

    QQuickItem *recheck = find("settings.access.recheck", settings);
    ASSERT_TRUE(recheck);
    EXPECT_TRUE(recheck->isEnabled());
    const int before = probes;
    QSignalSpy changed(shell.get(), &AppShell::fullDiskAccessStateChanged);
    QMetaObject::invokeMethod(recheck, "clicked");
    EXPECT_GT(probes, before);
    EXPECT_EQ(changed.count(), 1);

    // "重新查看引导" answers Return; the guide opens in the main window, which comes to the front.
    QQuickItem *guide = find("settings.access.reopenGuide", settings);
    ASSERT_TRUE(guide);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_FALSE(shell->onboarding()->isPresented());
    settings->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    guide->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([guide] { return guide->hasActiveFocus(); }, waitLimit));
    QTest::keyClick(settings, Qt::Key_Return);
    EXPECT_TRUE(shell->onboarding()->isPresented());
    EXPECT_EQ(shell->onboarding()->step(), OnboardingModel::Welcome);
    EXPECT_TRUE(QTest::qWaitFor([this] { return QGuiApplication::focusWindow() == main(); }, waitLimit))
        << "the guide's window is in front";
    auto *sheet = find("rootView")->property("onboardingSheet").value<QObject *>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(QTest::qWaitFor([sheet] { return sheet->property("opened").toBool(); }, waitLimit));
}

// The application menu opens from the keyboard: F10, or Alt pressed and released alone. It is
// built the first time it opens, and once.
TEST_F(ShellWindowTest, ApplicationMenuOpensWithF10AndAlt)
{
    launch();
    main()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main()));
    EXPECT_FALSE(main()->findChild<QObject *>(QStringLiteral("appMenuBar.menu")));
    QTest::keyClick(main(), Qt::Key_F10);
    auto *menu = main()->findChild<QObject *>(QStringLiteral("appMenuBar.menu"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, waitLimit));
    // Its items are there once it opens: four entries and two separators.
    EXPECT_EQ(menu->property("count").toInt(), 6);
    auto *settingsItem = main()->findChild<QObject *>(QStringLiteral("menu.settings"));
    ASSERT_TRUE(settingsItem);
    EXPECT_EQ(settingsItem->property("text").toString(), QStringLiteral("设置"));
    // Escape is the open menu's, once it holds the keys.
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->property("activeFocus").toBool(); }, waitLimit));
    QTest::keyClick(main(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->property("visible").toBool(); }, waitLimit));

    QTest::keyPress(main(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(main(), Qt::Key_Alt);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, waitLimit));
    EXPECT_EQ(menu->property("count").toInt(), 6);
    EXPECT_EQ(main()->findChildren<QObject *>(QStringLiteral("appMenuBar.menu")).size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->property("activeFocus").toBool(); }, waitLimit));
    QTest::keyClick(main(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->property("visible").toBool(); }, waitLimit));
}

// The menu bar's title opens its menu with a click and closes it with the next; an item of the
// menu does what it says.
TEST_F(ShellWindowTest, ApplicationMenuOpensAndClosesFromItsTitle)
{
    launch();
    main()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main()));
    QQuickItem *title = find("appMenuBar.title");
    ASSERT_TRUE(title);
    click(title);
    auto *menu = main()->findChild<QObject *>(QStringLiteral("appMenuBar.menu"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, waitLimit));
    EXPECT_TRUE(title->property("highlighted").toBool());
    click(title);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->property("visible").toBool(); }, waitLimit));
    drainEvents();
    EXPECT_FALSE(menu->property("visible").toBool()) << "the closing click opened it again";

    click(title);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, waitLimit));
    EXPECT_EQ(shell->settingsWindow(), nullptr);
    auto *settingsItem = main()->findChild<QQuickItem *>(QStringLiteral("menu.settings"));
    click(settingsItem);
    ASSERT_TRUE(QTest::qWaitFor([this] { return shell->settingsWindow() != nullptr; }, waitLimit));
    EXPECT_TRUE(shell->settingsWindow()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->property("visible").toBool(); }, waitLimit));
}

// A desktop notice shows at the bottom of the main window, above its sheets, and a click
// dismisses it; the next notice shows in the same place.
TEST_F(ShellWindowTest, DesktopNoticeShowsOverTheMainWindow)
{
    launch();
    const auto toast = [this] { return find("desktopNotice"); };
    DesktopNotice &notice = DesktopNotice::instance();
    for (const QString &text : {QStringLiteral("没有应用程序可以打开此文件"), QStringLiteral("二")}) {
        SCOPED_TRACE(text.toStdString());
        notice.post(text);
        QQuickItem *shown = toast();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(findIn(shown, QLatin1String("desktopNotice.text"))->property("text").toString(), text);
        const QPointF bottom = shown->mapToScene(QPointF(shown->width() / 2, shown->height() + 24));
        EXPECT_NEAR(bottom.y(), main()->height(), 1);
        click(shown);
        EXPECT_FALSE(notice.shown());
        EXPECT_FALSE(shown->isVisible());
    }
}

TEST_F(ShellWindowTest, StatusBarOnEverySkinButClassic)
{
    launch();
    const auto shown = [this] { return statusBar() && statusBar()->isVisible(); };
    EXPECT_FALSE(shown());
    for (const AppSkin skin : allCases<AppSkin>()) {
        shell->settings()->setAppSkin(skin);
        EXPECT_EQ(shown(), skin != AppSkin::classic) << rawValue(skin).toStdString();
    }
    // The page sits right below the bar, and at the top without it.
    QQuickItem *loader = find("rootView.page");
    shell->settings()->setAppSkin(AppSkin::classic);
    EXPECT_EQ(loader->y(), 0);
    shell->settings()->setAppSkin(AppSkin::eva);
    ASSERT_TRUE(shown());
    EXPECT_GT(statusBar()->height(), 0);
    EXPECT_EQ(loader->y(), statusBar()->height());
    navigator()->setSelectionText(QStringLiteral("trash"));
    EXPECT_EQ(statusBar()->property("section").toString(), QStringLiteral("trash"));
    navigator()->setSelectionText(QString());
    EXPECT_EQ(statusBar()->property("section").toString(), QStringLiteral("overview"));
}

TEST_F(ShellWindowTest, SettingsButtonTipShowsWhileHovered)
{
    launch();
    QQuickItem *button = find("open-settings");
    ASSERT_TRUE(button);
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseMove(main(), centre.toPoint());
    QQuickItem *text = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            text = find("skinToolTipText");
            return text && text->isVisible();
        },
        waitLimit));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->property("text").toString(), QString::fromUtf8("打开设置（Ctrl+,）"));
    QTest::mouseMove(main(), QPoint(main()->width() / 2, main()->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !text->isVisible(); }, waitLimit));
}

TEST_F(ShellWindowTest, ScanFromTheSidebarShowsProgressInTheStatusBar)
{
    fixture.writeJunk(4);
    launch();
    shell->settings()->setAppSkin(AppSkin::industrial);
    ScanController *scan = shell->scanController();

    QQuickItem *status = find("sidebar.status");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("尚未扫描"));

    QQuickItem *barStatus = find("consoleStatusBar.status");
    ASSERT_TRUE(barStatus);
    // A small scan can end before the click returns: read the texts as the scan starts (the
    // page's bindings see the phase change before this later connection).
    QString statusWhileScanning;
    QString barWhileScanning;
    QObject::connect(scan, &ScanController::phaseChanged, status, [&] {
        if (scan->phase() == ScanController::Scanning && statusWhileScanning.isEmpty()) {
            statusWhileScanning = status->property("text").toString();
            barWhileScanning = barStatus->property("text").toString();
        }
    });
    click(find("sidebar.scanButton"));
    EXPECT_EQ(statusWhileScanning, QStringLiteral("正在扫描…"));
    EXPECT_TRUE(barWhileScanning.startsWith(QStringLiteral("SCAN 0/"))) << barWhileScanning.toStdString();

    ASSERT_TRUE(QTest::qWaitFor([&] { return scan->phase() != ScanController::Scanning; }, waitLimit));
    EXPECT_EQ(scan->phase(), ScanController::Finished);
    EXPECT_EQ(scan->items().size(), 4);
    EXPECT_TRUE(status->property("text").toString().startsWith(QStringLiteral("上次扫描：")));
    QQuickItem *badge = find("sidebar.badge.clean");
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->isVisible());
}

TEST_F(ShellWindowTest, ClassicScanActionStartsAndCancels)
{
    fixture.writeJunk(400);
    launch();
    ScanController *scan = shell->scanController();
    QQuickItem *action = find("sidebar.scan-action");
    ASSERT_TRUE(action);
    QQuickItem *bar = find("sidebar.scan-action.progress");
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(find("sidebar.scan-action.symbol")->property("name").toString(), QStringLiteral("viewfinder"));

    // A small scan can finish before the second click lands; try again until a click
    // reaches a running scan.
    bool cancelledOne = false;
    for (int attempt = 0; attempt < 10 && !cancelledOne; ++attempt) {
        click(action);
        if (scan->phase() != ScanController::Scanning) { // over before the click returned
            EXPECT_EQ(scan->phase(), ScanController::Finished);
            continue;
        }
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(find("sidebar.scan-action.symbol")->property("name").toString(), QStringLiteral("stop.circle"));
        EXPECT_EQ(find("sidebar.scan-action.title")->property("text").toString(), QStringLiteral("取消扫描"));
        const bool stillRunning = scan->phase() == ScanController::Scanning;
        click(action); // cancels a running scan
        ASSERT_TRUE(QTest::qWaitFor([&] { return scan->phase() != ScanController::Scanning; }, waitLimit));
        cancelledOne = stillRunning && scan->lastScanCancelled();
    }
    EXPECT_TRUE(cancelledOne);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(ShellWindowTest, AboutWindowIsSingleSizedAndKeepsItsSkin)
{
    launch();
    shell->settings()->setAppSkin(AppSkin::eva);
    shell->showAbout();
    QPointer<QQuickWindow> first = shell->aboutWindow();
    ASSERT_TRUE(first) << shell->windowError().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    EXPECT_EQ(first->width(), 430);
    QQuickItem *view = find("aboutView", first);
    ASSERT_TRUE(view);
    const int expected = AboutInfo::windowHeight(view->property("contentHeight").toDouble());
    EXPECT_EQ(first->height(), expected);
    EXPECT_GE(first->height(), 460);
    EXPECT_EQ(first->minimumHeight(), first->maximumHeight());
    EXPECT_EQ(first->property("skin").toString(), QStringLiteral("eva"));
    EXPECT_TRUE(find("about.version", first)->property("text").toString().startsWith(QStringLiteral("版本 ")));

    // A change of skin leaves the open window alone; the next opening takes the new skin
    // and closes the first window.
    shell->settings()->setAppSkin(AppSkin::steam);
    EXPECT_EQ(first->property("skin").toString(), QStringLiteral("eva"));
    shell->showAbout();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    QQuickWindow *second = shell->aboutWindow();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->property("skin").toString(), QStringLiteral("steam"));
    int aboutWindows = 0;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        aboutWindows += window->isVisible() && window->objectName() == QLatin1String("about");
    EXPECT_EQ(aboutWindows, 1);

    // Escape closes it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    second->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(second));
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_FALSE(second->isVisible());
}

// Work given for the time the first window compiles runs once, before that window exists; the
// window is built as without it, and later windows do not run it again.
TEST_F(ShellWindowTest, WorkWhileCompilingRunsOnceBeforeTheWindow)
{
    shell = std::make_unique<AppShell>(&engine, options());
    int runs = 0;
    bool windowDuringWork = true;
    shell->setWhileCompiling([&] {
        ++runs;
        windowDuringWork = shell->mainWindow() != nullptr;
    });
    ASSERT_TRUE(shell->launch()) << shell->windowError().toStdString();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(windowDuringWork);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell->mainWindow()));
    EXPECT_EQ(navigator()->selectionText(), QStringLiteral("overview"));

    shell->closeWindows(LaunchPlan::Closing::all);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell->showMainWindow();
    ASSERT_TRUE(shell->mainWindow());
    EXPECT_EQ(runs, 1);
}

// A maximised main window stays maximised when it is brought forward (a second start, the
// guide reopened from the settings), when it is reopened after closing (the tray), and at
// the next start; so does a normal one's size.
TEST_F(ShellWindowTest, TheMainWindowKeepsItsStateAndGeometry)
{
    launch();
    main()->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main()->windowStates() & Qt::WindowMaximized; }));
    QPointer<QQuickWindow> first = main();
    shell->showMainWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(main(), first.data());
    EXPECT_TRUE(main()->windowStates() & Qt::WindowMaximized);

    // Minimised, it comes back maximised.
    main()->setWindowStates(Qt::WindowMinimized | Qt::WindowMaximized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main()->windowStates() & Qt::WindowMinimized; }));
    shell->showMainWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(main()->windowStates() & Qt::WindowMinimized); }));
    EXPECT_TRUE(main()->windowStates() & Qt::WindowMaximized);

    main()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    const auto stored = WindowFrame::fromValue(defaults.object(QStringLiteral("window.main.frame")));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->maximized);
    shell->showMainWindow();
    ASSERT_TRUE(main());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main()));
    EXPECT_TRUE(main()->windowStates() & Qt::WindowMaximized);

    // The next start: back to normal, then quit; the new shell opens at the same size.
    main()->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main()->windowStates() == Qt::WindowNoState; }));
    main()->setGeometry(QRect(30, 40, 1010, 760));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main()->geometry() == QRect(30, 40, 1010, 760); }));
    shell.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto kept = WindowFrame::fromValue(defaults.object(QStringLiteral("window.main.frame")));
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->maximized);
    EXPECT_EQ(kept->normal.size(), QSize(1010, 760));
    launch();
    // As it fits on this display's screens (the offscreen one is smaller than the window).
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const auto placed = WindowFrame::placed(kept->normal, screens, main()->minimumSize());
    ASSERT_TRUE(placed);
    EXPECT_EQ(main()->size(), placed->size());
    EXPECT_NE(main()->size(), QSize(1080, 730));
    EXPECT_EQ(main()->windowStates(), Qt::WindowNoState);
}

TEST_F(ShellWindowTest, DeferredClosingKeepsTheSettingsWindowWhenAsked)
{
    launch();
    shell->showSettings();
    QPointer<QQuickWindow> settings = shell->settingsWindow();
    ASSERT_TRUE(settings) << shell->windowError().toStdString();
    EXPECT_EQ(settings->objectName(), QStringLiteral("Settings"));

    shell->closeWindows(LaunchPlan::Closing::keepSettings);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shell->mainWindow());
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());

    // Reopening builds a new main window on the overview.
    shell->showMainWindow();
    ASSERT_TRUE(shell->mainWindow());
    EXPECT_EQ(navigator()->selectionText(), QStringLiteral("overview"));

    shell->closeWindows(LaunchPlan::Closing::all);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(settings);
    EXPECT_FALSE(shell->mainWindow());
}

TEST_F(ShellWindowTest, MenuBarOnlyWithoutATrayKeepsTheMainWindow)
{
    defaults.setBool(QStringLiteral("settings.menuBarOnly"), true);
    launch();
    EXPECT_FALSE(shell->decision().accessory);
    EXPECT_EQ(shell->decision().closing, LaunchPlan::Closing::none);
    EXPECT_TRUE(main()->isVisible());
}

// Without a tray host the low-disk alert still hears its settings, at start and on every
// change, and the monitor samples while it is on.
TEST_F(ShellWindowTest, DiskAlertWorksWithoutATray)
{
    MonitorTree tree;
    RecordingCenter notifications;
    defaults.setBool(QStringLiteral("settings.diskAlertEnabled"), true);
    defaults.setInteger(QStringLiteral("settings.diskAlertThresholdGB"), 20);
    AppShell::Options withMonitor = options();
    MonitorModel::Environment monitor;
    monitor.sources = tree.sources();
    monitor.notifications = &notifications;
    monitor.volumeInfo = [] { return VolumeInfo{100'000'000'000, 15'000'000'000}; };
    withMonitor.monitorEnvironment = monitor;
    shell = std::make_unique<AppShell>(&engine, withMonitor);
    MonitorModel *model = shell->monitor();
    EXPECT_TRUE(model->diskAlertEnabled());
    EXPECT_EQ(model->diskAlertThresholdBytes(), 20'000'000'000);
    EXPECT_TRUE(model->isDiskLow());

    ASSERT_TRUE(shell->launch()) << shell->windowError().toStdString();
    EXPECT_FALSE(shell->hasTray());
    EXPECT_TRUE(model->isSampling());

    shell->settings()->setDiskAlertThresholdGB(10);
    EXPECT_EQ(model->diskAlertThresholdBytes(), 10'000'000'000);
    EXPECT_FALSE(model->isDiskLow());
    shell->settings()->setDiskAlertThresholdGB(30);
    EXPECT_TRUE(model->isDiskLow());
    shell->settings()->setDiskAlertEnabled(false);
    EXPECT_FALSE(model->diskAlertEnabled());
    EXPECT_FALSE(model->isDiskLow());
}

TEST_F(ShellWindowTest, BecomingActiveProbesFullDiskAccessAgain)
{
    launch();
    const int before = probes;
    QSignalSpy changed(shell.get(), &AppShell::fullDiskAccessStateChanged);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_GT(probes, before);
    EXPECT_EQ(changed.count(), 1); // published even though the answer is the same
    EXPECT_EQ(shell->fullDiskAccessStateText(), QStringLiteral("unknown"));
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(changed.count(), 1);
}

// The settings window's access row, the guide and the permission card read one state: an
// answer the guide gets reaches the row without its own button.
TEST_F(ShellWindowTest, AccessStateIsTheGuides)
{
    shell = std::make_unique<AppShell>(&engine, options());
    QSignalSpy changed(shell.get(), &AppShell::fullDiskAccessStateChanged);
    const struct
    {
        const char *state;
        int notices;
    } steps[] = {{"granted", 1}, {"granted", 1}, {"denied", 2}};
    for (const auto &step : steps) {
        shell->onboarding()->setFdaStateText(QString::fromUtf8(step.state));
        EXPECT_EQ(shell->fullDiskAccessStateText(), QString::fromUtf8(step.state));
        EXPECT_EQ(changed.count(), step.notices) << step.state;
    }
}

TEST_F(ShellWindowTest, FirstLaunchOpensTheGuideOverTheMainWindow)
{
    firstLaunch = true;
    launch();
    OnboardingModel *model = shell->onboarding();
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->didStart());
    EXPECT_TRUE(model->isPresented());
    QQuickItem *root = find("rootView");
    ASSERT_TRUE(root);
    auto *sheet = root->property("onboardingSheet").value<QObject *>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(QTest::qWaitFor([sheet] { return sheet->property("opened").toBool(); }, waitLimit));

    // "跳过": closed for good, stored, the overview shown, no scan.
    navigator()->setSelectionText(QStringLiteral("history"));
    QMetaObject::invokeMethod(sheet->property("view").value<QObject *>(), "finishWithoutScan");
    EXPECT_FALSE(model->isPresented());
    EXPECT_TRUE(QTest::qWaitFor([sheet] { return !sheet->property("visible").toBool(); }, waitLimit));
    EXPECT_EQ(defaults.object(OnboardingModel::completedKey), QVariant(true));
    EXPECT_EQ(navigator()->selectionText(), QStringLiteral("overview"));
    EXPECT_FALSE(shell->scanController()->isScanning());
}

TEST_F(ShellWindowTest, ACompletedGuideStaysClosed)
{
    launch();
    EXPECT_TRUE(shell->onboarding()->didStart());
    EXPECT_FALSE(shell->onboarding()->isPresented());
}

TEST(ShellOnboardingScan, QuickScanDropsTheSlowStages)
{
    ScanSettings settings;
    settings.largeFileThresholdBytes = 500'000'000;
    settings.largeFileMinAgeDays = 30;
    settings.largeFileRoots = {QStringLiteral("/home/u/Downloads")};
    settings.duplicateRoots = {QStringLiteral("/home/u/Pictures")};
    settings.scanAppLeftovers = true;
    settings.includeContainers = true;
    settings.customScanRules = {CustomScanRule{}};
    settings.exclusions = {ScanExclusion{}};
    settings.disabledRuleIDs = {QStringLiteral("x")};

    ScanSettings expected = settings;
    expected.duplicateRoots.clear();
    expected.scanAppLeftovers = false;
    expected.customScanRules.clear();
    EXPECT_EQ(AppShell::quickScanSettings(settings), expected);
}

namespace {

// The drop-down panel: placed against the anchor inside the screen, toggled closed, not
// reopened by the click that closed it, and closed when its footer opens another window.
TEST_F(ShellWindowTest, PanelOpensAgainstItsAnchorAndCloses)
{
    launch();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect tray(available.right() - 30, available.top(), 22, 22);

    shell->togglePanelAt(tray);
    QQuickWindow *panel = shell->panelWindow();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_EQ(panel->width(), 300);
    EXPECT_TRUE(available.contains(panel->geometry())) << panel->geometry().x() << "," << panel->geometry().y();
    EXPECT_TRUE(find("menuBarPanel.footer", panel));

    shell->togglePanelAt(tray);
    EXPECT_EQ(shell->panelWindow(), nullptr);
    // The same click arriving as a tray activation right after does not reopen it.
    shell->togglePanelAt(tray);
    EXPECT_EQ(shell->panelWindow(), nullptr);

    clockMs += 299;
    shell->togglePanelAt(tray);
    EXPECT_EQ(shell->panelWindow(), nullptr);
    clockMs += 1;
    shell->togglePanelAt(tray);
    ASSERT_TRUE(shell->panelWindow());
    shell->openSettingsFromPanel();
    EXPECT_EQ(shell->panelWindow(), nullptr);
    ASSERT_TRUE(shell->settingsWindow());
    EXPECT_TRUE(shell->settingsWindow()->isVisible());
}

} // namespace

namespace {

// The application object of the desktop for one test: the taskbar presence it decides.
class ShellTrayTest : public ShellWindowTest
{
protected:
    // Qt's tray icon, shown on the offscreen platform, looks for the X11 tray's signal.
    ExpectedMessages noX11Tray{
        QRegularExpression(QStringLiteral("No such signal QPlatformNativeInterface::systemTrayWindowChanged"))};
    DesktopApplicationAdapter application;

    void SetUp() override
    {
        ShellWindowTest::SetUp();
        SystemAdapters::setApplication(&application);
    }
    void TearDown() override
    {
        ShellWindowTest::TearDown();
        SystemAdapters::setApplication(nullptr);
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }
    void launchWithTrayHost()
    {
        AppShell::Options withHost = options();
        withHost.trayHost = &trayHost;
        launch(withHost);
    }
    // The settings window's tray-only switch block and the line under it that says why it is off.
    std::pair<QQuickItem *, QQuickItem *> trayOnlySwitch()
    {
        shell->showSettings();
        QQuickWindow *settings = shell->settingsWindow();
        if (!settings)
            return {};
        return {find("settings.menuBarOnly", settings), find("settings.menuBarOnly.unavailable", settings)};
    }
    // The windows that the taskbar lists and whether each has left it, by identifier.
    static QMap<QString, bool> presence()
    {
        QMap<QString, bool> out;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && TaskbarPresence::hasOwnEntry(window))
                out.insert(window->objectName(), TaskbarPresence::isHidden(window));
        }
        return out;
    }
};

using Presence = QMap<QString, bool>;

} // namespace

// Tray-only on takes every window out of the taskbar at once and closes none, a window
// opened meanwhile stays out, and closing the main window leaves the application in the
// tray; off brings them back and the main window to the front.
TEST_F(ShellTrayTest, TrayOnlyActsAtOnceBothWays)
{
    trayHost.setAvailable(true);
    launchWithTrayHost();
    ASSERT_TRUE(shell->hasTray());
    shell->showSettings();
    EXPECT_EQ(presence(), Presence({{"main", false}, {"Settings", false}}));

    shell->settings()->setMenuBarOnly(true);
    EXPECT_TRUE(application.isAccessory());
    EXPECT_EQ(presence(), Presence({{"main", true}, {"Settings", true}}));
    shell->showAbout();
    ASSERT_TRUE(shell->aboutWindow());
    EXPECT_TRUE(TaskbarPresence::isHidden(shell->aboutWindow()));
    shell->aboutWindow()->close();

    main()->close();
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !shell->mainWindow(); }, waitLimit));
    EXPECT_EQ(presence(), Presence({{"Settings", true}}));

    shell->settings()->setMenuBarOnly(false);
    EXPECT_FALSE(application.isAccessory());
    ASSERT_TRUE(QTest::qWaitFor([this] { return main() && main()->isVisible(); }, waitLimit));
    EXPECT_EQ(presence(), Presence({{"main", false}, {"Settings", false}}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return QGuiApplication::focusWindow() == main(); }, waitLimit));
}

// Without a tray host the stored tray-only setting changes nothing: no window is to close,
// none leaves the taskbar, closing quits, and the switch is off with its reason.
TEST_F(ShellTrayTest, WithoutATrayHostTheStoredSettingWaits)
{
    defaults.setBool(QStringLiteral("settings.menuBarOnly"), true);
    launchWithTrayHost();
    EXPECT_FALSE(shell->hasTray());
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_EQ(shell->deferredClosing(), LaunchPlan::Closing::none);
    EXPECT_FALSE(application.isAccessory());
    const auto [block, reason] = trayOnlySwitch();
    ASSERT_TRUE(block && reason);
    EXPECT_FALSE(block->isEnabled());
    EXPECT_TRUE(reason->isVisible());
    EXPECT_EQ(presence(), Presence({{"main", false}, {"Settings", false}}));
}

// A host that comes after launching brings the tray item and the switch to life without a
// restart; when it goes, the windows come back to the taskbar and the main window opens.
TEST_F(ShellTrayTest, TrayHostThatComesAndGoes)
{
    launchWithTrayHost();
    const auto [block, reason] = trayOnlySwitch();
    ASSERT_TRUE(block && reason);
    EXPECT_FALSE(block->isEnabled());

    trayHost.setAvailable(true);
    EXPECT_TRUE(shell->hasTray());
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_TRUE(block->isEnabled());
    EXPECT_FALSE(reason->isVisible());
    shell->settings()->setMenuBarOnly(true);
    EXPECT_EQ(presence(), Presence({{"main", true}, {"Settings", true}}));

    // The tray goes while only the tray reached the main window: it comes back.
    main()->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !shell->mainWindow(); }, waitLimit));
    trayHost.setAvailable(false);
    EXPECT_FALSE(shell->hasTray());
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_FALSE(block->isEnabled());
    EXPECT_FALSE(application.isAccessory());
    ASSERT_TRUE(main());
    EXPECT_TRUE(main()->isVisible());
    EXPECT_EQ(presence(), Presence({{"main", false}, {"Settings", false}}));
}
