#pragma once

#include "ViewModels/OncePerTurn.h"

#include "ViewModels/TrashModel.h"
#include "ViewModels/TrashSheetLogic.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the Trash authorization sheet shows, derived from the Trash model's session and
// phase (one update per event-loop turn): its size, steps, headline, entry results, texts
// and buttons; and the sheet's operations on the model.
class TrashSheetPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(TrashModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(double viewportWidth READ viewportWidth WRITE setViewportWidth NOTIFY changed)
    Q_PROPERTY(double viewportHeight READ viewportHeight WRITE setViewportHeight NOTIFY changed)

    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY changed)
    Q_PROPERTY(double sheetWidth READ sheetWidth NOTIFY changed)
    Q_PROPERTY(double sheetHeight READ sheetHeight NOTIFY changed)
    // "review", "running", "completed", "partial", "failed", "cancelled"; empty without a session
    Q_PROPERTY(QString stage READ stage NOTIFY changed)
    Q_PROPERTY(int currentStep READ currentStep NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QString headerSymbol READ headerSymbol NOTIFY changed)
    Q_PROPERTY(QString headerTint READ headerTint NOTIFY changed) // accent, green, orange, secondary
    Q_PROPERTY(QString footnote READ footnote NOTIFY changed)
    Q_PROPERTY(QString runningText READ runningText NOTIFY changed)
    Q_PROPERTY(bool showsRunningPanel READ showsRunningPanel NOTIFY changed)
    // "批准辅助服务" in the running panel, while the daemon waits for approval.
    Q_PROPERTY(bool showsApproveHelper READ showsApproveHelper NOTIFY changed)
    Q_PROPERTY(bool showsSummary READ showsSummary NOTIFY changed)
    Q_PROPERTY(bool showsReviewWarning READ showsReviewWarning NOTIFY changed)
    Q_PROPERTY(bool showsCompletionNote READ showsCompletionNote NOTIFY changed)
    Q_PROPERTY(bool showsDiagnostics READ showsDiagnostics NOTIFY changed)
    Q_PROPERTY(QString diagnosticsText READ diagnosticsText NOTIFY changed)
    // "review", "cancelRun", "deleting", "revealAndDone", "done"
    Q_PROPERTY(QString buttonRow READ buttonRow NOTIFY changed)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY changed)
    Q_PROPERTY(QString listTotal READ listTotal NOTIFY changed)
    Q_PROPERTY(QString removedCountText READ removedCountText NOTIFY changed)
    Q_PROPERTY(QString removedBytesText READ removedBytesText NOTIFY changed)
    // One map per entry: name, path, bytesText, symbol, resultText, resultTint.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)

public:
    explicit TrashSheetPresenter(QObject *parent = nullptr);

    TrashModel *model() const { return m_model; }
    void setModel(TrashModel *model);
    double viewportWidth() const { return m_viewport.width(); }
    void setViewportWidth(double width);
    double viewportHeight() const { return m_viewport.height(); }
    void setViewportHeight(double height);

    bool hasSession() const { return m_session.has_value(); }
    bool isWorking() const { return m_isWorking; }
    double sheetWidth() const;
    double sheetHeight() const;
    QString stage() const;
    int currentStep() const;
    QString headline() const { return m_heading.headline; }
    QString explanation() const { return m_heading.explanation; }
    QString headerSymbol() const { return m_heading.symbol; }
    QString headerTint() const { return m_heading.tint; }
    QString footnote() const;
    QString runningText() const;
    bool showsRunningPanel() const { return m_session && m_parts.runningPanel; }
    bool showsApproveHelper() const { return m_session && m_parts.approveHelper && m_isWorking; }
    bool showsSummary() const { return m_session && m_parts.summary; }
    bool showsReviewWarning() const { return m_session && m_parts.reviewWarning; }
    bool showsCompletionNote() const { return m_session && m_parts.completionNote; }
    bool showsDiagnostics() const { return m_session && TrashSheet::showsDiagnostics(*m_session); }
    QString diagnosticsText() const { return m_session ? TrashSheet::diagnosticsText(*m_session) : QString(); }
    QString buttonRow() const;
    QString primaryTitle() const;
    QString listTotal() const { return m_session ? TrashSheet::listTotal(*m_session) : QString(); }
    QString removedCountText() const;
    QString removedBytesText() const;
    QVariantList entries() const;

    // The review's primary button.
    Q_INVOKABLE void start();
    // "取消" and "完成"; the model ignores it while a run is in progress.
    Q_INVOKABLE void dismiss();
    // Asks a run that has not been sent yet to stop.
    Q_INVOKABLE void cancelRunning();
    // "批准辅助服务": asks the administrator to let the waiting daemon run.
    Q_INVOKABLE void approveHelper();
    // Escape: dismisses when nothing runs, else cancels in the early phases.
    Q_INVOKABLE void handleExit();
    // Shows the entries that were not removed in the file manager.
    Q_INVOKABLE void revealRemaining() const;

    // The session as the tables read it.
    static TrashSheet::Session sessionFrom(const TrashModel::AuthorizationSession &session);

signals:
    void modelChanged();
    void changed();

private:
    void scheduleRefresh();
    void refresh();

    QPointer<TrashModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    QSizeF m_viewport{820, 640};
    std::optional<TrashSheet::Session> m_session;
    TrashSheet::Phase m_phase = TrashSheet::Phase::idle;
    bool m_isWorking = false;
    TrashSheet::Heading m_heading;
    TrashSheet::Parts m_parts;
    OncePerTurn m_turn{this, [this] { refresh(); }};
};
