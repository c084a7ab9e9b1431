/*
 * Reads one browser's data in the background and turns the result into two row lists plus a few
 * flags, all announced through the single changed() signal. open() blanks the state, starts the
 * reader and later passes its result to apply(); show() feeds a ready result into the same step.
 * m_generation ties a reading to the opening that started it, so open(), show() and close() all
 * raise it. apply() itself emits nothing, which leaves its callers to emit afterwards.
 */
#include "ViewModels/BrowserPreviewModel.h"

#include "Foundation/Background.h"
#include "Foundation/Formatting.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// The file's name, or the last folder's for a path that ends in "/".
QString lastName(const QString &path)
{
    QString trimmed = path;
    // Stopping at one character keeps the root "/" from becoming empty; "/a/b//" is cut to "/a/b".
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return Paths::lastComponent(trimmed);
}

// Month and day, then the locale's own hour and minute (with its day-period marker where it
// keeps a 12-hour clock), without year and seconds.
QString downloadDateText(const QDateTime &date)
{
    const QLocale locale;
    QString time = locale.timeFormat(QLocale::ShortFormat);
    // Drops the seconds with their separator, and the time zone with the space before it:
    // "HH:mm:ss t" becomes "HH:mm". An AP marker is left in place.
    time.remove(QRegularExpression(QStringLiteral("[:.]s+|\\s*t+")));
    return locale.toString(date.toLocalTime(), QStringLiteral("MMM d ") + time.trimmed());
}

} // namespace

BrowserSiteRowList *newBrowserSiteRowList(QObject *parent)
{
    using S = BrowserSiteRow;
    return new BrowserSiteRowList(
        [](const S &row) { return row.site.id; },
        {
            {S::IdRole, "siteID", [](const S &r) { return QVariant(r.site.id.toString(QUuid::WithoutBraces)); }},
            {S::HostRole, "host", [](const S &r) { return QVariant(r.site.host); }},
            {S::CountRole, "countText",
             [](const S &r) { return QVariant(QString::number(r.site.cookieCount) + QStringLiteral(" cookies")); }},
        },
        parent);
}

BrowserDownloadRowList *newBrowserDownloadRowList(QObject *parent)
{
    using D = BrowserDownloadRow;
    return new BrowserDownloadRowList(
        [](const D &row) { return row.item.id; },
        {
            {D::IdRole, "downloadID", [](const D &r) { return QVariant(r.item.id.toString(QUuid::WithoutBraces)); }},
            {D::NameRole, "name", [](const D &r) { return QVariant(lastName(r.item.path)); }},
            {D::PathRole, "path", [](const D &r) { return QVariant(r.item.path); }},
            {D::DateRole, "dateText",
             [](const D &r) { return QVariant(r.item.date ? downloadDateText(*r.item.date) : QString()); }},
            {D::SizeRole, "sizeText",
             [](const D &r) {
                 // Zero and negative sizes give empty text, which also keeps a negative number
                 // from wrapping to a huge one in the unsigned cast.
                 return QVariant(r.item.bytes > 0 ? formatByteCount(quint64(r.item.bytes)) : QString());
             }},
        },
        parent);
}

BrowserPreviewModel::BrowserPreviewModel(QObject *parent)
    : BrowserPreviewModel([](BrowserKind kind) { return BrowserPreviewReader::preview(kind, HomeFolder::real()); },
                          parent)
{ }

BrowserPreviewModel::BrowserPreviewModel(Reader reader, QObject *parent) : QObject(parent), m_reader(std::move(reader))
{
    // Both lists are children of the model and are deleted with it; later readings replace their
    // rows, not the list objects.
    m_sites = newBrowserSiteRowList(this);
    m_downloads = newBrowserDownloadRowList(this);
}

void BrowserPreviewModel::setTab(const QString &tab)
{
    // Unknown names are ignored, so m_tab holds one of these two values.
    if (tab == m_tab || (tab != QLatin1String("sites") && tab != QLatin1String("downloads")))
        return;
    m_tab = tab;
    emit changed();
}

void BrowserPreviewModel::apply(const BrowserPreview &preview)
{
    m_preview = preview;
    QList<BrowserSiteRow> sites;
    for (const BrowserSiteLogin &site : preview.sites)
        sites.append({site});
    QList<BrowserDownloadRow> downloads;
    for (const BrowserDownloadItem &item : preview.downloads)
        downloads.append({item});
    m_sites->setRecords(std::move(sites));
    m_downloads->setRecords(std::move(downloads));
    // Lowered for an empty preview too, which is why open() and showLoading() raise the flag again
    // after this step.
    m_isLoading = false;
    // The user may have switched to downloads while the reading ran; a limited result moves the
    // tab back.
    if (preview.permissionLimited)
        m_tab = QStringLiteral("sites");
}

void BrowserPreviewModel::open(BrowserKind kind)
{
    const quint64 generation = ++m_generation;
    m_browser = kind;
    m_isLoading = true;
    m_tab = QStringLiteral("sites");
    apply({});
    m_isLoading = true;
    emit changed();
    // The task carries its own copies of the reader and the kind, so the pool thread touches no
    // member of the model.
    Background::runInBackground(
        this, [reader = m_reader, kind] { return reader(kind); },
        [this, generation](const BrowserPreview &preview) {
            // If one opening takes generation 1 and the next takes 2, the first result arrives
            // with 1, differs from 2 and is dropped, whichever reading finishes first.
            if (generation != m_generation)
                return;
            apply(preview);
            emit changed();
        },
        Background::userInitiated);
}

void BrowserPreviewModel::show(BrowserKind kind, const BrowserPreview &preview)
{
    // Makes a reading still under way stale, so it can't overwrite the preview shown here.
    ++m_generation;
    m_browser = kind;
    m_tab = QStringLiteral("sites");
    apply(preview);
    emit changed();
}

void BrowserPreviewModel::showLoading(BrowserKind kind)
{
    show(kind, {});
    m_isLoading = true;
    emit changed();
}

void BrowserPreviewModel::close()
{
    // A second close() emits nothing.
    if (!m_browser)
        return;
    ++m_generation;
    m_browser.reset();
    m_isLoading = false;
    apply({});
    emit changed();
}
