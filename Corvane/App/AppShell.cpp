/*
 * Builds the application's models once and opens the QML windows that read them through the shell.
 * launch() settles from the settings and the tray whether a tray item is shown and whether the
 * program ends with its last window, shows the main window, then queues finishLaunching(), which
 * may close windows after a delay. A tray host that appears or vanishes later goes through
 * trayHostChanged(). The main, settings, about and panel windows come from createWindow(); hiding
 * one destroys it, so a pointer alone does not mean that a window is showing.
 */
#include "App/AppShell.h"

#include "Platform/Gui/AppIconProvider.h"

#include "App/Navigator.h"
#include "App/PreviewCopies.h"
#include "App/PanelPlacement.h"
#include "App/TrayItem.h"
#include "Platform/Gui/DesktopNotifications.h"
#include "Platform/Gui/TaskbarPresence.h"
#include "Platform/Gui/TrayHost.h"
#include "Platform/SystemAdapters.h"
#include "Platform/UserDefaults.h"
#include "ViewModels/CLIPackageModel.h"
#include "ViewModels/MailAttachmentsModel.h"
#include "ViewModels/ExtensionsModel.h"
#include "ViewModels/PrivacyPagePresenter.h"
#include "ViewModels/TrashModel.h"
#include "ViewModels/UninstallerPagePresenter.h"
#include "ViewModels/UpdatesModel.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>

#include <cerrno>
#include <optional>
#include <utility>

namespace {

// The trailing slash matters: QUrl::resolved() replaces whatever follows the last slash, so
// without it the folder's own name would be lost when a file name is resolved.
const QString moduleRoot = QStringLiteral("qrc:/qt/qml/Corvane/Corvane/App/");

// The main window's geometry and state in the user defaults.
constexpr char mainWindowFrameKey[] = "window.main.frame";

// Milliseconds after the panel went away during which a toggle does not open it again. A panel
// closed at 1000 ignores a toggle at 1200 (200 < 300) and opens for one at 1300.
constexpr int panelReopenGuardMs = 300;

// Windows that the deferred closing never takes: tool windows and popups (panels).
bool isPanel(const QWindow *window)
{
    return !TaskbarPresence::hasOwnEntry(window);
}

} // namespace

AppShell::Options AppShell::Options::standard()
{
    Options options;
    options.preview = PreviewCopies::isPlaygroundPreview();
    return options;
}

