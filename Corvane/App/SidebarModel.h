#pragma once

#include "Models/CleanRecord.h"
#include "Models/SidebarSection.h"
#include "ViewModels/CleanController.h"
#include "ViewModels/HistoryModel.h"
#include "ViewModels/ScanController.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The number of operations that still have a record worth showing: one that is neither
// unavailable nor failed because its target went missing.
int historyBadgeCount(const QList<CleanOperation> &operations);

// "3分钟前": how long ago a date was, in the largest whole unit (seconds, minutes, hours,
// days, weeks, months, years). A date in the future reads as 0 seconds ago.
QString shortRelativeTime(const QDateTime &date, const QDateTime &now);
// Milliseconds from `now` until shortRelativeTime of `date` reads differently: the next whole
// second, minute, hour or day since the date; at most an hour once it counts weeks, months or
// years (those follow calendar dates). At least 1.
qint64 msecsUntilRelativeTimeChanges(const QDateTime &date, const QDateTime &now);

// The sidebar's rows with their groups and badges, and the state of its footer: the scan
// status line and the scan control, and what the window's status bar follows. Reads the scan
// controller, the history and the clean controller; starts and cancels scans.
class SidebarModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ScanController *scanController READ scanController WRITE setScanController NOTIFY modelsChanged)
    Q_PROPERTY(HistoryModel *historyModel READ historyModel WRITE setHistoryModel NOTIFY modelsChanged)
    Q_PROPERTY(CleanController *cleanController READ cleanController WRITE setCleanController NOTIFY modelsChanged)

    Q_PROPERTY(bool scanning READ scanning NOTIFY stateChanged)
    Q_PROPERTY(Status status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(QString scanTitle READ scanTitle NOTIFY stateChanged)
    Q_PROPERTY(QString scanSubtitle READ scanSubtitle NOTIFY stateChanged)
    Q_PROPERTY(bool scanEnabled READ scanEnabled NOTIFY stateChanged)
    // The classic control's bar: none without a progress, else done ÷ total within 0…1.
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    // -1 when the row shows no badge.
    Q_PROPERTY(int cleanBadge READ cleanBadge NOTIFY stateChanged)
    Q_PROPERTY(int historyBadge READ historyBadge NOTIFY stateChanged)
    // For the status bar: the running scan's progress map (or undefined) and the last clean's
    // operation map (or undefined).
    Q_PROPERTY(QVariant scanProgress READ scanProgress NOTIFY stateChanged)
    Q_PROPERTY(QVariant lastOperation READ lastOperation NOTIFY lastOperationChanged)

public:
    enum Status { Scanning, NeverScanned, Scanned };
    Q_ENUM(Status)

    enum Role { SectionRole = Qt::UserRole + 1, TitleRole, SymbolRole, CodeRole, GroupRole, BadgeRole };
    Q_ENUM(Role)

    struct Row
    {
        SidebarSection section;
        const char *group; // key of the group title; empty for the row above the groups
    };

    explicit SidebarModel(QObject *parent = nullptr);

    // The rows in sidebar order.
    static const QList<Row> &rows();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of a section's raw value; -1 for none or an unknown text.
    Q_INVOKABLE int indexOf(const QString &section) const;
    Q_INVOKABLE QString sectionAt(int row) const;

    ScanController *scanController() const { return m_scan; }
    void setScanController(ScanController *model);
    HistoryModel *historyModel() const { return m_history; }
    void setHistoryModel(HistoryModel *model);
    CleanController *cleanController() const { return m_clean; }
    void setCleanController(CleanController *controller);
    QVariant scanProgress() const { return m_scan ? m_scan->progressValue() : QVariant(); }
    QVariant lastOperation() const { return m_clean ? m_clean->lastOperationValue() : QVariant(); }

    bool scanning() const;
    Status status() const;
    QString statusText() const;
    QString scanTitle() const;
    QString scanSubtitle() const;
    bool scanEnabled() const;
    bool hasProgress() const;
    double progress() const;
    int cleanBadge() const { return m_cleanBadge; }
    int historyBadge() const { return m_historyBadge; }

    // Cancels while scanning; otherwise starts a scan with the settings' scan settings.
    Q_INVOKABLE void toggleScan(AppSettings *settings);
    Q_INVOKABLE void startScan(AppSettings *settings);
    Q_INVOKABLE void cancelScan();

    // The clock of the relative last-scan time; the wall clock unless a test sets one.
    void setClock(std::function<QDateTime()> clock);

signals:
    void modelsChanged();
    void lastOperationChanged();
    void stateChanged();

private:
    void refresh();
    void updateBadges();
    void scheduleRelativeRefresh();

    void reconnect();

    QPointer<ScanController> m_scan;
    QPointer<HistoryModel> m_history;
    QPointer<CleanController> m_clean;
    QList<QMetaObject::Connection> m_connections;
    std::function<QDateTime()> m_clock;
    QTimer m_relativeTimer; // fires when the last-scan text changes
    int m_cleanBadge = -1;
    int m_historyBadge = -1;
};
