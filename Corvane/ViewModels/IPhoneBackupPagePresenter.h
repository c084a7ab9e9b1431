#pragma once

#include "ViewModels/IPhoneBackupModel.h"
#include "ViewModels/IPhoneBackupPageLogic.h"
#include "ViewModels/OncePerTurn.h"
#include "ViewModels/RecordListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class CleanController;

// One row of the backups list, or one segment of the distribution bar (the same values).
struct IPhoneBackupRow
{
    QString id;
    QString deviceName;
    QString details;
    bool isIpad = false;
    bool isEncrypted = false;
    bool isStale = false;
    QString sizeText;
    QString shareText;    // "3%"
    QString shareCaption; // "已加密 · 3%" or "占总量 3%"
    double fraction = 0;  // of the total, 0 when the total is under 1
    int colorIndex = 0;
    QString tooltip; // "name · size"
    bool selected = false;
    bool highlighted = false; // selected, or under the pointer

    bool operator==(const IPhoneBackupRow &) const = default;

    enum Role {
        IdRole = Qt::UserRole + 1,
        DeviceNameRole,
        DetailsRole,
        IsIpadRole,
        IsEncryptedRole,
        IsStaleRole,
        SizeTextRole,
        ShareTextRole,
        ShareCaptionRole,
        FractionRole,
        ColorIndexRole,
        TooltipRole,
        SelectedRole,
        HighlightedRole,
    };
};
using IPhoneBackupRowList = RecordList<IPhoneBackupRow, QString>;

// What the device backups page shows, worked out from its model and the page's own state
// (filter, sort, the chosen and the hovered backup, the pending move, the copy feedback),
// and everything the page asks of the model. The model's changes are gathered into one
// update per event-loop turn, which reads the model once and publishes the rows and every
// value together; rows change in place, never by reset.
class IPhoneBackupPagePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(IPhoneBackupModel *model READ model WRITE setModel NOTIFY modelChanged)
    // Where a move is recorded (the shared history).
    Q_PROPERTY(CleanController *cleanController READ cleanController WRITE setCleanController NOTIFY modelChanged)
    Q_PROPERTY(RecordListModel *rows READ rows CONSTANT)
    Q_PROPERTY(RecordListModel *segments READ segments CONSTANT)

    // States
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY changed)
    Q_PROPERTY(bool rescanEnabled READ rescanEnabled NOTIFY changed)
    Q_PROPERTY(bool showsErrorCard READ showsErrorCard NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool showsBanner READ showsBanner NOTIFY changed)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    Q_PROPERTY(bool showsScanningCard READ showsScanningCard NOTIFY changed)
    Q_PROPERTY(bool showsContent READ showsContent NOTIFY changed)
    Q_PROPERTY(bool showsEmptyCard READ showsEmptyCard NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)

    // List header and controls
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY changed)
    Q_PROPERTY(QString allFilterTitle READ allFilterTitle NOTIFY changed)
    Q_PROPERTY(QString attentionFilterTitle READ attentionFilterTitle NOTIFY changed)
    Q_PROPERTY(QString filter READ filterText NOTIFY changed) // "all", "attention"
    Q_PROPERTY(QString sort READ sortText NOTIFY changed)     // "size", "date"
    Q_PROPERTY(QString sortTitle READ sortTitle NOTIFY changed)

    // Storage overview
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString countsText READ countsText NOTIFY changed)
    Q_PROPERTY(QString latestText READ latestText NOTIFY changed)
    Q_PROPERTY(QString encryptedText READ encryptedText NOTIFY changed)
    Q_PROPERTY(bool allEncrypted READ allEncrypted NOTIFY changed)
    Q_PROPERTY(QString attentionText READ attentionText NOTIFY changed)
    Q_PROPERTY(int attentionCount READ attentionCount NOTIFY changed)
    Q_PROPERTY(bool showsDistribution READ showsDistribution NOTIFY changed)

    // Detail pane (the shown backup)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(QString selectedID READ selectedID NOTIFY changed)
    Q_PROPERTY(QString detailName READ detailName NOTIFY changed)
    Q_PROPERTY(QString detailModelLine READ detailModelLine NOTIFY changed)
    Q_PROPERTY(bool detailEncrypted READ detailEncrypted NOTIFY changed)
    Q_PROPERTY(QString detailSizeText READ detailSizeText NOTIFY changed)
    Q_PROPERTY(bool showsDetailShare READ showsDetailShare NOTIFY changed)
    Q_PROPERTY(QString detailShareText READ detailShareText NOTIFY changed)
    Q_PROPERTY(QString detailDateText READ detailDateText NOTIFY changed)
    Q_PROPERTY(QString detailShortID READ detailShortID NOTIFY changed)
    Q_PROPERTY(QString detailPathText READ detailPathText NOTIFY changed)
    Q_PROPERTY(bool showsUnencryptedWarning READ showsUnencryptedWarning NOTIFY changed)
    Q_PROPERTY(bool showsStaleWarning READ showsStaleWarning NOTIFY changed)
    Q_PROPERTY(QString copiedField READ copiedField NOTIFY changed) // "udid", "path" or empty
    Q_PROPERTY(bool trashEnabled READ trashEnabled NOTIFY changed)

    // The move confirmation
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete NOTIFY changed)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY changed)