AppShell::AppShell(QQmlEngine *engine, Options options, QObject *parent)
    : QObject(parent), m_engine(engine), m_options(std::move(options))
{
    // The engine takes ownership of the provider, hence the bare new. The check keeps a provider
    // already registered under this id from being replaced while images may depend on it.
    if (m_engine && !m_engine->imageProvider(QLatin1String(AppIconProvider::providerID)))
        m_engine->addImageProvider(QLatin1String(AppIconProvider::providerID), new AppIconProvider);
    UserDefaults &defaults = m_options.defaults ? *m_options.defaults : UserDefaults::standard();
    m_settings = std::make_unique<AppSettings>(defaults);
    const JunkEnvironment junk = m_options.junkEnvironment.value_or(JunkEnvironment::standard());
    // The order of construction counts from here on: the guard, the scan controller and the
    // history are handed on as plain pointers to the models built after them, and get() on one not
    // built yet would pass null.
    m_cleanGuard = std::make_unique<CleanGuard>();
    m_scanController = std::make_unique<ScanController>(junk);
    m_historyModel = std::make_unique<HistoryModel>(m_cleanGuard.get(), junk);
    m_cleanController =
        std::make_unique<CleanController>(m_scanController.get(), m_historyModel.get(), m_cleanGuard.get(), junk);
    m_resultsState = std::make_unique<ResultsPageState>();
    m_resultsState->follow(m_scanController.get());
    m_duplicateModel = m_options.duplicateEnvironment
                           ? std::make_unique<DuplicateFilesModel>(*m_options.duplicateEnvironment)
                           : std::make_unique<DuplicateFilesModel>();
    // Every duplicate clean goes into the one history.
    m_duplicateModel->setMoveSource([clean = m_cleanController.get()] { return clean->beginJournaledMove(); });
    // Either flag is enough for a preview monitor: a shell in preview makes its monitor one as
    // well, even when the environment handed in says otherwise.
    MonitorModel::Environment monitorEnvironment = m_options.monitorEnvironment.value_or(MonitorModel::Environment{});
    monitorEnvironment.preview = monitorEnvironment.preview || m_options.preview;
    m_monitorModel = std::make_unique<MonitorModel>(defaults, std::move(monitorEnvironment));
    // The low-disk alert's settings reach the monitor now and on every change, tray or not.
    connect(m_settings.get(), &AppSettings::diskAlertEnabledChanged, this, &AppShell::syncDiskAlertSettings);
    connect(m_settings.get(), &AppSettings::diskAlertThresholdGBChanged, this, &AppShell::syncDiskAlertSettings);
    syncDiskAlertSettings();
    // Own notifications are made only when none were handed in and this is no preview. In a
    // preview without any, the close notice below receives a null pointer.
    if (!m_options.notifications && !m_options.preview)
        m_ownNotifications = std::make_unique<DesktopNotifications>();
    m_closeNotice = std::make_unique<TrayCloseNotice>(defaults, m_options.notifications ? m_options.notifications
                                                                                        : m_ownNotifications.get());
    m_onboarding = std::make_unique<OnboardingModel>(defaults, m_options.probe.value_or(FullDiskAccessProbe()));
    m_pageContext = std::make_unique<PageContext>(
        PageContext::Models{m_settings.get(), m_scanController.get(), m_cleanController.get(), m_historyModel.get(),
                            m_resultsState.get(), m_monitorModel.get(), m_duplicateModel.get(), m_onboarding.get()});
    // The pages' own models come from the navigator: the uninstaller's apps and packages are
    // read afresh for each showing of its page.
    Navigator::setModelFactory(SidebarSection::uninstaller,
                               [](QObject *parent) -> QObject * { return new UninstallerPageModels(parent); });
    // Mail attachments are walked afresh for each showing of their page.
    Navigator::setModelFactory(SidebarSection::mailAttachments,
                               [](QObject *parent) -> QObject * { return new MailAttachmentsModel(parent); });
    Navigator::setModelFactory(SidebarSection::extensions,
                               [](QObject *parent) -> QObject * { return new ExtensionsModel(parent); });
    Navigator::setModelFactory(SidebarSection::updates,
                               [](QObject *parent) -> QObject * { return new UpdatesModel(parent); });
    Navigator::setModelFactory(SidebarSection::privacy,
                               [](QObject *parent) -> QObject * { return new PrivacyPageModels(parent); });
    // A deletion from the Trash frees space: the overview's disk figures follow. It runs to
    // its end as a clean does, the window closed or not: the clean controller waits for it.
    Navigator::setModelFactory(
        SidebarSection::trash,
        [scan = QPointer<ScanController>(m_scanController.get()),
         clean = QPointer<CleanController>(m_cleanController.get())](QObject *parent) -> QObject * {
            TrashModel::Environment environment;
            environment.beginDeletion = [clean]() -> Expected<JournaledMove, PlatformError> {
                // The factory holds the controllers through QPointer, since a page's model has a
                // parent of its own and may be asked to delete after the shell's controllers are
                // gone. The deletion is then refused with an error instead of reaching a dead
                // object.
                if (!clean)
                    return Unexpected{PlatformError::fromErrno(ENOENT, PlatformError::FileOperation::write, QString())};
                return clean->beginJournaledDeletion();
            };
            auto *model = new TrashModel(std::move(environment), parent);
            if (scan)
                QObject::connect(model, &TrashModel::deletionFinished, scan, &ScanController::refreshVolume);
            return model;
        });
    // One access state for the guide, the card and the settings window: the guide's.
    m_onboarding->recheck();
    connect(m_onboarding.get(), &OnboardingModel::fdaStateChanged, this, &AppShell::fullDiskAccessStateChanged);

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppShell::applicationStateChanged);

    m_trayHost = m_options.trayHost;
    // A host handed in wins. Otherwise a preview has none at all and m_trayHost stays null, which
    // launch() tests for; with allowTray off the plain TrayHost stands in for the desktop's.
    if (!m_trayHost && !m_options.preview) {
        m_ownTrayHost = m_options.allowTray ? std::make_unique<DesktopTrayHost>() : std::make_unique<TrayHost>();
        m_trayHost = m_ownTrayHost.get();
    }
    if (m_trayHost)
        connect(m_trayHost, &TrayHost::availableChanged, this, &AppShell::trayHostChanged);
    // Tray-only off: the main window comes to the front, after the settings store has made
    // the windows regular again and raised them.
    connect(m_settings.get(), &AppSettings::menuBarOnlyChanged, this, [this] {
        if (m_launched && !m_settings->menuBarOnly())
            QMetaObject::invokeMethod(this, &AppShell::showMainWindow, Qt::QueuedConnection);
    });
}

