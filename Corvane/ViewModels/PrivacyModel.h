#pragma once

#include "Foundation/Expected.h"
#include "Models/CleanRecord.h"
#include "Services/CleanJournal.h"
#include "ViewModels/JournaledMove.h"
#include "Services/PrivacyScan.h"
#include "ViewModels/RecordListModel.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// One card of the privacy page: a found trace and whether it is ticked. Rows are matched by
// the trace's id.
struct PrivacyGroupRow
{
    PrivacyGroup group;
    bool selected = false;

    bool operator==(const PrivacyGroupRow &) const = default;

    enum Role {
        TraceIdRole = Qt::UserRole + 1,
        TitleRole, // looked up, as are the detail and the consequence
        TagRole,   // "[BROWSER]"
        DetailRole,
        ConsequenceRole,
        RiskRole, // the raw value
        IsDangerRole,
        IsAppRunningRole,
        SelectedRole,
        SummaryRole,   // "%lld 项 · %@"
        FileNamesRole, // the first three
        FileSizesRole,
        MoreFilesRole,     // "… 另有 %lld 个文件", or empty
        RunningNoticeRole, // why it cannot be cleaned now, or empty
        ReviewOnlyRole,    // every file lies where the clean never moves anything
        ReviewNoticeRole,  // why, or empty
    };
};
using PrivacyGroupRowList = RecordList<PrivacyGroupRow, QString>;
// An empty list with the roles of the model's cards (the model's own, or a page's copy).
PrivacyGroupRowList *newPrivacyGroupRowList(QObject *parent);

// The model of the privacy page, made fresh for each showing: the traces of the catalog
// found in the home folder, the ticked ones, and their move to the Trash as one operation
// for the shared history. Lives on the main thread; the scan (with its look at the running
// applications) and the clean run on the pool. A trace whose application ran at the last
// scan cannot be ticked and is never moved; the clean looks at the owners again anyway.
class PrivacyModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The privacy page gets its model from the navigator.")

public:
    // Every function runs on a pool thread. Tests and pictures replace them.
    struct Environment
    {
        QString home; // empty: the real home folder
        // The ids of the running applications; background-only ones with the flag.
        std::function<QSet<QString>(bool includeBackgroundOnly)> running;
        std::function<QList<PrivacyGroup>(const QString &home, const QSet<QString> &all,
                                          const QSet<QString> &foreground)>
            collect;
        // Moves the items (PrivacyScan::clean over the clean engine of the home).
        std::function<CleanOperation(const QList<JunkItem> &items, CleanJournal &journal)> clean;
    };

    // Where previews start.
    struct InitialState
    {
        QList<PrivacyGroup> groups;
        QSet<QString> selection;
        bool isScanning = false;
        bool isCleaning = false;
        std::optional<QString> lastMessage;
        QStringList skippedReasons;
    };

    explicit PrivacyModel(QObject *parent = nullptr);
    explicit PrivacyModel(Environment environment, QObject *parent = nullptr);
    PrivacyModel(Environment environment, const InitialState &initial, QObject *parent = nullptr);

    RecordListModel *groupList() const { return m_rows; }
    const QList<PrivacyGroupRow> &groupRows() const { return m_rows->records(); }
    QList<PrivacyGroup> groups() const;
    const QSet<QString> &selection() const { return m_selection; }
    bool isScanning() const { return m_isScanning; }
    bool isCleaning() const { return m_isCleaning; }
    const QString &home() const { return m_environment.home; }
    const std::optional<QString> &lastMessage() const { return m_lastMessage; }
    // The last message says that a clean could not start (its history journal failed).
    bool lastMessageIsFailure() const { return m_lastMessageIsFailure; }
    const QStringList &skippedReasons() const { return m_skippedReasons; }

    // The groups whose application did not run at the last scan, and the ticked ones' items
    // (those in protected places left out: they are shown for review only).
    QList<PrivacyGroup> cleanableGroups() const;
    QList<JunkItem> selectedItems() const;
    qint64 selectedBytes() const;

    // Scans unless a scan runs; the result replaces the groups, and the selection keeps only
    // traces found again whose application does not run.
    void scan();
    // Ticks or unticks a trace; nothing for one whose application runs, that was not found or
    // that lies in protected places only.
    void toggle(const QString &traceID);
    // Moves the ticked traces' items to the Trash through `move`, which records the operation
    // in the history; false when nothing is ticked or a clean runs. Then the moved items leave
    // the list, the selection empties and a scan starts.
    bool clean(const JournaledMove &move);
    // Shows why a clean may not start (its history journal failed).
    void refuse(const QString &message);

signals:
    // Any published value changed.
    void changed();
    void scanFinished();
    void cleanFinished();

private:
    void applyGroups(const QList<PrivacyGroup> &groups);
    void finishClean(const CleanOperation &operation);

    Environment m_environment;
    PrivacyGroupRowList *m_rows;
    QSet<QString> m_selection;
    bool m_isScanning = false;
    bool m_isCleaning = false;
    std::optional<QString> m_lastMessage;
    bool m_lastMessageIsFailure = false;
    QStringList m_skippedReasons;
};
