#pragma once

#include "ViewModels/OncePerTurn.h"
#include "ViewModels/RecordListModel.h"
#include "ViewModels/TimeMachineSnapshotModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

// One row of the snapshot timeline: a snapshot, whether a day header stands above it, and
// whether it is the chosen one.
struct SnapshotTimelineRow
{
    QUuid id;
    QString dayText;         // the header's date; empty: no header above this row
    QString timeText;        // time of day
    QString sizeText;        // the private size, else "无法读取"
    QString descriptionText; // snapper's description; empty: none
    bool isNewest = false;
    bool selected = false;

    bool operator==(const SnapshotTimelineRow &) const = default;

    enum Role {
        IdRole = Qt::UserRole + 1,
        DayTextRole,
        TimeTextRole,
        SizeTextRole,
        DescriptionTextRole,
        IsNewestRole,
        SelectedRole,
    };
};

// What the local snapshots page shows, worked out from its model: which regions are shown,
// the volume card, the timeline rows, the detail pane, the deletion confirmation and the
// diagnostics sheet; and everything the page asks of the model. The model's changes are
// gathered into one update per event-loop turn, which works out every value the page reads
// from one reading of the model; the getters return what it stored. What the page asks for
// publishes at once, its own choices (the deletion asked for, the diagnostics sheet) too.
class TimeMachinePagePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(TimeMachineSnapshotModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(RecordListModel *rows READ rows CONSTANT)

    // Volume card and regions
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    // What was found of the volume's snapshot keeping ("btrfs · snapper"); empty: nothing.
    Q_PROPERTY(QString volumeCaption READ volumeCaption NOTIFY changed)
    Q_PROPERTY(QString readButtonTitle READ readButtonTitle NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool showsStaleNote READ showsStaleNote NOTIFY changed)
    Q_PROPERTY(bool showsList READ showsList NOTIFY changed)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY changed)
    Q_PROPERTY(bool showsInvitation READ showsInvitation NOTIFY changed)

    // Detail pane
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(QString createdText READ createdText NOTIFY changed)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY changed)
    Q_PROPERTY(QString descriptionText READ descriptionText NOTIFY changed) // empty: no field
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(QString sizeNote READ sizeNote NOTIFY changed)
    Q_PROPERTY(QStringList identityLines READ identityLines NOTIFY changed)
    Q_PROPERTY(QString identityText READ identityText NOTIFY changed) // the lines, one a line
    Q_PROPERTY(QString deletionNote READ deletionNote NOTIFY changed)
    Q_PROPERTY(bool deleteEnabled READ deleteEnabled NOTIFY changed)

    // Page state
    Q_PROPERTY(bool confirmingDeletion READ confirmingDeletion NOTIFY pageStateChanged)
    Q_PROPERTY(QString confirmationMessage READ confirmationMessage NOTIFY pageStateChanged)
    Q_PROPERTY(bool showsDiagnostics READ showsDiagnostics WRITE setShowsDiagnostics NOTIFY pageStateChanged)
    Q_PROPERTY(QString diagnosticsText READ diagnosticsText NOTIFY changed)

public:
    explicit TimeMachinePagePresenter(QObject *parent = nullptr);

    TimeMachineSnapshotModel *model() const { return m_model; }
    void setModel(TimeMachineSnapshotModel *model);
    RecordListModel *rows() const { return m_rows; }
    // Where dates are shown (tests pin it).
    void setTimeZone(const QTimeZone &zone);

    bool isBusy() const { return m_published.isBusy; }
    QString countText() const { return m_published.countText; }
    QString volumeCaption() const { return m_published.volumeCaption; }
    QString readButtonTitle() const { return m_published.readButtonTitle; }
    QString notice() const { return m_published.notice; }
    QString errorText() const { return m_published.errorText; }
    bool showsStaleNote() const { return m_published.showsStaleNote; }
    bool showsList() const { return m_published.showsList; }
    bool showsEmpty() const { return m_published.showsEmpty; }
    bool showsInvitation() const { return m_published.showsInvitation; }

    bool hasSelection() const { return m_published.selected.has_value(); }
    QString createdText() const { return m_published.createdText; }
    QString volumeText() const { return m_published.volumeText; }
    QString descriptionText() const { return m_published.selected ? m_published.selected->description : QString(); }
    QString sizeText() const { return m_published.sizeText; }
    QString sizeNote() const { return m_published.sizeNote; }
    QStringList identityLines() const { return m_published.identityLines; }
    QString identityText() const { return identityLines().join(QLatin1Char('\n')); }
    QString deletionNote() const { return m_published.deletionNote; }
    bool deleteEnabled() const { return m_published.deleteEnabled; }

    bool confirmingDeletion() const { return m_pending.has_value(); }
    QString confirmationMessage() const;
    bool showsDiagnostics() const { return m_showsDiagnostics; }
    void setShowsDiagnostics(bool shows);
    QString diagnosticsText() const { return m_published.diagnosticsText; }

    // The page appeared, or the read button / retry was pressed.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void select(const QString &id);
    Q_INVOKABLE void requestDeletion();
    Q_INVOKABLE void cancelDeletion();
    Q_INVOKABLE void confirmDeletion();

signals:
    void modelChanged();
    void changed();
    void pageStateChanged();

private:
    // Everything the page reads of the model, worked out in one update from one reading.
    struct Published
    {
        bool isBusy = false;
        QString countText;
        QString volumeCaption;
        QString readButtonTitle;
        QString notice;
        QString errorText;
        bool showsStaleNote = false;
        bool showsList = false;
        bool showsEmpty = false;
        bool showsInvitation = false;
        std::optional<TimeMachineSnapshot> selected;
        QString createdText;
        QString volumeText;
        QString sizeText;
        QString sizeNote;
        QStringList identityLines;
        QString deletionNote;
        bool deleteEnabled = false;
        QString diagnosticsText;

        bool operator==(const Published &) const = default;
    };

    void update();
    Published read(QList<SnapshotTimelineRow> &rows) const;
    QString dateTimeText(const QDateTime &date) const;

    QPointer<TimeMachineSnapshotModel> m_model;
    QMetaObject::Connection m_connection;
    RecordList<SnapshotTimelineRow, QUuid> *m_rows;
    Published m_published;
    std::optional<TimeMachineSnapshot> m_pending;
    bool m_showsDiagnostics = false;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    OncePerTurn m_turn{this, [this] { update(); }};
};