AppShell::~AppShell()
{
    // Covers a shell destroyed while the main window is still up; a window closed earlier had its
    // frame kept by eventFilter(). It has to come before the loop below, which deletes the window
    // it asks.
    if (m_mainWindow && m_mainWindow->isVisible())
        keepMainWindowFrame();
    // Windows first, the newest first, closed ones included: their bindings read the shell and
    // its models.
    for (auto window = m_windows.crbegin(); window != m_windows.crend(); ++window)
        delete window->data();
}

// Returns false when the main window could not be created, with the reason left in m_windowError;
// finishLaunching() is then not queued.
bool AppShell::launch()
{
    const bool trayAvailable = !m_options.preview && m_trayHost && m_trayHost->isAvailable() && TrayItem::canShow();
    // Kept as it was at launch, because deferredClosing() decides again later and must not be
    // swayed by a change the user makes in the meantime.
    m_menuBarOnlyAtLaunch = m_settings->defaults().boolValue(QStringLiteral("settings.menuBarOnly"));
    m_decision = LaunchPlan::decide(m_options.preview, m_menuBarOnlyAtLaunch, trayAvailable);
    QGuiApplication::setQuitOnLastWindowClosed(m_decision.quitsOnLastWindowClosed);

    if (m_decision.showsTray && !m_tray) {
        m_tray = new TrayItem(this);
        emit hasTrayChanged();
    }
    // From here on trayHostChanged(), the tray-only switch and syncDiskAlertSettings() act on
    // changes. Before this they hold back, so they cannot open a window or start the monitor ahead
    // of the decision above.
    m_launched = true;
    // The monitor runs for the tray's label, and for the low-disk alert without one.
    if (m_tray || m_settings->diskAlertEnabled())
        m_monitorModel->start();
    showMainWindow();
    if (!m_mainWindow)
        return false;
    // A zero timer fires once control is back in the event loop, so the rest of the launch does
    // not hold up the return from here.
    QTimer::singleShot(0, this, &AppShell::finishLaunching);
    return true;
}

void AppShell::finishLaunching()
{
    // With many processes the walk takes milliseconds, and nothing here waits for it.
    if (m_decision.endsPreviewCopies && m_options.endPreviewCopies)
        QThreadPool::globalInstance()->start([] { PreviewCopies::endPreviewCopies(); });
    if (ApplicationAdapter *application = SystemAdapters::application())
        application->setActivationPolicy(m_decision.accessory);
    // The timer is also set when nothing is to be closed yet but tray-only was on at launch: a
    // tray that registers during the delay can still change the answer. For the same reason the
    // closing is worked out when the timer fires, not when it is set.
    if (m_decision.closing != LaunchPlan::Closing::none || m_menuBarOnlyAtLaunch)
        QTimer::singleShot(LaunchPlan::closingDelayMs, this, [this] { closeWindows(deferredClosing()); });
}

