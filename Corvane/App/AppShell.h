#pragma once

#include "App/LaunchPlan.h"
#include "App/WindowFrame.h"
#include "App/PageContext.h"
#include "Models/AppSettings.h"
#include "Models/ScanSettings.h"
#include "Services/FullDiskAccess.h"
#include "Services/TrayCloseNotice.h"
#include "Platform/UserNotifications.h"
#include "ViewModels/DuplicateFilesModel.h"
#include "ViewModels/CleanController.h"
#include "ViewModels/HistoryModel.h"
#include "ViewModels/MonitorModel.h"
#include "ViewModels/OnboardingModel.h"
#include "ViewModels/ResultsPageState.h"
#include "ViewModels/ScanController.h"

#include <QObject>
#include <QRect>
#include <QPointer>
#include <QUrl>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class TrayHost;
class TrayItem;
class UserDefaults;

// The application: the models shared by every window for the whole run, the windows (main,
// settings, about), the tray item that stands in for the menu-bar item, and what happens
// when launching finishes. Windows get the shell as their one required property.
class AppShell : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application creates the shell.")

    Q_PROPERTY(AppSettings *settings READ settings CONSTANT)
    // The junk scan, its cleans and restores, the history, and the results page's kept state.
    Q_PROPERTY(ScanController *scanController READ scanController CONSTANT)
    Q_PROPERTY(CleanController *cleanController READ cleanController CONSTANT)
    Q_PROPERTY(HistoryModel *historyModel READ historyModel CONSTANT)
    Q_PROPERTY(ResultsPageState *resultsState READ resultsState CONSTANT)
    Q_PROPERTY(MonitorModel *monitor READ monitor CONSTANT)
    Q_PROPERTY(DuplicateFilesModel *duplicateFiles READ duplicateFiles CONSTANT)
    Q_PROPERTY(OnboardingModel *onboarding READ onboarding CONSTANT)
    // The same models, as the main window's pages receive them (through the navigator).
    Q_PROPERTY(PageContext *pageContext READ pageContext CONSTANT)
    Q_PROPERTY(bool isPreview READ isPreview CONSTANT)
    Q_PROPERTY(bool hasTray READ hasTray NOTIFY hasTrayChanged)
    // The drop-down panel's window while it is open; null otherwise.
    Q_PROPERTY(QQuickWindow *panelWindow READ panelWindow NOTIFY panelWindowChanged)
    // Raw value of the last Full Disk Access probe ("granted", "denied", "unknown").
    Q_PROPERTY(QString fullDiskAccessState READ fullDiskAccessStateText NOTIFY fullDiskAccessStateChanged)

public:
    struct Options
    {
        UserDefaults *defaults = nullptr;                                     // none: the standard user defaults
        std::optional<JunkEnvironment> junkEnvironment;                       // none: the standard one
        std::optional<DuplicateFilesModel::Environment> duplicateEnvironment; // none: the standard one
        std::optional<FullDiskAccessProbe> probe;                             // none: the standard probe
        std::optional<MonitorModel::Environment> monitorEnvironment;          // none: the live system
        bool preview = false;                                                 // a design-time preview run
        bool allowTray = true;                                                // tests keep the desktop's tray out
        bool endPreviewCopies = true;                                         // tests leave other processes alone
        UserNotificationCenter *notifications = nullptr;                      // none: the desktop's
        // None: the desktop's tray host, or one that never comes when allowTray is off.
        TrayHost *trayHost = nullptr;
        QUrl windowFolder;               // none: the application's own window files
        std::function<qint64()> clockMs; // monotonic milliseconds; none: the steady clock

        static Options standard();
    };

    explicit AppShell(QQmlEngine *engine, Options options, QObject *parent = nullptr);
    ~AppShell() override;

    AppSettings *settings() const { return m_settings.get(); }
    ScanController *scanController() const { return m_scanController.get(); }
    CleanController *cleanController() const { return m_cleanController.get(); }
    HistoryModel *historyModel() const { return m_historyModel.get(); }
    ResultsPageState *resultsState() const { return m_resultsState.get(); }
    MonitorModel *monitor() const { return m_monitorModel.get(); }
    DuplicateFilesModel *duplicateFiles() const { return m_duplicateModel.get(); }
    OnboardingModel *onboarding() const { return m_onboarding.get(); }
    PageContext *pageContext() const { return m_pageContext.get(); }
    bool isPreview() const { return m_options.preview; }
    bool hasTray() const { return m_tray != nullptr; }
    FullDiskAccessState fullDiskAccessState() const { return m_onboarding->fdaState(); }
    QString fullDiskAccessStateText() const { return rawValue(fullDiskAccessState()); }

    // Opens the first main window and the tray item, then finishes launching on the next
    // turn of the event loop. False when the main window could not be built.
    bool launch();
    // The main window's file under the standard options.
    static QUrl mainWindowUrl();
    // Work for this thread while the QML engine's loader thread compiles the next window: run
    // once, before that window is made.
    void setWhileCompiling(std::function<void()> work) { m_whileCompiling = std::move(work); }
    // What launching decided; valid after launch().
    const LaunchPlan::Decision &decision() const { return m_decision; }
    // The launch steps: ends preview copies, reads the menu-bar-only default, sets the
    // taskbar presence and schedules the deferred closing of windows.
    void finishLaunching();
    // Runs the deferred closing now (tests).
    void closeWindows(LaunchPlan::Closing closing);
    // What the deferred closing takes when it runs now: the tray host may have answered
    // after launching.
    LaunchPlan::Closing deferredClosing() const;

    Q_INVOKABLE void showMainWindow();
    Q_INVOKABLE void showSettings();
    // Opens a new about window in the current skin; an open one is closed first.
    Q_INVOKABLE void showAbout();
    Q_INVOKABLE void quit();

    // The drop-down panel: opened against `anchor` (the tray icon; an invalid rectangle
    // stands for the pointer), or closed when it is open. The main window's menu opens it at
    // the pointer.
    Q_INVOKABLE void togglePanel();
    void togglePanelAt(const QRect &anchor);
    void showPanel(const QRect &anchor);
    Q_INVOKABLE void closePanel();
    QQuickWindow *panelWindow() const
    {
        return m_panelWindow && m_panelWindow->isVisible() ? m_panelWindow.data() : nullptr;
    }
    // The panel footer's window and settings buttons: open, then bring the application forward.
    Q_INVOKABLE void openMainWindowFromPanel();
    Q_INVOKABLE void openSettingsFromPanel();

    // Re-probes Full Disk Access (through the onboarding model); also runs whenever the
    // application becomes active while a main window exists.
    Q_INVOKABLE void refreshFullDiskAccess();
    // A main window's first appearance: starts onboarding and monitoring where they exist.
    Q_INVOKABLE void startWindowServices();
    // The onboarding's "scan now" exit: the scan settings, reduced for a quick first scan.
    Q_INVOKABLE void startOnboardingScan(bool quickScan);
    static ScanSettings quickScanSettings(ScanSettings settings);

    QQuickWindow *mainWindow() const { return m_mainWindow; }
    QQuickWindow *settingsWindow() const { return m_settingsWindow; }
    QQuickWindow *aboutWindow() const { return m_aboutWindow; }
    // Why the last window could not be built; empty when all went well.
    QString windowError() const { return m_windowError; }

