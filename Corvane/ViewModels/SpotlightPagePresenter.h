#pragma once

#include "ViewModels/OncePerTurn.h"
#include "ViewModels/SpotlightCleanupModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class CleanController;

// What the Spotlight page shows, worked out from its model: the cache section, the index
// card, the maintenance area and the two confirmations; and everything the page asks of the
// model. The model's changes are gathered into one update per event-loop turn, which reads the
// model once and publishes the rows and every value together. While the
// index daemon waits to be started, the availability is read again once a second as long as
// the page is shown and the application active.
class SpotlightPagePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(SpotlightCleanupModel *model READ model WRITE setModel NOTIFY modelChanged)
    // Where a finished clean is recorded (the shared history).
    Q_PROPERTY(CleanController *cleanController READ cleanController WRITE setCleanController NOTIFY modelChanged)
    Q_PROPERTY(RecordListModel *rows READ rows CONSTANT)
    // The page is shown and the application active: the approval wait may read.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

    // Cache section
    Q_PROPERTY(QString readButtonTitle READ readButtonTitle NOTIFY changed)
    Q_PROPERTY(bool readEnabled READ readEnabled NOTIFY changed)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
    Q_PROPERTY(bool hasEntries READ hasEntries NOTIFY changed)
    Q_PROPERTY(QString foundText READ foundText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool showsEmptyCheck READ showsEmptyCheck NOTIFY changed)
    Q_PROPERTY(QString selectAllTitle READ selectAllTitle NOTIFY changed)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY changed)
    Q_PROPERTY(QString selectedSizeText READ selectedSizeText NOTIFY changed)
    Q_PROPERTY(QString cleanTitle READ cleanTitle NOTIFY changed)
    Q_PROPERTY(bool cleanEnabled READ cleanEnabled NOTIFY changed)
    Q_PROPERTY(QString lastMessage READ lastMessage NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)

    // Index size column
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(bool sizeTextIsLong READ sizeTextIsLong NOTIFY changed)
    Q_PROPERTY(bool isSizeStale READ isSizeStale NOTIFY changed)
    Q_PROPERTY(QString healthTitle READ healthTitle NOTIFY changed)
    Q_PROPERTY(QString healthTone READ healthTone NOTIFY changed)
    // No locate tool keeps an index: the card says what to install.
    Q_PROPERTY(bool locateToolMissing READ locateToolMissing NOTIFY changed)
    // The page's title: the locate tool that keeps the index ("plocate 索引"), or the family
    // name until it is known or when none is installed.
    Q_PROPERTY(QString indexTitle READ indexTitle NOTIFY changed)

    // Index status column
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY changed)
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY changed) // accent, red, orange, green
    Q_PROPERTY(QString statusNote READ statusNote NOTIFY changed)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY changed)
    Q_PROPERTY(bool isIndexBusy READ isIndexBusy NOTIFY changed)
    Q_PROPERTY(bool showsHelperReady READ showsHelperReady NOTIFY changed)
    Q_PROPERTY(bool showsEnableHint READ showsEnableHint NOTIFY changed)
    Q_PROPERTY(QString readAtText READ readAtText NOTIFY changed)
    Q_PROPERTY(QString indexMessage READ indexMessage NOTIFY changed)
    Q_PROPERTY(bool showsDisableHelper READ showsDisableHelper NOTIFY changed)
    Q_PROPERTY(bool hasDiagnostics READ hasDiagnostics NOTIFY changed)
    Q_PROPERTY(QString diagnosticsText READ diagnosticsText NOTIFY changed)
    Q_PROPERTY(bool rebuildEnabled READ rebuildEnabled NOTIFY changed)

    // Page state
    Q_PROPERTY(bool showsMaintenance READ showsMaintenance WRITE setShowsMaintenance NOTIFY pageStateChanged)
    Q_PROPERTY(bool showsDiagnostics READ showsDiagnostics WRITE setShowsDiagnostics NOTIFY pageStateChanged)
    Q_PROPERTY(bool confirmingClean READ confirmingClean NOTIFY pageStateChanged)
    Q_PROPERTY(bool confirmingRebuild READ confirmingRebuild NOTIFY pageStateChanged)