// Repeats the decision of launch() with the same preview flag and stored setting, but with the
// tray as it is now.
LaunchPlan::Closing AppShell::deferredClosing() const
{
    return LaunchPlan::decide(m_options.preview, m_menuBarOnlyAtLaunch, hasTray()).closing;
}

void AppShell::trayHostChanged()
{
    if (!m_launched || m_options.preview)
        return;
    const bool available = m_trayHost->isAvailable() && TrayItem::canShow();
    // The host may report a change that leaves the outcome as it was. Going on only when
    // availability and the tray item disagree prevents a second item, and a second round of
    // signals.
    if (available == (m_tray != nullptr))
        return;
    if (available) {
        m_tray = new TrayItem(this);
        // The tray's label needs the monitor. When the tray goes, the monitor is left running,
        // since the low-disk alert may rely on it.
        m_monitorModel->start();
    } else {
        delete m_tray;
        m_tray = nullptr;
    }
    // Follows the tray: with one, the program lives on after its last window closes; without one,
    // nothing would be left to reach it by, so the last window ends it.
    QGuiApplication::setQuitOnLastWindowClosed(!available);
    emit hasTrayChanged();
    // Without a tray the windows must be reachable: in the taskbar, the main one shown.
    if (ApplicationAdapter *application = SystemAdapters::application())
        application->setActivationPolicy(available && m_settings->menuBarOnly());
    if (!available && !(m_mainWindow && m_mainWindow->isVisible()))
        showMainWindow();
}

void AppShell::closeWindows(LaunchPlan::Closing closing)
{
    // Weak pointers, because closing one window can lead to another being destroyed before the
    // loop below gets to it.
    QList<QPointer<QWindow>> windows;
    QList<LaunchPlan::WindowFacts> facts;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        // Both lists grow in step and hidden windows enter neither, so an index that
        // windowsToClose() returns for the facts names the right window here.
        windows.append(window);
        facts.append({window->objectName(), true, isPanel(window)});
    }
    for (const int index : LaunchPlan::windowsToClose(facts, closing)) {
        if (QWindow *window = windows[index])
            window->close();
    }
}

QUrl AppShell::mainWindowUrl()
{
    return QUrl(moduleRoot).resolved(QUrl(QStringLiteral("MainWindow.qml")));
}

