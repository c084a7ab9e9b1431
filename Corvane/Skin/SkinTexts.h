#pragma once

#include "Models/AppSkin.h"
#include "Models/JunkItem.h"
#include "Models/SidebarSection.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// Texts that skinned components build from data.
namespace SkinTexts {

// The risk chip: the localized risk title under classic, the bracketed console word
// ("[SAFE]", "[REVIEW]", "[RISK]") under every other skin.
QString riskCaption(Risk risk, AppSkin skin);
// The chip's help text, the same under every skin.
QString riskTooltip(Risk risk);

// The scan-scope badge: "lock.shield" and the sandbox texts when sandboxed, else
// "internaldrive" and the whole-disk texts.
struct ScopeBadgeText
{
    QString symbol;
    QString title;
    QString help;
};
ScopeBadgeText scopeBadge(bool sandboxed);

// The console status bar's name for a page ("SYS.OVERVIEW", "OP.LOG" …).
QString moduleCode(SidebarSection section);

// The fields of a scan progress that the status bar reads.
struct ScanProgressView
{
    qint64 completedRules = 0;
    qint64 totalRules = 0;
    QString currentRuleTitle;
};

// "SCAN 3/12 · SCANNING 25%": counts of the progress (0/0 without one), the localized rule
// title or SCANNING, and the rounded percentage (0 when the total is below 1).
QString scanStatusText(const std::optional<ScanProgressView> &progress);

// "OP TRASH 3 · 1.5M", "OP RESTORE 2 · 12K" or "OP DONE · 0B".
QString operationSummary(qint64 bytes, qint64 trashedCount, qint64 restoredCount);

// One numbered line of the scan log ("01  > 规则") and the running rule's line.
QString scanLogLine(int number, const QString &title);
QString runningRuleLine(const QString &title);

// The host name up to its first dot; "localhost" when the platform reports none.
QString hostLabel(const QString &hostName);

// Time of day with seconds in the locale's own style.
QString clockText(const QDateTime &time, const QLocale &locale = QLocale());

} // namespace SkinTexts