public:
    using Filter = IPhoneBackupPage::Filter;
    using Sort = IPhoneBackupPage::Sort;
    // How long the copy feedback stays.
    static constexpr int copyFeedbackMilliseconds = 1500;

    explicit IPhoneBackupPagePresenter(QObject *parent = nullptr);

    IPhoneBackupModel *model() const { return m_model; }
    void setModel(IPhoneBackupModel *model);
    CleanController *cleanController() const;
    void setCleanController(CleanController *controller);
    RecordListModel *rows() const { return m_rows; }
    RecordListModel *segments() const { return m_segments; }
    const QList<IPhoneBackupRow> &rowRecords() const { return m_rows->records(); }
    const QList<IPhoneBackupRow> &segmentRecords() const { return m_segments->records(); }

    bool isScanning() const { return m_published.isScanning; }
    bool isDeleting() const { return m_published.isDeleting; }
    bool rescanEnabled() const { return m_published.rescanEnabled; }
    bool showsErrorCard() const { return !errorMessage().isEmpty(); }
    QString errorMessage() const { return m_published.errorMessage; }
    bool showsBanner() const;
    QString bannerText() const;
    bool showsScanningCard() const { return isScanning(); }
    bool showsContent() const { return !isScanning() && m_published.backupCount > 0; }
    bool showsEmptyCard() const;
    QString emptyTitle() const;

    int visibleCount() const { return int(m_published.visible.size()); }
    QString allFilterTitle() const;
    QString attentionFilterTitle() const;
    Filter filter() const { return m_filter; }
    QString filterText() const;
    Sort sort() const { return m_sort; }
    QString sortText() const;
    QString sortTitle() const;

    QString totalText() const;
    QString countsText() const { return m_published.countsText; }
    QString latestText() const { return m_published.latestText; }
    QString encryptedText() const { return m_published.encryptedText; }
    bool allEncrypted() const { return m_published.allEncrypted; }
    QString attentionText() const;
    int attentionCount() const { return m_published.attentionCount; }
    bool showsDistribution() const { return m_published.totalBytes >= 1; }

    bool hasSelection() const { return m_published.shown.has_value(); }
    QString selectedID() const { return m_published.shown ? m_published.shown->id : QString(); }
    const std::optional<QString> &chosenID() const { return m_selectedID; }
    const std::optional<QString> &hoveredID() const { return m_hoveredID; }
    QString detailName() const { return m_published.shown ? m_published.shown->deviceName : QString(); }
    QString detailModelLine() const;
    bool detailEncrypted() const { return m_published.shown && m_published.shown->isEncrypted; }
    QString detailSizeText() const;
    bool showsDetailShare() const { return m_published.shown && showsDistribution(); }
    QString detailShareText() const;
    QString detailDateText() const;
    QString detailShortID() const { return m_published.shown ? m_published.shown->shortIdentifier() : QString(); }
    QString detailPathText() const;
    bool showsUnencryptedWarning() const { return m_published.shown && !m_published.shown->isEncrypted; }
    bool showsStaleWarning() const { return m_published.showsStaleWarning; }
    QString copiedField() const;
    bool trashEnabled() const { return m_published.shown && !isDeleting(); }

    bool confirmingDelete() const { return m_pendingDelete.has_value(); }
    QString deleteMessage() const;

    // The page appeared: lists unless a listing completed or runs.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void rescan();
    Q_INVOKABLE void setFilter(const QString &filter);
    // Back to every backup (the filtered-empty state's button): the choice stays.
    Q_INVOKABLE void showAll();
    Q_INVOKABLE void setSort(const QString &sort);
    Q_INVOKABLE void select(const QString &id);
    Q_INVOKABLE void setHovered(const QString &id, bool hovered);
    // A segment or legend entry: leaves the attention filter when it would hide the backup.
    Q_INVOKABLE void locate(const QString &id);
    // Moves the choice one row up or down the visible list (keyboard).
    Q_INVOKABLE void selectNeighbour(int step);
    // Asks to move the shown backup to the Trash.
    Q_INVOKABLE void requestTrash();
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void copyIdentifier();
    Q_INVOKABLE void copyPath();
    Q_INVOKABLE void reveal() const;
    Q_INVOKABLE void dismissBanner();

signals:
    void modelChanged();
    void changed();

private:
    enum class CopyField { udid, path };

    // What the page reads of the model, and what follows from it and the page's choices, as
    // of the last update.
    struct Published
    {
        bool isScanning = false;
        bool isDeleting = false;
        bool rescanEnabled = false;
        bool hasScanned = false;
        QString errorMessage;
        std::optional<QString> lastMessage;
        int backupCount = 0;
        qint64 totalBytes = 0;
        QString countsText;
        QString latestText;
        QString encryptedText;
        bool allEncrypted = false;
        QList<IPhoneBackup> visible;
        std::optional<IPhoneBackup> shown;
        int attentionCount = 0;
        bool showsStaleWarning = false;

        bool operator==(const Published &) const = default;
    };

    void scheduleRefresh() { m_turn.schedule(); }
    // Reads the model once and publishes the rows and values; whether the values changed.
    bool refresh();
    void copy(CopyField field, const QString &text);
    QList<IPhoneBackup> backups() const;

    QPointer<IPhoneBackupModel> m_model;
    QPointer<CleanController> m_cleanController;
    QMetaObject::Connection m_modelConnection;
    IPhoneBackupRowList *m_rows;
    IPhoneBackupRowList *m_segments;

    Filter m_filter = Filter::all;
    Sort m_sort = Sort::size;
    std::optional<QString> m_selectedID;
    std::optional<QString> m_hoveredID;
    std::optional<IPhoneBackup> m_pendingDelete;
    std::optional<std::pair<CopyField, QString>> m_copied; // the field and the backup's id
    std::optional<QString> m_dismissedMessage;
    std::optional<QString> m_seenMessage;
    std::optional<QString> m_deletingID;
    QTimer m_copyTimer;

    Published m_published;
    OncePerTurn m_turn{this, [this] {
                           if (refresh())
                               emit changed();
                       }};
};