// Returns a window that is not shown yet, or null with the reason in m_windowError. The caller
// shows it, and must not delete it: it goes by itself once hidden, or with the shell.
QQuickWindow *AppShell::createWindow(const QString &file, const QVariantMap &properties)
{
    const QUrl folder = m_options.windowFolder.isEmpty() ? QUrl(moduleRoot) : m_options.windowFolder;
    const QUrl url = folder.resolved(QUrl(file));
    if (!m_engine) {
        m_windowError = QStringLiteral("%1: no QML engine").arg(url.toString());
        return nullptr;
    }
    // The loader thread compiles while this thread does its own work; the component below then
    // waits for what is left.
    std::optional<QQmlComponent> ahead;
    if (m_whileCompiling) {
        ahead.emplace(m_engine, url, QQmlComponent::Asynchronous);
        // Emptied before it is called, so the work is done for the first window only, and a window
        // created from within it would not start it again.
        std::exchange(m_whileCompiling, {})();
    }
    QQmlComponent component(m_engine, url);
    if (!component.isReady()) {
        m_windowError = component.isError() ? component.errorString().trimmed()
                                            : QStringLiteral("%1: the component is not ready").arg(url.toString());
        return nullptr;
    }
    QVariantMap initial = properties;
    // Given as an initial property, so the shell is there when the window's bindings are first
    // evaluated. It replaces an entry of that name in the caller's properties.
    initial.insert(QStringLiteral("shell"), QVariant::fromValue(this));
    QObject *object = component.createWithInitialProperties(initial);
    auto *window = qobject_cast<QQuickWindow *>(object);
    // A null result means either that nothing was created or that the root object is something
    // else. The messages tell the two apart, and the delete below is harmless when there is no
    // object.
    if (!window) {
        m_windowError = component.isError() ? component.errorString().trimmed()
                        : object            ? QStringLiteral("%1: the root object is not a window").arg(url.toString())
                                            : QStringLiteral("%1: the window could not be created").arg(url.toString());
        delete object;
        return nullptr;
    }
    m_windowError.clear();
    // Keeps the JavaScript garbage collector from deleting a window that the shell still points
    // to.
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    // Windows destroyed since the last call have turned into null entries; dropping them keeps the
    // list from growing with every showing. The rest stay in order of creation, which the
    // destructor relies on.
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    // Out of the taskbar from its first showing while the application is an accessory.
    if (ApplicationAdapter *application = SystemAdapters::application();
        application && application->isAccessory() && TaskbarPresence::hasOwnEntry(window))
        TaskbarPresence::setHidden(window, true);
    // A closed window is released with everything it holds; showing again builds a new one.
    connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
        // Deleted later, because the signal comes from within the window's own code. Until the
        // event loop gets to it, the hidden window still exists and pointers to it are not null,
        // which is why callers test isVisible() too.
        if (!visible)
            window->deleteLater();
    });
    return window;
}

void AppShell::showMainWindow()
{
    if (m_mainWindow && m_mainWindow->isVisible()) {
        // Brought forward as it is: show() would take a maximised window back to its normal size.
        const Qt::WindowStates states = m_mainWindow->windowStates();
        // Clears the minimised bit alone: a window that was maximised before it was minimised
        // comes back maximised.
        if (states & Qt::WindowMinimized)
            m_mainWindow->setWindowStates(states & ~Qt::WindowMinimized);
        m_mainWindow->raise();
        m_mainWindow->requestActivate();
        return;
    }
    m_mainWindow = createWindow(QStringLiteral("MainWindow.qml"), {});
    if (!m_mainWindow)
        return;
    // The first close that leaves the application in the tray says so.
    m_mainWindow->installEventFilter(this);

    // Where the window was last, this run or the last one, on the screens there are now.
    std::optional<WindowFrame> frame = m_mainFrame.frame();
    // The frame remembered in this run comes first, and the stored one serves only the first
    // showing. A preview does not read it, just as keepMainWindowFrame() does not write it for
    // one.
    if (!frame && !m_options.preview)
        frame = WindowFrame::fromValue(m_settings->defaults().object(QLatin1String(mainWindowFrameKey)));
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    // Empty when no frame is known, or when the remembered one yields no place on the present
    // screens.
    const std::optional<QRect> placed =
        frame ? WindowFrame::placed(frame->normal, screens, m_mainWindow->minimumSize()) : std::nullopt;
    if (placed) {
        // The frame takes on the corrected rectangle, so that the tracker started below begins
        // with where the window really goes and not with the old place.
        frame->normal = *placed;
        // Written as properties, so the window's own size bindings give way.
        QQmlProperty::write(m_mainWindow, QStringLiteral("x"), placed->x());
        QQmlProperty::write(m_mainWindow, QStringLiteral("y"), placed->y());
        QQmlProperty::write(m_mainWindow, QStringLiteral("width"), placed->width());
        QQmlProperty::write(m_mainWindow, QStringLiteral("height"), placed->height());
    } else {
        // Without a usable place the whole frame is dropped, its maximised flag included, and the
        // window opens with the size its QML gives it.
        frame.reset();
    }
    // Starts before the window is shown: once maximised, the window's own geometry is the large
    // one, and the normal rectangle to return to is known from the frame alone.
    m_mainFrame.follow(m_mainWindow, frame);
    if (frame && frame->maximized)
        m_mainWindow->showMaximized();
    else
        m_mainWindow->show();
    // A window shown anew comes up in front of its own: only one already shown is raised.
    m_mainWindow->requestActivate();
}

