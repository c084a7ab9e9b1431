/*
 * Turns a snapshot of the page's state, and plain values such as paths, dates and sizes, into
 * sections, button states and display texts. Nothing is kept between calls, so the same arguments
 * and language settings lead to the same decisions. The section and the action bar both ask
 * showsLoading, which keeps them in step about when the Trash counts as unread. The row texts
 * build on each other: the long date extends the short one, and nameDetails uses the long one to
 * tell equal names apart.
 */
#include "ViewModels/TrashPageLogic.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace TrashPage {

namespace {

QString t(const char *text)
{
    return localizedText(QString::fromUtf8(text));
}

QString bytesText(qint64 bytes)
{
    // Clamped before the cast, as -1 would otherwise become 18446744073709551615.
    return formatByteCount(quint64(std::max<qint64>(bytes, 0)));
}

QSet<QString> standardizedPaths(const QStringList &paths)
{
    // cleanPath works on the text alone, so "/a//b/" and "/a/b" become one entry while symbolic
    // links stay unresolved.
    QSet<QString> set;
    for (const QString &path : paths)
        set.insert(QDir::cleanPath(path));
    return set;
}

bool chineseDates(const QLocale &locale)
{
    // Japanese shares the 年, 月 and 日 patterns, so it takes the same branch.
    return locale.language() == QLocale::Chinese || locale.language() == QLocale::Japanese;
}

QDateTime inZone(const QDateTime &date, const QTimeZone &zone)
{
    // An invalid zone falls back to the system's local time.
    return zone.isValid() ? date.toTimeZone(zone) : date.toLocalTime();
}

} // namespace

bool isBusy(const PageState &state)
{
    return state.isScanning || state.isWorking;
}

bool showsLoading(const PageState &state)
{
    // The second half covers the moment before the first scan starts: a default PageState already
    // shows loading, so the page does not flash its empty section. With 5 items and hasScanned
    // set, a new scan gives false and the list stays.
    return (state.isScanning && state.itemCount == 0) || (state.scansOnAppear && !state.hasScanned);
}

MainSection mainSection(const PageState &state)
{
    // The order of the tests is the priority. Permission comes before the item count, so a limited
    // Trash with 3 known items shows the permission section instead of a partial list.
    if (showsLoading(state))
        return MainSection::loading;
    if (state.permissionLimited)
        return MainSection::permission;
    if (state.itemCount > 0)
        return MainSection::list;
    return MainSection::empty;
}

ActionBar actionBar(const PageState &state)
{
    ActionBar bar;
    // Unread outranks a running deletion in the texts below and switches off both delete buttons,
    // even if the state still carries a selection.
    const bool unread = state.permissionLimited || showsLoading(state);
    const bool busy = isBusy(state);
    if (unread) {
        bar.figure = t("待读取");
        bar.line = t("授予访问权限后再操作");
    } else if (state.isWorking && state.deletionCount > 0) {
        // A long deletion says how far it got.
        bar.figure = bytesText(state.selectedBytes);
        bar.line =
            formatText(t("正在彻底删除 %lld/%lld 项…"), {qint64(state.deletionDone), qint64(state.deletionCount)});
    } else {
        bar.figure = bytesText(state.selectedBytes);
        // The branch is chosen by the ids in the selection, but the number shown counts listed
        // entries. Work without a deletion count also lands here.
        bar.line = state.selectionCount > 0 ? formatText(t("已选 %lld 项"), {qint64(state.selectedCount)})
                                                  + QStringLiteral(" · ") + t("仅删除所选内容")
                                            : t("请自行勾选项目");
    }
    bar.showsAuthorize = state.selectionMatchesPending && state.privilegedAvailable;
    // Depends on busy alone; whether the button appears at all is decided by showsAuthorize.
    bar.authorizeEnabled = !busy;
    // Uses the listed entries, so ids that no longer match an entry cannot enable the button.
    bar.deleteEnabled = state.selectedCount > 0 && !unread && !busy;
    bar.emptyEnabled = state.itemCount > 0 && !unread && !busy;
    return bar;
}

bool selectionMatchesPendingAuthorization(const QStringList &pendingPaths, const QStringList &selectedPaths)
{
    // Without this, nothing pending and nothing selected would compare as two equal empty sets.
    if (pendingPaths.isEmpty())
        return false;
    // Set equality works in both directions: with a and b pending, selecting a alone or a, b and c
    // gives false.
    return standardizedPaths(pendingPaths) == standardizedPaths(selectedPaths);
}

Confirmation confirmation(bool emptyAll, qsizetype itemCount, qsizetype selectedCount, qint64 selectedBytes)
{
    // Emptying reads itemCount and ignores both selection arguments; the other form does the
    // reverse.
    if (emptyAll)
        return {t("清空废纸篓？"),
                formatText(t("会彻底删除废纸篓里的全部 %lld 项，无法恢复。文件系统快照可能让空间稍后才释放。"),
                           {qint64(itemCount)}),
                t("清空废纸篓")};
    return {t("彻底删除所选项目？"),
            formatText(t("将彻底删除所选 %lld 项 · %@。此操作无法恢复，也不会进入删除历史。"),
                       {qint64(selectedCount), bytesText(selectedBytes)}),
            t("彻底删除")};
}

