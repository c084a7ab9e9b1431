#pragma once

#include "ViewModels/CLIPackageModel.h"
#include "ViewModels/CleanGuard.h"
#include "ViewModels/OncePerTurn.h"
#include "ViewModels/UninstallerModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class CleanController;

// The uninstaller page's two models, made fresh for each showing of the page.
class UninstallerPageModels : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The navigator makes the uninstaller's models.")

    Q_PROPERTY(UninstallerModel *apps READ apps CONSTANT)
    Q_PROPERTY(CLIPackageModel *packages READ packages CONSTANT)

public:
    explicit UninstallerPageModels(QObject *parent = nullptr);
    UninstallerPageModels(UninstallerModel *apps, CLIPackageModel *packages, QObject *parent = nullptr);

    UninstallerModel *apps() const { return m_apps; }
    CLIPackageModel *packages() const { return m_packages; }

private:
    QPointer<UninstallerModel> m_apps;
    QPointer<CLIPackageModel> m_packages;
};

// What the uninstaller page shows, worked out from its two models: the mode switch and the
// rescan button, the outcome line of the mode in view, and in the apps mode the list, the
// detail pane, the action bar and the confirmation. Uninstalls are recorded in the clean
// controller's history and run under its guard (no clean or restore meanwhile). The models'
// changes are gathered into one update per event-loop turn, which works out the lists and
// every value the page reads from one reading of the models; the getters return what it
// stored. What the page asks for (a choice, a search, the mode, the width) publishes at once.
class UninstallerPagePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(UninstallerPageModels *models READ models WRITE setModels NOTIFY modelsChanged)
    Q_PROPERTY(CleanController *cleanController READ cleanController WRITE setCleanController NOTIFY modelsChanged)
    Q_PROPERTY(UninstallerModel *model READ model NOTIFY modelsChanged)
    Q_PROPERTY(CLIPackageModel *packages READ packages NOTIFY modelsChanged)
    Q_PROPERTY(RecordListModel *apps READ apps NOTIFY modelsChanged)
    Q_PROPERTY(RecordListModel *leftovers READ leftovers NOTIFY modelsChanged)
    Q_PROPERTY(double contentWidth READ contentWidth WRITE setContentWidth NOTIFY contentWidthChanged)

    // Mode and frame: "apps" or "commandLine".
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool canRescan READ canRescan NOTIFY changed)
    Q_PROPERTY(bool showsStatus READ showsStatus NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY changed)
    // Apps mode: flatpak's list could not be read, so its apps are missing.
    Q_PROPERTY(bool showsFlatpakNotice READ showsFlatpakNotice NOTIFY changed)
    Q_PROPERTY(QString flatpakNoticeText READ flatpakNoticeText NOTIFY changed)
    Q_PROPERTY(QString flatpakNoticeDetail READ flatpakNoticeDetail NOTIFY changed) // flatpak's words

    // App list: "scanning", "empty", "noMatch" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(int sortIndex READ sortIndex WRITE setSortIndex NOTIFY changed)
    Q_PROPERTY(QStringList sortOptions READ sortOptions CONSTANT)
    Q_PROPERTY(double listHeight READ listHeight NOTIFY changed)
    Q_PROPERTY(bool cardsEnabled READ cardsEnabled NOTIFY changed)
    Q_PROPERTY(QString emptyDetail READ emptyDetail CONSTANT)

    // Detail pane
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(bool isWide READ isWide NOTIFY contentWidthChanged)
    Q_PROPERTY(QString appName READ appName NOTIFY changed)
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY changed)
    Q_PROPERTY(QString appPath READ appPath NOTIFY changed)
    Q_PROPERTY(QString appIconPath READ appIconPath NOTIFY changed)
    Q_PROPERTY(QString appKindBadge READ appKindBadge NOTIFY changed)
    Q_PROPERTY(QString lastUsedLine READ lastUsedLine NOTIFY changed)
    Q_PROPERTY(QString appSizeText READ appSizeText NOTIFY changed)
    Q_PROPERTY(QString leftoverCountText READ leftoverCountText NOTIFY changed)
    Q_PROPERTY(bool showsNoLeftovers READ showsNoLeftovers NOTIFY changed)
    Q_PROPERTY(bool isSearchingLeftovers READ isSearchingLeftovers NOTIFY changed)
    Q_PROPERTY(bool leftoversEnabled READ leftoversEnabled NOTIFY changed)

    // Action bar
    Q_PROPERTY(bool showsRunningWarning READ showsRunningWarning NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString rangeLine READ rangeLine NOTIFY changed)
    Q_PROPERTY(QString actionTitle READ actionTitle NOTIFY changed)
    Q_PROPERTY(bool actionEnabled READ actionEnabled NOTIFY changed)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY changed)
    Q_PROPERTY(bool showsPhase READ showsPhase NOTIFY changed)
    Q_PROPERTY(QString phaseMessage READ phaseMessage NOTIFY changed)
    Q_PROPERTY(bool showsCancelAuthorization READ showsCancelAuthorization NOTIFY changed)
    Q_PROPERTY(bool showsApproveHelper READ showsApproveHelper NOTIFY changed)
    Q_PROPERTY(bool showsReveal READ showsReveal NOTIFY changed)

    // The app detail sheet, open while it shows an app.
    Q_PROPERTY(bool showsDetails READ showsDetails NOTIFY detailsChanged)

    // Confirmation
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmingChanged)
    Q_PROPERTY(QString confirmationMessage READ confirmationMessage NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
    Q_PROPERTY(QString confirmationTitle READ confirmationTitle NOTIFY changed)
    // False when the move cannot be done: the confirmation says why and offers no button for it.
    Q_PROPERTY(bool offersConfirm READ offersConfirm NOTIFY changed)
    // Where removed items go, under the action bar.
    Q_PROPERTY(QString footnote READ footnote NOTIFY changed)

public:
    // The content width from which the detail pane puts its columns side by side.
    static constexpr double wideWidth = 610;

    explicit UninstallerPagePresenter(QObject *parent = nullptr);
    ~UninstallerPagePresenter() override;

    UninstallerPageModels *models() const { return m_models; }
    void setModels(UninstallerPageModels *models);
    CleanController *cleanController() const;
    void setCleanController(CleanController *controller);
    UninstallerModel *model() const { return m_model; }
    CLIPackageModel *packages() const { return m_packages; }
    // The presenter's copies of the model's lists, moved along in each update.
    RecordListModel *apps() const { return m_model ? m_apps : nullptr; }
    RecordListModel *leftovers() const { return m_model ? m_leftovers : nullptr; }
    double contentWidth() const { return m_contentWidth; }
    void setContentWidth(double width);

    QString mode() const { return m_mode; }
    void setMode(const QString &mode);
    bool canRescan() const { return m_published.canRescan; }
    bool showsStatus() const { return m_published.showsStatus; }
    QString statusText() const { return m_published.statusText; }
    bool showsFlatpakNotice() const { return m_published.showsFlatpakNotice; }
    QString flatpakNoticeText() const { return m_published.flatpakNoticeText; }
    QString flatpakNoticeDetail() const { return m_published.flatpakNoticeDetail; }
    bool statusIsError() const { return m_published.statusIsError; }

    QString listState() const { return m_published.listState; }
    QString countText() const { return m_published.countText; }
    QString query() const { return m_published.query; }
    void setQuery(const QString &query);
    int sortIndex() const { return m_published.sortIndex; }
    void setSortIndex(int index);
    QStringList sortOptions() const;
    double listHeight() const { return m_published.listHeight; }
    bool cardsEnabled() const { return m_published.cardsEnabled; }
    QString emptyDetail() const;

    // The chosen app and its leftovers as the last update read them; the detail sheet works
    // from them too.
    struct Choice
    {
        std::optional<InstalledApp> app;
        int leftoverCount = 0;
        qint64 tickedCount = 0;
        qint64 tickedBytes = 0;
        bool isSearchingLeftovers = false;
        bool isWorking = false;
        bool retry = false; // the next uninstall goes through the daemon
        // Why the next uninstall cannot move the app, as asked before its confirmation.
        std::optional<QString> moveRefusal;

        bool operator==(const Choice &) const = default;
    };
    const Choice &choice() const { return m_published.choice; }

    bool hasSelection() const { return m_published.choice.app.has_value(); }
    bool isWide() const { return m_contentWidth >= wideWidth; }
    QString appName() const { return hasSelection() ? m_published.choice.app->name : QString(); }
    QString appVersion() const { return hasSelection() ? uninstallerVersionText(*m_published.choice.app) : QString(); }
    QString appPath() const { return hasSelection() ? m_published.choice.app->path : QString(); }
    QString appIconPath() const { return hasSelection() ? m_published.choice.app->iconPath : QString(); }
    QString appKindBadge() const { return m_published.appKindBadge; }
    QString lastUsedLine() const { return m_published.lastUsedLine; }
    QString appSizeText() const { return m_published.appSizeText; }
    QString leftoverCountText() const { return m_published.leftoverCountText; }
    bool showsNoLeftovers() const { return m_published.showsNoLeftovers; }
    bool isSearchingLeftovers() const { return m_published.choice.isSearchingLeftovers; }
    bool leftoversEnabled() const { return cardsEnabled(); }

    bool showsRunningWarning() const { return hasSelection() && m_published.choice.app->isRunning; }
    QString headline() const { return m_published.headline; }
    QString rangeLine() const { return m_published.rangeLine; }
    QString actionTitle() const { return m_published.actionTitle; }
    bool actionEnabled() const { return m_published.actionEnabled; }
    bool isWorking() const { return m_published.choice.isWorking; }
    bool showsPhase() const { return m_published.showsPhase; }
    QString phaseMessage() const { return m_published.phaseMessage; }
    bool showsCancelAuthorization() const { return m_published.showsCancelAuthorization; }
    bool showsApproveHelper() const { return m_published.showsApproveHelper; }
    bool showsReveal() const { return m_published.showsReveal; }

    bool confirming() const { return m_confirming; }
    QString confirmationMessage() const { return m_published.confirmation.message; }
    QString confirmTitle() const { return m_published.confirmation.confirmTitle; }
    QString confirmationTitle() const { return m_published.confirmation.title; }
    bool offersConfirm() const { return m_published.confirmation.offersConfirm; }
    QString footnote() const { return m_published.footnote; }

    // The confirmation's message and button for an uninstall of `app` with `ticked` leftovers:
    // a bundle or AppImage goes to the Trash (through the daemon when `retry`); a Flatpak is
    // removed by flatpak for good, as a command-line package is, and only its leftovers go to
    // the Trash.
    static QString confirmationText(const InstalledApp &app, qint64 ticked, bool retry);
    static QString confirmTitleFor(const InstalledApp &app);

    // What the confirmation says and offers.
    struct Confirmation
    {
        QString title;
        QString message;
        QString confirmTitle;
        bool offersConfirm = false;

        bool operator==(const Confirmation &) const = default;
    };
    // The confirmation of the uninstall that would really run: confirmationText and
    // confirmTitleFor above, or, when `moveRefusal` gives why the app cannot be moved (by the
    // Trash's rule, or the daemon's checks after a permission refusal), that reason and
    // nothing to confirm.
    static Confirmation confirmationFor(const InstalledApp &app, qint64 ticked, bool retry,
                                        const std::optional<QString> &moveRefusal);
    // The command shown for a Flatpak's removal.
    static QString flatpakCommandText(const InstalledApp &app);

    bool showsDetails() const { return m_detailApp.has_value(); }
    // The app the detail sheet shows, as the list had it when the sheet opened.
    const std::optional<InstalledApp> &detailApp() const { return m_detailApp; }

    // The list block's height for a content width and a number of listed apps: up to three
    // rows of cards below the tool bar.
    static double listHeightFor(double width, int count);

    // Scans when shown: the apps, and the packages in the command-line mode.
    Q_INVOKABLE void appear();
    // Cancels an uninstall still waiting for its authorization.
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void rescan();
    Q_INVOKABLE void selectApp(const QString &appID);
    Q_INVOKABLE void toggleLeftover(const QString &leftoverID);
    // Opens the confirmation, once the move it would confirm has been asked about; when the
    // history cannot record the move, says why instead.
    Q_INVOKABLE void requestUninstall();
    // Asks whether the chosen app's next uninstall can move it, for a confirmation about to
    // open (the page's or the detail sheet's).
    void checkMove();
    // Says in the status line why no move may start now (the history cannot record it).
    bool refusesWithoutHistory();
    Q_INVOKABLE void cancelConfirmation();
    // Closes the confirmation and starts the uninstall (through the daemon after a
    // permission refusal); refused while a clean, restore or another uninstall runs, with
    // the reason in the status line when a clean or restore holds the guard.
    Q_INVOKABLE void confirmUninstall();
    Q_INVOKABLE void cancelAuthorization();
    Q_INVOKABLE void approveHelper();
    Q_INVOKABLE void revealSelected();
    // Opens the detail sheet for a listed app, choosing it first when another app is chosen.
    Q_INVOKABLE void openDetails(const QString &appID);
    Q_INVOKABLE void closeDetails();
    // The detail sheet's uninstall: runs as the page's confirmed uninstall, but only while the
    // chosen app is still the one the sheet shows (same path, bundle identifier and folder).
    Q_INVOKABLE void uninstallDetails();

signals:
    void modelsChanged();
    void contentWidthChanged();
    void modeChanged();
    void changed();
    void confirmingChanged();
    void detailsChanged();

private:
    // Everything the page reads of the models, worked out in one update from one reading.
    struct Published
    {
        bool canRescan = false;
        bool showsStatus = false;
        QString statusText;
        bool statusIsError = false;
        bool showsFlatpakNotice = false;
        QString flatpakNoticeText;
        QString flatpakNoticeDetail;
        QString listState = QStringLiteral("empty");
        QString countText;
        QString query;
        int sortIndex = 0;
        double listHeight = 0;
        bool cardsEnabled = false; // also the leftovers' ticks
        Choice choice;
        QString appKindBadge;
        QString lastUsedLine;
        QString appSizeText;
        QString leftoverCountText;
        bool showsNoLeftovers = false;
        QString headline;
        QString rangeLine;
        QString actionTitle;
        bool actionEnabled = false;
        bool showsPhase = false;
        QString phaseMessage;
        bool showsCancelAuthorization = false;
        bool showsApproveHelper = false;
        bool showsReveal = false;
        Confirmation confirmation;
        QString footnote;

        bool operator==(const Published &) const = default;
    };

    void connectModels();
    void scanPackagesOnce();
    void update();

    QPointer<UninstallerPageModels> m_models;
    QPointer<UninstallerModel> m_model;
    QPointer<CLIPackageModel> m_packages;
    QPointer<CleanController> m_cleanController;
    QPointer<CleanGuard> m_guard;
    CleanGuard::Lease m_lease;
    QString m_mode = QStringLiteral("apps");
    double m_contentWidth = 0;
    bool m_confirming = false;
    std::optional<InstalledApp> m_detailApp;
    RecordList<UninstallerAppRow, QString> *m_apps;
    RecordList<UninstallerLeftoverRow, QUuid> *m_leftovers;
    Published m_published;
    OncePerTurn m_update;
};