void AppShell::keepMainWindowFrame()
{
    if (m_options.preview)
        return;
    // The tracker is brought up to date before it is read. When it has no frame, nothing is
    // written and the stored one stays.
    m_mainFrame.refresh();
    if (const std::optional<WindowFrame> frame = m_mainFrame.frame())
        m_settings->defaults().setObject(QLatin1String(mainWindowFrameKey), frame->toValue());
}

bool AppShell::eventFilter(QObject *watched, QEvent *event)
{
    // The close event is the last moment at which the window still has its geometry, as hiding it
    // leads to its deletion. The event is only observed: the base class lets it through, so the
    // window closes as usual.
    if (event->type() == QEvent::Close && watched == m_mainWindow.data()) {
        keepMainWindowFrame();
        m_closeNotice->mainWindowClosed(m_tray != nullptr, m_settings->menuBarOnly());
    }
    return QObject::eventFilter(watched, event);
}

void AppShell::showSettings()
{
    if (m_settingsWindow && m_settingsWindow->isVisible()) {
        m_settingsWindow->raise();
    } else {
        m_settingsWindow = createWindow(QStringLiteral("SettingsWindow.qml"), {});
        if (!m_settingsWindow)
            return;
        m_settingsWindow->show();
    }
    m_settingsWindow->requestActivate();
}

void AppShell::showAbout()
{
    // An open about window is replaced, not raised, because the skin is handed over at creation: a
    // new window shows the one chosen now. The old one deletes itself once it is hidden.
    if (m_aboutWindow)
        m_aboutWindow->close();
    m_aboutWindow =
        createWindow(QStringLiteral("AboutWindow.qml"), {{QStringLiteral("skin"), m_settings->appSkinText()}});
    if (!m_aboutWindow)
        return;
    if (ApplicationAdapter *application = SystemAdapters::application())
        application->activateIgnoringOtherApps();
    m_aboutWindow->show();
    m_aboutWindow->requestActivate();
}

void AppShell::quit()
{
    QCoreApplication::quit();
}

void AppShell::togglePanel()
{
    // Without a tray item the anchor is an empty, invalid rectangle, which makes showPanel() and
    // placePanel() go by the mouse pointer.
    togglePanelAt(m_tray ? m_tray->geometry() : QRect());
}

void AppShell::togglePanelAt(const QRect &anchor)
{
    if (m_panelWindow && m_panelWindow->isVisible()) {
        closePanel();
        return;
    }
    // The click that took the focus away from the panel closed it just now.
    if (m_panelClosedAt && clockMs() - *m_panelClosedAt < panelReopenGuardMs)
        return;
    showPanel(anchor);
}

// Unless a clock is handed in, this is the monotonic one behind QDeadlineTimer, so setting the
// system time neither stretches nor cuts short the guard in togglePanelAt().
qint64 AppShell::clockMs() const
{
    return m_options.clockMs ? m_options.clockMs() : QDeadlineTimer::current().deadline();
}

