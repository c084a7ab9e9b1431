/*
 * Turns risks, sidebar sections, scan progress, operation counts, host names and times into the
 * short strings that skinned components show. The functions keep no state and don't call one
 * another, so they can be used in any order. Some texts go through localizedText, while the
 * console words and page codes are fixed literals. Missing or out-of-range input yields a fallback
 * such as zero counts, "localhost" or an empty string.
 */
#include "Skin/SkinTexts.h"

#include "Foundation/Localization.h"
#include "Foundation/MonitorFormat.h"
#include "Foundation/TextFormat.h"

#include <cmath>

namespace SkinTexts {

QString riskCaption(Risk risk, AppSkin skin)
{
    if (skin == AppSkin::classic)
        return title(risk);
    // Any risk other than safe and caution reads as RISK. The word itself stays English; only the
    // bracket pattern is looked up for localization.
    const char *word = risk == Risk::safe ? "SAFE" : risk == Risk::caution ? "REVIEW" : "RISK";
    return formatText(localizedText(QStringLiteral("[%@]")), {QString::fromLatin1(word)});
}

// Returns the source text as written, without passing it through localizedText, unlike scopeBadge.
QString riskTooltip(Risk risk)
{
    switch (risk) {
    case Risk::safe:
        return QStringLiteral("删除后可由 App 或系统自动重建。");
    case Risk::caution:
        return QStringLiteral("删除不会丢数据，但可能导致 App 变慢或需要重新下载。");
    case Risk::danger:
        return QStringLiteral("可能包含你的数据，默认不勾选，请逐项确认。");
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new risk is left out of the switch.
    return {};
}

ScopeBadgeText scopeBadge(bool sandboxed)
{
    // The braces fill symbol, title and help by position, so the order must follow the struct.
    if (sandboxed)
        return {QStringLiteral("lock.shield"), localizedText(QStringLiteral("沙盒版 · 仅用户目录")),
                localizedText(QStringLiteral("沙盒构建，只能扫描你明确授权的目录。"))};
    return {QStringLiteral("internaldrive"), localizedText(QStringLiteral("直发版 · 可扫全盘")),
            localizedText(QStringLiteral("非沙盒构建，可在文件权限允许的范围内扫描系统缓存与其他 App 数据。"))};
}

// A section that has no case here gets an empty name, so a new section needs its own entry.
QString moduleCode(SidebarSection section)
{
    switch (section) {
    case SidebarSection::overview:
        return QStringLiteral("SYS.OVERVIEW");
    case SidebarSection::clean:
        return QStringLiteral("SCAN.RESULTS");
    case SidebarSection::duplicates:
        return QStringLiteral("DUPLICATE.INDEX");
    case SidebarSection::history:
        return QStringLiteral("OP.LOG");
    case SidebarSection::mailAttachments:
        return QStringLiteral("MAIL.ATTACH");
    case SidebarSection::trash:
        return QStringLiteral("TRASH.BIN");
    case SidebarSection::uninstaller:
        return QStringLiteral("APP.UNINSTALL");
    case SidebarSection::updates:
        return QStringLiteral("APP.UPDATE");
    case SidebarSection::extensions:
        return QStringLiteral("APP.EXTENSIONS");
    case SidebarSection::monitor:
        return QStringLiteral("SYS.MONITOR");
    case SidebarSection::privacy:
        return QStringLiteral("PRIVACY");
    case SidebarSection::menuBarPanel:
        return QStringLiteral("PANEL.CONFIG");
    case SidebarSection::skin:
        return QStringLiteral("SKIN.THEME");
    case SidebarSection::rules:
        return QStringLiteral("SCAN.RULES");
    case SidebarSection::spotlight:
        return QStringLiteral("LOCATE.INDEX");
    case SidebarSection::timeMachine:
        return QStringLiteral("SNAPSHOTS");
    case SidebarSection::aiTools:
        return QStringLiteral("AI.TOOLS");
    case SidebarSection::iphoneBackups:
        return QStringLiteral("IPHONE.BACKUP");
    }
    return {};
}

QString scanStatusText(const std::optional<ScanProgressView> &progress)
{
    const qint64 completed = progress ? progress->completedRules : 0;
    const qint64 total = progress ? progress->totalRules : 0;
    const QString title = progress && !progress->currentRuleTitle.isEmpty() ? localizedText(progress->currentRuleTitle)
                                                                            : QStringLiteral("SCANNING");
    // The test on the total prevents a division by zero. Halves round away from zero, so 1 of 8
    // gives 12.5 and shows 13. The result isn't capped: 5 of 4 would show 125.
    const qint64 percent = total < 1 ? 0 : qint64(std::round(double(completed) / double(total) * 100.0));
    // Joined piece by piece rather than through a format, so a percent sign in a rule title stays
    // plain text.
    return QStringLiteral("SCAN ") + QString::number(completed) + QLatin1Char('/') + QString::number(total)
           + QStringLiteral(" · ") + title + QLatin1Char(' ') + QString::number(percent) + QLatin1Char('%');
}

// Trashed items win over restored ones when both counts are positive; with neither, the text
// reports only the size.
QString operationSummary(qint64 bytes, qint64 trashedCount, qint64 restoredCount)
{
    // Negative sizes become 0 before the cast, which would otherwise wrap them into huge unsigned
    // values.
    const QString size = compactByteString(bytes < 1 ? 0 : quint64(bytes));
    if (trashedCount > 0)
        return QStringLiteral("OP TRASH ") + QString::number(trashedCount) + QStringLiteral(" · ") + size;
    if (restoredCount > 0)
        return QStringLiteral("OP RESTORE ") + QString::number(restoredCount) + QStringLiteral(" · ") + size;
    return QStringLiteral("OP DONE · ") + size;
}

QString scanLogLine(int number, const QString &title)
{
    // Pads to at least two digits: 7 becomes "07", while 120 stays "120".
    return formatText(QStringLiteral("%02d  > %@"), {number, title});
}

QString runningRuleLine(const QString &title)
{
    return QStringLiteral(">   ") + title + QStringLiteral("  [RUNNING]");
}

QString hostLabel(const QString &hostName)
{
    // "studio.local" gives "studio"; a name that starts with a dot gives an empty first section
    // and so falls back as well.
    const QString label = hostName.section(QLatin1Char('.'), 0, 0);
    return label.isEmpty() ? QStringLiteral("localhost") : label;
}

// Adds seconds to the locale's short format right after the minutes, so "h:mm AP" becomes "h:mm:ss
// AP" and an AM/PM mark stays last. A format that already has seconds is kept as it is.
QString clockText(const QDateTime &time, const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1Char('s'))) {
        const qsizetype minutes = format.lastIndexOf(QLatin1String("mm"));
        // Without a two-digit minutes field there is no place to insert the seconds, so the whole
        // format is replaced by a 24-hour one.
        if (minutes >= 0)
            format.insert(minutes + 2, QLatin1String(":ss"));
        else
            format = QStringLiteral("HH:mm:ss");
    }
    // Converting first means that a time given in UTC is shown in the local zone.
    return locale.toString(time.toLocalTime().time(), format);
}

} // namespace SkinTexts