QString authorizationNoticeDetail(bool privilegedAvailable, bool systemdRunning)
{
    if (privilegedAvailable)
        return t("文件仍在废纸篓中，可授权后继续删除。");
    // Nothing to enable where no systemd starts socket units.
    if (!systemdRunning)
        return formatText(t("授权删除需要特权辅助服务 Sablewick，它由 systemd 的套接字单元 %@ 启动；"
                            "这台电脑没有运行 systemd，无法授权删除。"),
                          {QString::fromLatin1(sablewickSocketUnit)});
    // The socket unit is passed twice, first as part of the package's contents and last as the
    // unit to enable in the command.
    return formatText(t("授权删除需要特权辅助服务 Sablewick：软件包 %@ 带有它的 systemd 单元 %@ 和 %@。"
                        "请在终端运行 sudo systemctl enable --now %@ 启用它，然后重试。"),
                      {QStringLiteral("corvane"), QString::fromLatin1(sablewickSocketUnit),
                       QString::fromLatin1(sablewickServiceUnit), QString::fromLatin1(sablewickSocketUnit)});
}

QString sizeText(qint64 bytes, bool isUnreadable, bool isPartial)
{
    // An unreadable folder wins over any bytes given. A partial one with 0 bytes joins it, because
    // "at least 0" would say nothing; with 5000 bytes it goes on to the lower bound.
    if (isUnreadable || (isPartial && bytes <= 0))
        return t("无法读取");
    if (isPartial)
        return formatText(t("至少 %@"), {bytesText(bytes)});
    return bytesText(bytes);
}

QString authorizationNoticeTitle(qsizetype pendingCount)
{
    return formatText(t("%lld 项需要管理员权限"), {qint64(pendingCount)});
}

QString itemCountText(qsizetype count)
{
    return formatText(t("%lld 项"), {qint64(count)});
}

QString fileSymbol(const QString &path, bool isDirectory)
{
    if (isDirectory)
        return QStringLiteral("folder.fill");
    // entryName drops trailing slashes first, which would otherwise leave no suffix.
    // "Backup.tar.GZ" gives "gz", so the last extension decides.
    const QString extension = QFileInfo(entryName(path)).suffix().toLower();
    if (extension == QLatin1String("zip") || extension == QLatin1String("gz") || extension == QLatin1String("tar")
        || extension == QLatin1String("7z"))
        return QStringLiteral("doc.zipper");
    if (extension == QLatin1String("mov") || extension == QLatin1String("mp4") || extension == QLatin1String("mkv"))
        return QStringLiteral("film");
    if (extension == QLatin1String("dmg") || extension == QLatin1String("iso"))
        return QStringLiteral("externaldrive");
    return QStringLiteral("doc");
}

QString kindText(bool isDirectory)
{
    return isDirectory ? t("文件夹") : t("文件");
}

QString shortModifiedText(const QDateTime &modified, const QTimeZone &zone, const std::optional<QString> &language,
                          const QDateTime &now)
{
    if (!modified.isValid())
        return {};
    const QLocale locale = displayLocale(language);
    const QDate date = inZone(modified, zone).date();
    // Both years are taken in the same zone. For example, 23:30 UTC on 31 December 2024 is already
    // 1 January 2025 in UTC+8, so with a `now` in 2025 the year is left out.
    const bool thisYear = date.year() == inZone(now, zone).date().year();
    const bool chinese = chineseDates(locale);
    const QString pattern = thisYear ? (chinese ? QStringLiteral("M月d日") : QStringLiteral("MMM d"))
                                     : (chinese ? QStringLiteral("yyyy年M月d日") : QStringLiteral("MMM d, yyyy"));
    return locale.toString(date, pattern);
}

QString longModifiedText(const QDateTime &modified, const QTimeZone &zone, const std::optional<QString> &language,
                         const QDateTime &now)
{
    // Checked here as well, since the short form returns an empty string for an absent date and
    // the line would consist of a space and a time.
    if (!modified.isValid())
        return QStringLiteral("—");
    return shortModifiedText(modified, zone, language, now) + QLatin1Char(' ') + formatTime(modified, zone, language);
}

QString entryName(const QString &path)
{
    QString clean = path;
    // The size test leaves "/" whole, and its result below is then empty. "/a/b//" is cut to
    // "/a/b" and gives "b".
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? clean : clean.mid(slash + 1);
}

QStringList nameDetails(const QList<TrashItem> &items, const QTimeZone &zone, const std::optional<QString> &language,
                        const QDateTime &now)
{
    // Names are counted over the whole list first, so the first of two equal names gets a detail
    // just like the second.
    QHash<QString, int> named;
    for (const TrashItem &item : items)
        ++named[item.displayName()];
    QStringList details;
    QHash<QString, int> seen; // display name and date text → how many items have both
    for (const TrashItem &item : items) {
        QString detail;
        if (named.value(item.displayName()) > 1 && item.deletionDate)
            detail = formatText(t("删除于 %@"), {longModifiedText(*item.deletionDate, zone, language, now)});
        // Appended even when empty, which keeps details and items on the same index for the last
        // pass.
        details.append(detail);
        if (named.value(item.displayName()) > 1)
            ++seen[item.displayName() + QLatin1Char('\n') + detail];
    }
    // The counts in seen are final by now, so rewriting details in place cannot affect later
    // items; each key is built before its own detail changes. Two "a.txt" entries with the same
    // date text both gain their stored names, while with different date texts both keep the date
    // alone.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const TrashItem &item = items[i];
        if (named.value(item.displayName()) < 2 || seen.value(item.displayName() + QLatin1Char('\n') + details[i]) < 2)
            continue;
        // Two undated entries of one name reach this with empty details and show the stored name
        // without a separator.
        details[i] = details[i].isEmpty() ? item.name() : details[i] + QStringLiteral(" · ") + item.name();
    }
    return details;
}

} // namespace TrashPage