void AppShell::showPanel(const QRect &anchor)
{
    m_panelAnchor = anchor;
    const bool shown = m_panelWindow && m_panelWindow->isVisible();
    if (!shown) {
        QScreen *screen =
            anchor.isValid() ? QGuiApplication::screenAt(anchor.center()) : QGuiApplication::screenAt(QCursor::pos());
        // screenAt() gives null for a point that lies on no screen, so the primary one steps in.
        // With no screen at all the panel is told a height of -1.
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const double screenHeight = screen ? screen->availableGeometry().height() : -1;
        m_panelWindow =
            createWindow(QStringLiteral("MenuBarPanelWindow.qml"), {{QStringLiteral("screenHeight"), screenHeight}});
        if (!m_panelWindow)
            return;
        // The connections belong to a newly made window only. A panel already showing has them,
        // and a second set would run each handler twice.
        QQuickWindow *window = m_panelWindow;
        connect(window, &QWindow::heightChanged, this, &AppShell::placePanel);
        connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible) {
                // Noted however the panel went away, by closePanel() or by closing itself, so that
                // togglePanelAt() can recognise the click that caused it.
                m_panelClosedAt = clockMs();
                emit panelWindowChanged();
            }
        });
        connect(window, &QObject::destroyed, this, &AppShell::panelWindowChanged);
    }
    // Placed before it is shown, so that it does not first appear elsewhere; later height changes
    // place it again through the connection above.
    placePanel();
    if (shown)
        m_panelWindow->raise();
    else
        m_panelWindow->show();
    m_panelWindow->requestActivate();
    emit panelWindowChanged();
}

// Runs for each showing and whenever the panel's height changes, with the anchor that showPanel()
// stored last. It does nothing once the panel is gone or when there is no screen.
void AppShell::placePanel()
{
    if (!m_panelWindow)
        return;
    const QPoint pointer = QCursor::pos();
    QScreen *screen = m_panelAnchor.isValid() ? QGuiApplication::screenAt(m_panelAnchor.center())
                                              : QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    m_panelWindow->setPosition(
        PanelPlacement::position(m_panelAnchor, pointer, m_panelWindow->size(), screen->availableGeometry()));
}

void AppShell::closePanel()
{
    if (m_panelWindow)
        m_panelWindow->close();
}

void AppShell::openMainWindowFromPanel()
{
    closePanel();
    showMainWindow();
    if (ApplicationAdapter *application = SystemAdapters::application())
        application->activateIgnoringOtherApps();
}

void AppShell::openSettingsFromPanel()
{
    closePanel();
    showSettings();
    if (ApplicationAdapter *application = SystemAdapters::application())
        application->activateIgnoringOtherApps();
}

void AppShell::refreshFullDiskAccess()
{
    // A changed answer is already passed on through fdaStateChanged, so listeners then hear the
    // signal twice and have to put up with the repeat.
    m_onboarding->recheck();
    // Published on every probe, also when the answer is the same.
    emit fullDiskAccessStateChanged();
}

void AppShell::startWindowServices()
{
    m_onboarding->start();
    // The monitor may be running already for the tray or the disk alert, so start() can be called
    // on it more than once.
    if (!m_options.preview)
        m_monitorModel->start();
}

// Works on a copy taken by value, so the user's saved settings stay as they are. Duplicates,
// application leftovers and custom rules are left out of the quick scan; the other settings are
// kept.
ScanSettings AppShell::quickScanSettings(ScanSettings settings)
{
    settings.duplicateRoots.clear();
    settings.scanAppLeftovers = false;
    settings.customScanRules.clear();
    return settings;
}

void AppShell::startOnboardingScan(bool quickScan)
{
    const ScanSettings settings = m_settings->scanSettings();
    m_scanController->startScan(quickScan ? quickScanSettings(settings) : settings);
}

void AppShell::syncDiskAlertSettings()
{
    m_monitorModel->applyDiskAlertSettings(m_settings->diskAlertEnabled(), m_settings->diskAlertThresholdGB());
    // The settings are applied first, so a monitor started here begins with the current threshold.
    // Before launch nothing is started, as launch() does that itself when the alert is on.
    // Switching the alert off does not stop the monitor, which the tray may need.
    if (m_launched && m_settings->diskAlertEnabled())
        m_monitorModel->start();
}

void AppShell::applicationStateChanged(Qt::ApplicationState state)
{
    // Access can be granted in another program while this one is in the background, so it is
    // checked again on each return, provided that there is a main window.
    if (state == Qt::ApplicationActive && m_mainWindow)
        refreshFullDiskAccess();
}
