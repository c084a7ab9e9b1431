#include "ViewModels/QuickLookPdfPage.h"

#include <QMutex>
#include <QPainter>
#include <QQuickWindow>

#ifdef CORVANE_HAVE_QTPDF
#include <QPdfDocument>
#endif

#include <functional>
#include <optional>
#include <thread>

namespace {

// The largest page image, in pixels along either side.
constexpr int maxPageSide = 4096;
constexpr int defaultBudgetMilliseconds = 5000;

} // namespace

// One preview's render thread. A thread runs while there is work and ends when there is none;
// a request made while it is busy waits in the single slot, replacing any request already
// waiting there. Results go to the receiver's thread until detach().
class QuickLookPdfRenderer : public std::enable_shared_from_this<QuickLookPdfRenderer>
{
public:
    struct Request
    {
        quint64 generation = 0;
        QString path;
        QSizeF box;
        qreal ratio = 1;
    };
    using Deliver = std::function<void(const QuickLookPdfPage::Rendered &)>;

    QuickLookPdfRenderer(QObject *receiver, Deliver deliver) : m_receiver(receiver), m_deliver(std::move(deliver)) { }

    void submit(Request request)
    {
        QMutexLocker lock(&m_mutex);
        m_waiting = std::move(request);
        if (m_busy)
            return;
        m_busy = true;
        std::thread([self = shared_from_this()] { self->run(); }).detach();
    }

    // No further deliveries; a running render finishes on its own and is dropped.
    void detach()
    {
        QMutexLocker lock(&m_mutex);
        m_receiver = nullptr;
        m_waiting.reset();
    }

private:
    void run()
    {
        for (;;) {
            Request request;
            {
                QMutexLocker lock(&m_mutex);
                if (!m_waiting || !m_receiver) {
                    m_busy = false;
                    return;
                }
                request = std::move(*m_waiting);
                m_waiting.reset();
            }
            QuickLookPdfPage::Rendered result =
                QuickLookPdfPage::renderFirstPage(request.path, request.box, request.ratio);
            result.generation = request.generation;
            QMutexLocker lock(&m_mutex);
            // Posted while the receiver is known to live; Qt drops it should the receiver go
            // before it is handled.
            if (m_receiver)
                QMetaObject::invokeMethod(
                    m_receiver, [deliver = m_deliver, result] { deliver(result); }, Qt::QueuedConnection);
        }
    }

    QMutex m_mutex;
    QObject *m_receiver;
    Deliver m_deliver;
    std::optional<Request> m_waiting;
    bool m_busy = false;
};

QuickLookPdfPage::QuickLookPdfPage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
#ifdef CORVANE_HAVE_QTPDF
    m_status = QStringLiteral("loading");
#else
    m_status = QStringLiteral("unavailable");
#endif
    m_renderTimer.setSingleShot(true);
    m_renderTimer.setInterval(0);
    connect(&m_renderTimer, &QTimer::timeout, this, &QuickLookPdfPage::requestRender);
    m_budgetTimer.setSingleShot(true);
    m_budgetTimer.setInterval(defaultBudgetMilliseconds);
    connect(&m_budgetTimer, &QTimer::timeout, this, &QuickLookPdfPage::budgetSpent);
    m_renderer = std::make_shared<QuickLookPdfRenderer>(this, [this](const Rendered &result) { takeResult(result); });
}

QuickLookPdfPage::~QuickLookPdfPage()
{
    m_renderer->detach();
}

void QuickLookPdfPage::setPath(const QString &path)
{
    if (m_path == path)
        return;
    m_path = path;
    emit pathChanged();
    m_page = QImage();
    m_renderedBox = QSizeF();
    m_pageCount = 0;
    m_gaveUp = false;
    m_gate.begin(); // whatever is still under way is for another file
    m_budgetTimer.stop();
#ifdef CORVANE_HAVE_QTPDF
    if (m_path.isEmpty()) {
        setStatus(QStringLiteral("failed"));
    } else {
        setStatus(QStringLiteral("loading"));
        m_renderTimer.start();
    }
    emit statusChanged();
#endif
    update();
}

void QuickLookPdfPage::setRenderBudget(int milliseconds)
{
    if (milliseconds == m_budgetTimer.interval())
        return;
    m_budgetTimer.setInterval(std::max(0, milliseconds));
    emit renderBudgetChanged();
}

void QuickLookPdfPage::setStatus(const QString &status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void QuickLookPdfPage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        m_renderTimer.start();
}

void QuickLookPdfPage::requestRender()
{
#ifdef CORVANE_HAVE_QTPDF
    if (m_path.isEmpty() || m_gaveUp || m_status == QLatin1String("failed") || width() < 1 || height() < 1)
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSizeF box = size() * ratio;
    if (box == m_renderedBox && !m_gate.isWaiting())
        return;
    const quint64 generation = m_gate.begin();
    m_renderer->submit({generation, m_path, box, ratio});
    m_budgetTimer.start();
#endif
}

void QuickLookPdfPage::budgetSpent()
{
    if (!m_gate.isWaiting())
        return;
    m_gate.abandon(m_gate.current());
    m_gaveUp = true;
    // A page already shown (from before a resize) stays; otherwise the facts do.
    if (m_page.isNull()) {
        m_pageCount = 0;
        setStatus(QStringLiteral("failed"));
        emit statusChanged();
    }
}

void QuickLookPdfPage::takeResult(const Rendered &result)
{
    if (!m_gate.accept(result.generation))
        return;
    m_budgetTimer.stop();
    if (!result.loaded) {
        m_page = QImage();
        m_pageCount = 0;
        setStatus(QStringLiteral("failed"));
        emit statusChanged();
        update();
        return;
    }
    m_page = result.page;
    m_renderedBox = size() * (window() ? window()->effectiveDevicePixelRatio() : 1.0);
    m_pageCount = result.pageCount;
    setStatus(QStringLiteral("ready"));
    emit statusChanged();
    update();
}

QuickLookPdfPage::Rendered QuickLookPdfPage::renderFirstPage(const QString &path, const QSizeF &box, qreal ratio)
{
    Rendered out;
#ifdef CORVANE_HAVE_QTPDF
    QPdfDocument document;
    if (path.isEmpty() || document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1)
        return out;
    out.loaded = true;
    out.pageCount = document.pageCount();
    const QSizeF pageSize = document.pagePointSize(0);
    if (pageSize.isEmpty() || box.isEmpty())
        return out;
    QSizeF target = pageSize.scaled(box, Qt::KeepAspectRatio);
    target = target.boundedTo(QSizeF(maxPageSide, maxPageSide));
    out.page = document.render(0, target.toSize().expandedTo(QSize(1, 1)));
    out.page.setDevicePixelRatio(ratio);
#else
    Q_UNUSED(path)
    Q_UNUSED(box)
    Q_UNUSED(ratio)
#endif
    return out;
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
