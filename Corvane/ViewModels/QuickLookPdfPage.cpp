#include "ViewModels/QuickLookPdfPage.h"

#include <QPainter>
#include <QQuickWindow>

#ifdef CORVANE_HAVE_QTPDF
#include <QPdfDocument>
#endif

namespace {

// The largest page image, in pixels along either side.
constexpr int maxPageSide = 4096;

} // namespace

QuickLookPdfPage::QuickLookPdfPage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
#ifdef CORVANE_HAVE_QTPDF
    m_status = QStringLiteral("loading");
#else
    m_status = QStringLiteral("unavailable");
#endif
    m_renderTimer.setSingleShot(true);
    m_renderTimer.setInterval(0);
    connect(&m_renderTimer, &QTimer::timeout, this, &QuickLookPdfPage::render);
}

QuickLookPdfPage::~QuickLookPdfPage() = default;

void QuickLookPdfPage::setPath(const QString &path)
{
    if (m_path == path)
        return;
    m_path = path;
    emit pathChanged();
    load();
}

void QuickLookPdfPage::setStatus(const QString &status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void QuickLookPdfPage::load()
{
    m_page = QImage();
    m_pageCount = 0;
#ifdef CORVANE_HAVE_QTPDF
    m_document = std::make_unique<QPdfDocument>();
    if (m_path.isEmpty() || m_document->load(m_path) != QPdfDocument::Error::None || m_document->pageCount() < 1) {
        m_document.reset();
        setStatus(QStringLiteral("failed"));
        emit statusChanged();
        update();
        return;
    }
    m_pageCount = m_document->pageCount();
    setStatus(QStringLiteral("ready"));
    emit statusChanged();
    m_renderTimer.start();
#endif
    update();
}

void QuickLookPdfPage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        m_renderTimer.start();
}

void QuickLookPdfPage::render()
{
#ifdef CORVANE_HAVE_QTPDF
    if (!m_document || width() < 1 || height() < 1)
        return;
    const QSizeF pageSize = m_document->pagePointSize(0);
    if (pageSize.isEmpty())
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QSizeF target = pageSize.scaled(size() * ratio, Qt::KeepAspectRatio);
    target = target.boundedTo(QSizeF(maxPageSide, maxPageSide));
    const QSize pixels = target.toSize().expandedTo(QSize(1, 1));
    if (m_page.size() == pixels)
        return;
    m_page = m_document->render(0, pixels);
    m_page.setDevicePixelRatio(ratio);
    update();
#endif
}

void QuickLookPdfPage::paint(QPainter *painter)
{
    if (m_page.isNull())
        return;
    const QSizeF shown = m_page.deviceIndependentSize();
    const QPointF origin((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    painter->fillRect(QRectF(origin, shown), Qt::white);
    painter->drawImage(QRectF(origin, shown), m_page);
}
