#pragma once

#include "ViewModels/OncePerTurn.h"

#include "ViewModels/TrashModel.h"
#include "ViewModels/TrashPageLogic.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// What the Trash page shows, worked out from its Trash model: the main section, the summary,
// the message slot, the action bar and the confirmation; and everything the page asks of the
// model. The model's changes are gathered into one update per event-loop turn, which reads the
// model once and publishes the rows and every value together.
class TrashPagePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(TrashModel *model READ model WRITE setModel NOTIFY modelChanged)
    // The list's rows (see TrashRow); empty without a model.
    Q_PROPERTY(RecordListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool scansOnAppear READ scansOnAppear WRITE setScansOnAppear NOTIFY scansOnAppearChanged)
    Q_PROPERTY(double pageWidth READ pageWidth WRITE setPageWidth NOTIFY pageWidthChanged)

    Q_PROPERTY(QString section READ section NOTIFY changed) // "loading", "permission", "list", "empty"
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
    Q_PROPERTY(bool showsLoading READ showsLoading NOTIFY changed)
    Q_PROPERTY(bool isWide READ isWide NOTIFY pageWidthChanged)
    Q_PROPERTY(bool showsSubtitle READ showsSubtitle NOTIFY changed)
    Q_PROPERTY(bool showsSummary READ showsSummary NOTIFY changed)
    Q_PROPERTY(QString totalBytesText READ totalBytesText NOTIFY changed)
    Q_PROPERTY(QString itemCountText READ itemCountText NOTIFY changed)
    Q_PROPERTY(bool selectAllEnabled READ selectAllEnabled NOTIFY changed)
    Q_PROPERTY(bool clearSelectionEnabled READ clearSelectionEnabled NOTIFY changed)

    // Message slot
    Q_PROPERTY(bool showsMessageSlot READ showsMessageSlot NOTIFY changed)
    Q_PROPERTY(bool showsAuthorizationNotice READ showsAuthorizationNotice NOTIFY changed)
    Q_PROPERTY(QString authorizationNoticeTitle READ authorizationNoticeTitle NOTIFY changed)
    Q_PROPERTY(bool showsReviewButton READ showsReviewButton NOTIFY changed)
    // The notice's second line: the offer to authorize, or what to install for it.
    Q_PROPERTY(QString authorizationNoticeDetail READ authorizationNoticeDetail NOTIFY changed)
    Q_PROPERTY(bool showsFinderHint READ showsFinderHint NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY changed)

    // Action bar
    Q_PROPERTY(QString actionFigure READ actionFigure NOTIFY changed)
    Q_PROPERTY(QString actionLine READ actionLine NOTIFY changed)
    Q_PROPERTY(bool showsAuthorize READ showsAuthorize NOTIFY changed)
    Q_PROPERTY(bool authorizeEnabled READ authorizeEnabled NOTIFY changed)
    Q_PROPERTY(bool deleteEnabled READ deleteEnabled NOTIFY changed)
    Q_PROPERTY(bool emptyEnabled READ emptyEnabled NOTIFY changed)

    // The pending confirmation
    Q_PROPERTY(bool confirmationShown READ confirmationShown NOTIFY changed)
    Q_PROPERTY(QString confirmationTitle READ confirmationTitle NOTIFY changed)
    Q_PROPERTY(QString confirmationMessage READ confirmationMessage NOTIFY changed)
    Q_PROPERTY(QString confirmationButton READ confirmationButton NOTIFY changed)

    // The authorization sheet is up
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed)

