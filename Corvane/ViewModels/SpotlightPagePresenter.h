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
// model. The model's changes are gathered into one update per event-loop turn. While the
// index daemon waits to be started, the availability is read again once a second as long as
// the page is shown and the application active.
class SpotlightPagePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(SpotlightCleanupModel *model READ model WRITE setModel NOTIFY modelChanged)
    // Where a finished clean is recorded (the shared history).
    Q_PROPERTY(CleanController *cleanController READ cleanController WRITE setCleanController NOTIFY modelChanged)
    Q_PROPERTY(RecordListModel *rows READ rows NOTIFY modelChanged)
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
    RecordListModel *rows() const { return m_model ? m_model->entryModel() : nullptr; }
    bool active() const { return m_active; }
    void setActive(bool active);

    QString readButtonTitle() const { return m_readButtonTitle; }
    bool readEnabled() const;
    bool isScanning() const { return m_model && m_model->isScanning(); }
    bool hasEntries() const { return m_model && !m_model->entries().isEmpty(); }
    QString foundText() const;
    QString emptyText() const { return m_emptyText; }
    bool showsEmptyCheck() const;
    QString selectAllTitle() const;
    QString selectionText() const;
    QString selectedSizeText() const;
    QString cleanTitle() const;
    bool cleanEnabled() const;
    QString lastMessage() const;
    QString errorMessage() const;

    QString sizeText() const { return m_sizeText; }
    bool sizeTextIsLong() const;
    bool isSizeStale() const { return m_model && m_model->isIndexSizeStale(); }
    QString healthTitle() const { return m_healthTitle; }
    QString healthTone() const { return m_healthTone; }
    bool locateToolMissing() const;
    QString indexTitle() const;

    QString headline() const { return m_headline; }
    QString statusSymbol() const { return m_statusSymbol; }
    QString statusTone() const { return m_statusTone; }
    QString statusNote() const { return m_statusNote; }
    QString primaryTitle() const { return m_primaryTitle; }
    bool isIndexBusy() const { return m_model && m_model->isIndexBusy(); }
    bool showsHelperReady() const;
    bool showsEnableHint() const;
    QString readAtText() const;
    QString indexMessage() const;
    bool showsDisableHelper() const;
    bool hasDiagnostics() const;
    QString diagnosticsText() const;
    bool rebuildEnabled() const;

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
    void scheduleRefresh() { m_turn.schedule(); }
    void refresh();
    void updateApprovalWait();

    QPointer<SpotlightCleanupModel> m_model;
    QPointer<CleanController> m_cleanController;
    QMetaObject::Connection m_modelConnection;
    bool m_active = false;
    QTimer m_approvalTimer;

    QString m_readButtonTitle;
    QString m_emptyText;
    QString m_sizeText;
    QString m_healthTitle;
    QString m_healthTone;
    QString m_headline;
    QString m_statusSymbol;
    QString m_statusTone;
    QString m_statusNote;
    QString m_primaryTitle;

    bool m_showsMaintenance = false;
    bool m_showsDiagnostics = false;
    bool m_confirmingClean = false;
    bool m_confirmingRebuild = false;
    OncePerTurn m_turn{this, [this] { refresh(); }};
};
