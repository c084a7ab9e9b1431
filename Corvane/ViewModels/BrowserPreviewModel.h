#pragma once

#include "Services/BrowserPreview.h"
#include "ViewModels/RecordListModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

struct BrowserSiteRow
{
    BrowserSiteLogin site;

    bool operator==(const BrowserSiteRow &other) const
    {
        return site.id == other.site.id && site.host == other.site.host && site.cookieCount == other.site.cookieCount;
    }

    enum Role { IdRole = Qt::UserRole + 1, HostRole, CountRole };
};
using BrowserSiteRowList = RecordList<BrowserSiteRow, QUuid>;
// An empty list with the roles of the preview's sites (the model's own, or a page's copy).
BrowserSiteRowList *newBrowserSiteRowList(QObject *parent);

struct BrowserDownloadRow
{
    BrowserDownloadItem item;

    bool operator==(const BrowserDownloadRow &other) const
    {
        return item.id == other.item.id && item.path == other.item.path && item.date == other.item.date
               && item.bytes == other.item.bytes;
    }

    enum Role { IdRole = Qt::UserRole + 1, NameRole, PathRole, DateRole, SizeRole };
};
using BrowserDownloadRowList = RecordList<BrowserDownloadRow, QUuid>;
// An empty list with the roles of the preview's downloads (the model's own, or a page's copy).
BrowserDownloadRowList *newBrowserDownloadRowList(QObject *parent);

// The read-only preview of one browser's data that the privacy page opens: reads once per
// opening on the pool and keeps nothing of the privacy model. A reading that returns after
// the preview was closed (or opened again) is dropped. Main thread only.
class BrowserPreviewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The privacy page's models hold the preview.")

public:
    using Reader = std::function<BrowserPreview(BrowserKind kind)>; // on a pool thread

    explicit BrowserPreviewModel(QObject *parent = nullptr);
    explicit BrowserPreviewModel(Reader reader, QObject *parent = nullptr);

    const std::optional<BrowserKind> &browser() const { return m_browser; }
    bool isLoading() const { return m_isLoading; }
    const BrowserPreview &preview() const { return m_preview; }
    QString tab() const { return m_tab; }
    void setTab(const QString &tab);
    RecordListModel *siteList() const { return m_sites; }
    RecordListModel *downloadList() const { return m_downloads; }
    const QList<BrowserSiteRow> &siteRows() const { return m_sites->records(); }
    const QList<BrowserDownloadRow> &downloadRows() const { return m_downloads->records(); }

    // Opens the preview for a browser and reads it afresh.
    void open(BrowserKind kind);
    // Shows a finished reading, or a reading under way (pictures and tests).
    void show(BrowserKind kind, const BrowserPreview &preview);
    void showLoading(BrowserKind kind);
    void close();

signals:
    void changed();

private:
    void apply(const BrowserPreview &preview);

    Reader m_reader;
    std::optional<BrowserKind> m_browser;
    bool m_isLoading = false;
    BrowserPreview m_preview;
    QString m_tab = QStringLiteral("sites");
    quint64 m_generation = 0;
    BrowserSiteRowList *m_sites;
    BrowserDownloadRowList *m_downloads;
};
