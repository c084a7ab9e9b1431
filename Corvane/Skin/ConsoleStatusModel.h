#pragma once

#include "Skin/SkinTexts.h"

#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// State of the console status bar: the page's module code, the host label, the scan's
// status and finished rules, the summary of the last clean and the clock.
//
// It reads the scan model through plain inputs: `scanning`, `progress` (none, or anything
// with completedRules, totalRules and currentRuleTitle) and `lastOperation` (none, or
// anything with id, bytes, trashedCount and restoredCount) — a map, a QObject or a gadget.
// Reactions run on changes after creation, not on the values the bar starts with.
class ConsoleStatusModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QString skin READ skin WRITE setSkin NOTIFY changed)
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY changed)
    Q_PROPERTY(bool scanning READ scanning WRITE setScanning NOTIFY changed)
    Q_PROPERTY(QVariant progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(QVariant lastOperation READ lastOperation WRITE setLastOperation NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)

    Q_PROPERTY(QString skinGlyph READ skinGlyph NOTIFY changed)
    Q_PROPERTY(QString stateWord READ stateWord NOTIFY changed)
    Q_PROPERTY(QString moduleCode READ moduleCode NOTIFY changed)
    Q_PROPERTY(QString hostLabel READ hostLabel NOTIFY changed)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString clockText READ clockText NOTIFY changed)
    Q_PROPERTY(QStringList completedRules READ completedRules NOTIFY changed)
    Q_PROPERTY(QStringList recentRules READ recentRules NOTIFY changed)
    Q_PROPERTY(QStringList logLines READ logLines NOTIFY changed)
    Q_PROPERTY(QString runningLine READ runningLine NOTIFY changed)

public:
    enum Status { Ready, Scanning, Summary };
    Q_ENUM(Status)

    explicit ConsoleStatusModel(QObject *parent = nullptr);

    void classBegin() override { m_complete = false; }
    void componentComplete() override;

    // The clock of the ticks; the wall clock unless a test sets one.
    void setClock(std::function<QDateTime()> clock);
    void setHostName(const QString &hostName);

    // Re-reads the clock; runs every second while active.
    Q_INVOKABLE void tick();

    QString skin() const { return rawValue(m_skin); }
    void setSkin(const QString &skin);
    QString section() const { return rawValue(m_section); }
    void setSection(const QString &section);
    bool scanning() const { return m_scanning; }
    void setScanning(bool scanning);
    QVariant progress() const { return m_progressValue; }
    void setProgress(const QVariant &progress);
    QVariant lastOperation() const { return m_lastOperationValue; }
    void setLastOperation(const QVariant &operation);
    bool active() const { return m_timer.isActive(); }
    void setActive(bool active);

    QString skinGlyph() const;
    QString stateWord() const;
    QString moduleCode() const { return SkinTexts::moduleCode(m_section); }
    QString hostLabel() const { return SkinTexts::hostLabel(m_hostName); }
    Status status() const;
    QString statusText() const;
    QString clockText() const { return SkinTexts::clockText(m_tickTime); }
    QStringList completedRules() const { return m_completedRules; }
    QStringList recentRules() const
    {
        return m_completedRules.mid(std::max<qsizetype>(0, m_completedRules.size() - 2));
    }
    QStringList logLines() const;
    QString runningLine() const;

    std::optional<QString> cleanSummary() const { return m_cleanSummary; }
    QDateTime cleanUntil() const { return m_cleanUntil; }

signals:
    void changed();

private:
    void titleChanged(const std::optional<QString> &oldTitle, const std::optional<QString> &newTitle);
    void recordOperation(const QVariant &operation);

    bool m_complete = true;
    std::function<QDateTime()> m_clock;
    QTimer m_timer;
    QDateTime m_tickTime;
    QString m_hostName;

    AppSkin m_skin = AppSkin::classic;
    SidebarSection m_section = SidebarSection::overview;
    bool m_scanning = false;
    QVariant m_progressValue;
    std::optional<SkinTexts::ScanProgressView> m_progress;
    QVariant m_lastOperationValue;
    QString m_lastOperationId;

    QStringList m_completedRules;
    std::optional<QString> m_cleanSummary;
    QDateTime m_cleanUntil;
};