signals:
    void hasTrayChanged();
    void panelWindowChanged();
    void fullDiskAccessStateChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QQuickWindow *createWindow(const QString &file, const QVariantMap &properties);
    void applicationStateChanged(Qt::ApplicationState state);
    // Copies the alert settings into the monitor; once launched, an alert that is on keeps
    // the monitor sampling.
    void syncDiskAlertSettings();
    void placePanel();
    qint64 clockMs() const;
    // A tray host came or went: the tray item, the quitting rule and the taskbar presence follow.
    void trayHostChanged();
    // The main window's frame into the user defaults, when one was seen.
    void keepMainWindowFrame();

    QQmlEngine *m_engine;
    Options m_options;
    bool m_launched = false;
    std::unique_ptr<AppSettings> m_settings;
    // In this order, so the clean controller goes first: it records a clean still running
    // into the history. The guard goes last: it is the one for every clean, restore and
    // uninstall.
    std::unique_ptr<CleanGuard> m_cleanGuard;
    std::unique_ptr<ScanController> m_scanController;
    std::unique_ptr<HistoryModel> m_historyModel;
    std::unique_ptr<CleanController> m_cleanController;
    std::unique_ptr<ResultsPageState> m_resultsState;
    // Declared after the clean controller, so it goes first: its last clean is recorded there.
    std::unique_ptr<DuplicateFilesModel> m_duplicateModel;
    // Sampling runs from the first window or tray item until the application quits.
    std::unique_ptr<MonitorModel> m_monitorModel;
    // The first-run guide; it holds the one Full Disk Access probe of the run.
    std::unique_ptr<OnboardingModel> m_onboarding;
    std::unique_ptr<PageContext> m_pageContext;
    LaunchPlan::Decision m_decision;
    bool m_menuBarOnlyAtLaunch = false;
    std::unique_ptr<TrayHost> m_ownTrayHost;
    TrayHost *m_trayHost = nullptr;
    TrayItem *m_tray = nullptr;
    std::unique_ptr<UserNotificationCenter> m_ownNotifications;
    // Says once that closing the main window leaves the application in the tray.
    std::unique_ptr<TrayCloseNotice> m_closeNotice;
    QPointer<QQuickWindow> m_mainWindow;
    // Its geometry and state, kept for its next showing and the next start.
    WindowFrameTracker m_mainFrame;
    QPointer<QQuickWindow> m_settingsWindow;
    QPointer<QQuickWindow> m_aboutWindow;
    QPointer<QQuickWindow> m_panelWindow;
    // Every window made, closed ones still awaiting their deletion included.
    QList<QPointer<QQuickWindow>> m_windows;
    QRect m_panelAnchor;
    // When the panel last closed (monotonic): a tray click that took the focus from the
    // panel must not open it again at once.
    std::optional<qint64> m_panelClosedAt;
    QString m_windowError;
    std::function<void()> m_whileCompiling;
};
