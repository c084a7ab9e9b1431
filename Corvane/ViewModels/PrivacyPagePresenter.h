#pragma once

#include "ViewModels/BrowserPreviewModel.h"
#include "ViewModels/CleanGuard.h"
#include "ViewModels/OncePerTurn.h"
#include "ViewModels/PrivacyModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class CleanController;

// The privacy page's two models, made fresh for each showing of the page: the found traces
// and the browser preview.
class PrivacyPageModels : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The navigator makes the privacy page's models.")

    Q_PROPERTY(PrivacyModel *traces READ traces CONSTANT)
    Q_PROPERTY(BrowserPreviewModel *preview READ preview CONSTANT)

public:
    explicit PrivacyPageModels(QObject *parent = nullptr);
    PrivacyPageModels(PrivacyModel *traces, BrowserPreviewModel *preview, QObject *parent = nullptr);

    PrivacyModel *traces() const { return m_traces; }
    BrowserPreviewModel *preview() const { return m_preview; }

private:
    QPointer<PrivacyModel> m_traces;
    QPointer<BrowserPreviewModel> m_preview;
};

// What the privacy page shows, worked out from its models: the trace cards, the clean bar
// with its confirmation and result lines, and the browser preview sheet. A clean runs under
// the clean controller's guard (no other clean, restore or uninstall meanwhile), is written
// ahead to the history's journal and is recorded in the shared history. The models' changes
// are gathered into one update per event-loop turn, which reads the models once and publishes
// the lists and every value together.
class PrivacyPagePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(PrivacyPageModels *models READ models WRITE setModels NOTIFY modelsChanged)
    Q_PROPERTY(CleanController *cleanController READ cleanController WRITE setCleanController NOTIFY modelsChanged)
    Q_PROPERTY(RecordListModel *groups READ groups CONSTANT)

    // "loading", "groups" or "empty"
    Q_PROPERTY(QString listState READ listState NOTIFY changed)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY changed)
    Q_PROPERTY(QString cleanTitle READ cleanTitle NOTIFY changed)
    Q_PROPERTY(bool cleanEnabled READ cleanEnabled NOTIFY changed)
    Q_PROPERTY(bool showsMessage READ showsMessage NOTIFY changed)
    Q_PROPERTY(QString messageText READ messageText NOTIFY changed)
    // The message says that the clean could not start: shown as a warning, not a success.
    Q_PROPERTY(bool messageIsWarning READ messageIsWarning NOTIFY changed)
    Q_PROPERTY(bool showsSkipped READ showsSkipped NOTIFY changed)
    Q_PROPERTY(QString skippedText READ skippedText NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmingChanged)

    // The preview sheet; state "loading", "blocked" or "browsing", tab "sites" or "downloads".
    Q_PROPERTY(QStringList browsers READ browsers NOTIFY modelsChanged)
    Q_PROPERTY(bool previewOpen READ previewOpen NOTIFY changed)
    Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY changed)
    Q_PROPERTY(QString previewConsoleLine READ previewConsoleLine NOTIFY changed)
    Q_PROPERTY(QString previewState READ previewState NOTIFY changed)
    Q_PROPERTY(QString blockedHeading READ blockedHeading NOTIFY changed)
    Q_PROPERTY(QString previewTab READ previewTab WRITE setPreviewTab NOTIFY changed)
    Q_PROPERTY(RecordListModel *sites READ sites CONSTANT)
    Q_PROPERTY(RecordListModel *downloads READ downloads CONSTANT)

public:
    explicit PrivacyPagePresenter(QObject *parent = nullptr);
    ~PrivacyPagePresenter() override;

    PrivacyPageModels *models() const { return m_models; }
    void setModels(PrivacyPageModels *models);
    CleanController *cleanController() const;
    void setCleanController(CleanController *controller);
    RecordListModel *groups() const { return m_groups; }

    QString listState() const { return m_published.listState; }
    QString selectionText() const { return m_published.selectionText; }
    QString cleanTitle() const { return m_published.cleanTitle; }
    bool cleanEnabled() const { return m_published.cleanEnabled; }
    bool showsMessage() const { return m_published.showsMessage; }
    QString messageText() const { return m_published.messageText; }
    bool messageIsWarning() const { return m_published.messageIsWarning; }
    bool showsSkipped() const { return !m_published.skippedText.isEmpty(); }
    QString skippedText() const { return m_published.skippedText; }
    bool confirming() const { return m_confirming; }

    // The browsers to preview: those whose data folders exist in the home (looked at when
    // the models are set).
    QStringList browsers() const { return m_browsers; }
    bool previewOpen() const { return m_published.previewOpen; }
    QString previewTitle() const { return m_published.previewTitle; }
    QString previewConsoleLine() const { return m_published.previewConsoleLine; }
    QString previewState() const { return m_published.previewState; }
    QString blockedHeading() const { return m_published.blockedHeading; }
    QString previewTab() const { return m_published.previewTab; }
    // Published at once, with everything else as it stands.
    void setPreviewTab(const QString &tab);
    RecordListModel *sites() const { return m_sites; }
    RecordListModel *downloads() const { return m_downloads; }

    // "Safari", "Chrome", "Edge" for a raw browser value.
    Q_INVOKABLE QString browserTitle(const QString &browser) const;

    // Scans each time the page is shown.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void toggle(const QString &traceID);
    Q_INVOKABLE void requestClean();
    Q_INVOKABLE void cancelClean();
    // Closes the confirmation and starts the clean; refused while a clean, restore or
    // uninstall runs.
    Q_INVOKABLE void confirmClean();
    Q_INVOKABLE void openPreview(const QString &browser);
    Q_INVOKABLE void closePreview();

signals:
    void modelsChanged();
    void changed();
    void confirmingChanged();

private:
    // Everything the page reads of the models, as of the last update.
    struct Published
    {
        QString listState = QStringLiteral("empty");
        QString selectionText;
        QString cleanTitle;
        bool cleanEnabled = false;
        bool showsMessage = false;
        QString messageText;
        bool messageIsWarning = false;
        QString skippedText;

        bool previewOpen = false;
        QString previewTitle;
        QString previewConsoleLine;
        QString previewState = QStringLiteral("loading");
        QString blockedHeading;
        QString previewTab = QStringLiteral("sites");

        bool operator==(const Published &) const = default;
    };

    void refresh();
    QString home() const;
    QPointer<PrivacyPageModels> m_models;
    QPointer<PrivacyModel> m_traces;
    QPointer<BrowserPreviewModel> m_preview;
    QPointer<CleanController> m_cleanController;
    QPointer<CleanGuard> m_guard;
    CleanGuard::Lease m_lease;
    bool m_confirming = false;
    PrivacyGroupRowList *m_groups;
    BrowserSiteRowList *m_sites;
    BrowserDownloadRowList *m_downloads;
    QStringList m_browsers;
    Published m_published;
    OncePerTurn m_update;
};