public:
    explicit TrashPagePresenter(QObject *parent = nullptr);

    TrashModel *model() const { return m_model; }
    void setModel(TrashModel *model);
    RecordListModel *rows() const { return m_rows; }
    bool scansOnAppear() const { return m_scansOnAppear; }
    void setScansOnAppear(bool scans);
    double pageWidth() const { return m_pageWidth; }
    void setPageWidth(double width);

    QString section() const;
    bool isBusy() const { return TrashPage::isBusy(m_published.state); }
    bool showsLoading() const { return TrashPage::showsLoading(m_published.state); }
    bool isWide() const { return m_pageWidth >= TrashPage::wideLayoutWidth; }
    bool showsSubtitle() const { return !m_published.state.lastMessageIsError; }
    bool showsSummary() const;
    QString totalBytesText() const { return m_published.totalBytesText; }
    QString itemCountText() const { return TrashPage::itemCountText(m_published.state.itemCount); }
    bool selectAllEnabled() const { return !isBusy(); }
    bool clearSelectionEnabled() const { return !isBusy() && m_published.state.selectionCount > 0; }

    bool showsMessageSlot() const { return m_published.hasMessage && !m_published.hasSession; }
    bool showsAuthorizationNotice() const { return m_published.pendingAuthorization > 0; }
    QString authorizationNoticeTitle() const
    {
        return TrashPage::authorizationNoticeTitle(m_published.pendingAuthorization);
    }
    bool showsReviewButton() const
    {
        return !m_published.state.selectionMatchesPending && m_published.state.privilegedAvailable;
    }
    QString authorizationNoticeDetail() const
    {
        return TrashPage::authorizationNoticeDetail(m_published.state.privilegedAvailable,
                                                    m_published.state.systemdRunning);
    }
    bool showsFinderHint() const { return m_published.failedCount > 0; }
    QString message() const { return m_published.message; }
    bool messageIsError() const { return m_published.state.lastMessageIsError; }

    QString actionFigure() const { return m_published.bar.figure; }
    QString actionLine() const { return m_published.bar.line; }
    bool showsAuthorize() const { return m_published.bar.showsAuthorize; }
    bool authorizeEnabled() const { return m_published.bar.authorizeEnabled; }
    bool deleteEnabled() const { return m_published.bar.deleteEnabled; }
    bool emptyEnabled() const { return m_published.bar.emptyEnabled; }

    bool confirmationShown() const { return m_published.pendingAction != TrashModel::NoPendingAction; }
    QString confirmationTitle() const { return m_published.confirmation.title; }
    QString confirmationMessage() const { return m_published.confirmation.message; }
    QString confirmationButton() const { return m_published.confirmation.confirmTitle; }

    bool hasSession() const { return m_published.hasSession; }

    // The page appeared: a first listing when it scans on appearing.
    Q_INVOKABLE void appear();
    // The application became active: lists again while the Trash is unreadable.
    Q_INVOKABLE void becameActive();
    // The page went away: a privileged run still waiting for approval or a password is
    // cancelled; one that was sent is left to finish.
    Q_INVOKABLE void disappear();

    // Opens the Trash folder, shows entries in the file manager.
    Q_INVOKABLE void openTrashFolder() const;
    Q_INVOKABLE void reveal(const QString &path) const;
    Q_INVOKABLE void revealFailedDeletions() const;

    // The choice, the confirmations and the authorization notice.
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void toggle(const QString &id);
    Q_INVOKABLE void requestDeleteSelection();
    Q_INVOKABLE void requestEmptyTrash();
    Q_INVOKABLE void confirmPending();
    Q_INVOKABLE void cancelPending();
    Q_INVOKABLE void reviewAuthorization();

signals:
    void modelChanged();
    void scansOnAppearChanged();
    void pageWidthChanged();
    void changed();

private:
    // Everything the page reads of the model, as of the last update.
    struct Published
    {
        TrashPage::PageState state;
        TrashPage::ActionBar bar;
        TrashPage::Confirmation confirmation;
        QString totalBytesText;
        bool hasMessage = false;
        bool hasSession = false;
        qsizetype pendingAuthorization = 0;
        qsizetype failedCount = 0;
        TrashModel::PendingAction pendingAction = TrashModel::NoPendingAction;
        QString message;

        bool operator==(const Published &) const = default;
    };
    static Published publish(const TrashModel *model, bool scansOnAppear);

    void watchModel();
    void scheduleRefresh();
    void refresh();

    QPointer<TrashModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    double m_pageWidth = 820;
    bool m_scansOnAppear = true;
    TrashRowList *m_rows;
    Published m_published;
    OncePerTurn m_turn{this, [this] { refresh(); }};
};