public:
    explicit SpotlightPagePresenter(QObject *parent = nullptr);

    SpotlightCleanupModel *model() const { return m_model; }
    void setModel(SpotlightCleanupModel *model);
    CleanController *cleanController() const;
    void setCleanController(CleanController *controller);
    RecordListModel *rows() const { return m_rows; }
    bool active() const { return m_active; }
    void setActive(bool active);

    QString readButtonTitle() const { return m_published.readButtonTitle; }
    bool readEnabled() const { return m_published.readEnabled; }
    bool isScanning() const { return m_published.isScanning; }
    bool hasEntries() const { return m_published.hasEntries; }
    QString foundText() const { return m_published.foundText; }
    QString emptyText() const { return m_published.emptyText; }
    bool showsEmptyCheck() const { return m_published.showsEmptyCheck; }
    QString selectAllTitle() const { return m_published.selectAllTitle; }
    QString selectionText() const { return m_published.selectionText; }
    QString selectedSizeText() const { return m_published.selectedSizeText; }
    QString cleanTitle() const { return m_published.cleanTitle; }
    bool cleanEnabled() const { return m_published.cleanEnabled; }
    QString lastMessage() const { return m_published.lastMessage; }
    QString errorMessage() const { return m_published.errorMessage; }

    QString sizeText() const { return m_published.sizeText; }
    bool sizeTextIsLong() const { return m_published.sizeTextIsLong; }
    bool isSizeStale() const { return m_published.isSizeStale; }
    QString healthTitle() const { return m_published.healthTitle; }
    QString healthTone() const { return m_published.healthTone; }
    bool locateToolMissing() const { return m_published.locateToolMissing; }
    QString indexTitle() const { return m_published.indexTitle; }

    QString headline() const { return m_published.headline; }
    QString statusSymbol() const { return m_published.statusSymbol; }
    QString statusTone() const { return m_published.statusTone; }
    QString statusNote() const { return m_published.statusNote; }
    QString primaryTitle() const { return m_published.primaryTitle; }
    bool isIndexBusy() const { return m_published.isIndexBusy; }
    bool showsHelperReady() const { return m_published.showsHelperReady; }
    bool showsEnableHint() const { return m_published.showsEnableHint; }
    QString readAtText() const { return m_published.readAtText; }
    QString indexMessage() const { return m_published.indexMessage; }
    bool showsDisableHelper() const { return m_published.showsDisableHelper; }
    bool hasDiagnostics() const { return m_published.hasDiagnostics; }
    QString diagnosticsText() const { return m_published.diagnosticsText; }
    bool rebuildEnabled() const { return m_published.rebuildEnabled; }

    bool showsMaintenance() const { return m_showsMaintenance; }
    void setShowsMaintenance(bool shows);
    bool showsDiagnostics() const { return m_showsDiagnostics; }
    void setShowsDiagnostics(bool shows);
    bool confirmingClean() const { return m_confirmingClean; }
    bool confirmingRebuild() const { return m_confirmingRebuild; }

    // The page appeared: the availability, the size and the caches are read.
    Q_INVOKABLE void appear();
    // The application became active again while the page is shown.
    Q_INVOKABLE void becameActive();
    Q_INVOKABLE void scanCaches();
    Q_INVOKABLE void toggle(const QString &id);
    Q_INVOKABLE void toggleSelectAll();
    Q_INVOKABLE void requestClean();
    Q_INVOKABLE void cancelClean();
    Q_INVOKABLE void confirmClean();
    Q_INVOKABLE void performPrimaryAction();
    Q_INVOKABLE void disableHelper();
    Q_INVOKABLE void requestRebuild();
    Q_INVOKABLE void cancelRebuild();
    Q_INVOKABLE void confirmRebuild();
    Q_INVOKABLE void toggleMaintenance() { setShowsMaintenance(!m_showsMaintenance); }

signals:
    void modelChanged();
    void activeChanged();
    void changed();
    void pageStateChanged();

private:
    // Everything the page reads of the model, as of the last update.
    struct Published
    {
        QString readButtonTitle;
        bool readEnabled = false;
        bool isScanning = false;
        bool hasEntries = false;
        QString foundText;
        QString emptyText;
        bool showsEmptyCheck = false;
        QString selectAllTitle;
        QString selectionText;
        QString selectedSizeText;
        QString cleanTitle;
        bool cleanEnabled = false;
        QString lastMessage;
        QString errorMessage;

        QString sizeText;
        bool sizeTextIsLong = false;
        bool isSizeStale = false;
        QString healthTitle;
        QString healthTone;
        bool locateToolMissing = false;
        QString indexTitle;

        QString headline;
        QString statusSymbol;
        QString statusTone;
        QString statusNote;
        QString primaryTitle;
        bool isIndexBusy = false;
        bool showsHelperReady = false;
        bool showsEnableHint = false;
        QString readAtText;
        QString indexMessage;
        bool showsDisableHelper = false;
        bool hasDiagnostics = false;
        QString diagnosticsText;
        bool rebuildEnabled = false;

        bool operator==(const Published &) const = default;
    };
    static Published publish(const SpotlightCleanupModel *model);

    void scheduleRefresh() { m_turn.schedule(); }
    void refresh();
    void updateApprovalWait();

    QPointer<SpotlightCleanupModel> m_model;
    QPointer<CleanController> m_cleanController;
    QMetaObject::Connection m_modelConnection;
    bool m_active = false;
    QTimer m_approvalTimer;
    SpotlightCacheRowList *m_rows;
    Published m_published;

    bool m_showsMaintenance = false;
    bool m_showsDiagnostics = false;
    bool m_confirmingClean = false;
    bool m_confirmingRebuild = false;
    OncePerTurn m_turn{this, [this] { refresh(); }};
};
