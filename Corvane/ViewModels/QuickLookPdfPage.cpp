/*
 * Shows the first page of a file as a picture made by a helper program. A new path or size arms a
 * zero-length timer; requestRender() then takes a generation from the gate, hands a request to a
 * worker thread and starts the budget timer. The worker blocks in renderFirstPage() and queues its
 * result to the item's thread, where takeResult() keeps it only if the gate accepts its
 * generation. If the budget runs out first, the generation is abandoned and the render cancelled.
 * Without CORVANE_HAVE_QTPDF nothing is requested and the status stays "unavailable".
 */
#include "ViewModels/QuickLookPdfPage.h"

#include "Services/PdfPreviewRender.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QQuickWindow>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// The largest page image, in pixels along either side.
constexpr int maxPageSide = 4096;
constexpr int defaultBudgetMilliseconds = 5000;

} // namespace

// One preview's renders, on a thread of its own that waits while there is nothing to do.
// A request replaces any request still waiting and stops the running render, whose result
// would be stale anyway. Results go to the receiver's thread. Going away stops the running
// render (its child is ended) and joins the thread, so nothing outlives the preview.
class QuickLookPdfRenderer
{
public:
    struct Request
    {
        quint64 generation = 0;
        QString program;
        QString path;
        QSizeF box;
        qreal ratio = 1;
        double budgetSeconds = 5;
    };
    using Deliver = std::function<void(const QuickLookPdfPage::Rendered &)>;

    QuickLookPdfRenderer(QObject *receiver, Deliver deliver) : m_receiver(receiver), m_deliver(std::move(deliver)) { }

    ~QuickLookPdfRenderer()
    {
        {
            // The flag is set under the lock: otherwise the worker could test it just before the
            // change, sleep through the notification and leave the join waiting.
            std::lock_guard lock(m_mutex);
            m_closing = true;
            m_waiting.reset();
            m_running.request_stop();
        }
        m_wake.notify_all();
        // std::jthread joins here.
    }

    // With A running and B waiting, submitting C stops A and replaces B, so C runs next. The
    // thread starts with the first request, so an item that renders nothing has none.
    void submit(Request request)
    {
        {
            std::lock_guard lock(m_mutex);
            m_waiting = std::move(request);
            m_running.request_stop();
            if (!m_thread.joinable())
                m_thread = std::jthread([this] { run(); });
        }
        m_wake.notify_all();
    }

    // Ends the running render and drops the waiting one.
    void cancel()
    {
        // The thread itself stays and waits for the next submit().
        std::lock_guard lock(m_mutex);
        m_waiting.reset();
        m_running.request_stop();
    }

private:
    void run()
    {
        for (;;) {
            Request request;
            std::stop_token stop;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_closing || m_waiting.has_value(); });
                if (m_closing)
                    return;
                request = std::move(*m_waiting);
                m_waiting.reset();
                // A stop once requested cannot be taken back, so each render gets a source of its
                // own. It is swapped in under the same lock that takes the request, so a submit()
                // or cancel() right after reaches this render.
                m_running = std::stop_source();
                stop = m_running.get_token();
            }
            // Runs without the lock, so that submit() and cancel() can get in and stop it.
            QuickLookPdfPage::Rendered result =
                QuickLookPdfPage::renderFirstPage(request.program, request.path, request.box, request.ratio,
                                                  request.budgetSeconds, stop);
            // A stopped render is delivered as well; the generation is what lets takeResult() drop
            // it.
            result.generation = request.generation;
            std::lock_guard lock(m_mutex);
            // The receiver lives while the renderer does; Qt drops the call should it go first.
            if (!m_closing)
                QMetaObject::invokeMethod(
                    m_receiver, [deliver = m_deliver, result] { deliver(result); }, Qt::QueuedConnection);
        }
    }

    QObject *const m_receiver;
    const Deliver m_deliver;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Request> m_waiting;
    std::stop_source m_running;
    bool m_closing = false;
    std::jthread m_thread; // last: joined before the rest goes
};

QuickLookPdfPage::QuickLookPdfPage(QQuickItem *parent) : ImagePaintedItem(parent)
{
#ifdef CORVANE_HAVE_QTPDF
    m_status = QStringLiteral("loading");
#else
    m_status = QStringLiteral("unavailable");
#endif
    // Several changes in one pass of the event loop, such as a path and a new width and height,
    // lead to one request.
    m_renderTimer.setSingleShot(true);
    m_renderTimer.setInterval(0);
    connect(&m_renderTimer, &QTimer::timeout, this, &QuickLookPdfPage::requestRender);
    m_budgetTimer.setSingleShot(true);
    m_budgetTimer.setInterval(defaultBudgetMilliseconds);
    connect(&m_budgetTimer, &QTimer::timeout, this, &QuickLookPdfPage::budgetSpent);
    m_renderer = std::make_unique<QuickLookPdfRenderer>(this, [this](const Rendered &result) { takeResult(result); });
}

QuickLookPdfPage::~QuickLookPdfPage()
{
    // Ends the running child and joins the thread while this item is still whole.
    m_renderer.reset();
}

void QuickLookPdfPage::setRenderer(const QString &program)
{
    m_program = program;
}

void QuickLookPdfPage::setPath(const QString &path)
{
    if (m_path == path)
        return;
    m_path = path;
    emit pathChanged();
    m_page = QImage();
    // With no box on record the new file is rendered even when the item's size is unchanged.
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
    // setStatus() is silent when the text stays the same, yet the page and its count were cleared.
    emit statusChanged();
#endif
    update();
}

void QuickLookPdfPage::setRenderBudget(int milliseconds)
{
    if (milliseconds == m_budgetTimer.interval())
        return;
    // The timer's interval is where the budget is kept: requestRender() starts this timer and
    // passes the same time to the helper, 5000 ms as 5.0 seconds. Negative values become zero.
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
    ImagePaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        m_renderTimer.start();
}

void QuickLookPdfPage::requestRender()
{
#ifdef CORVANE_HAVE_QTPDF
    // A failure or a spent budget holds for this path until setPath() clears it, so resizing does
    // not retry a file that will not render.
    if (m_path.isEmpty() || m_gaveUp || m_status == QLatin1String("failed") || m_status == QLatin1String("unavailable")
        || width() < 1 || height() < 1)
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSizeF box = size() * ratio;
    // The same box alone is no reason to skip. If the item goes from 400 to 500 wide and back
    // while the render for 500 is under way, a new request is needed to keep that result from
    // replacing the fitting page.
    if (box == m_renderedBox && !m_gate.isWaiting())
        return;
    const quint64 generation = m_gate.begin();
    const QString program = m_program.isEmpty() ? PdfPreviewRender::helperPath() : m_program;
    m_renderer->submit({generation, program, m_path, box, ratio, m_budgetTimer.interval() / 1000.0});
    // Counts from the request, so it also covers the time the worker needs to end the previous
    // render.
    m_budgetTimer.start();
#endif
}

void QuickLookPdfPage::budgetSpent()
{
    if (!m_gate.isWaiting())
        return;
    // Given up before the render is cancelled, so that a result already in the queue is not taken.
    m_gate.abandon(m_gate.current());
    m_gaveUp = true;
    m_renderer->cancel();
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
    // Unlike a spent budget, a failed render also takes away a page shown before.
    if (!result.loaded) {
        m_page = QImage();
        m_pageCount = 0;
        setStatus(QStringLiteral("failed"));
        emit statusChanged();
        update();
        return;
    }
    // The page can be null although the file loaded: the status is then "ready" with a page count,
    // and paint() draws nothing.
    m_page = result.page;
    m_renderedBox = size() * (window() ? window()->effectiveDevicePixelRatio() : 1.0);
    m_pageCount = result.pageCount;
    setStatus(QStringLiteral("ready"));
    emit statusChanged();
    update();
}

namespace {

// The helper read an untrusted file: its picture is checked before it is decoded. A null
// image when it is no PNG or larger than the box.
QImage checkedPicture(const QByteArray &png, const QSize &pixels, qreal ratio)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The size comes from the PNG's header, so an oversized picture is refused before its pixels
    // are decoded: for an 800x600 box, 801x600 is already too wide. A box side that rounded to
    // zero still admits one pixel.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxPageSide || size.height() > maxPageSide
        || size.width() > std::max(1, pixels.width()) || size.height() > std::max(1, pixels.height()))
        return {};
    QImage picture = reader.read();
    // Lets paint() work in the item's units: 1600x1200 pixels at ratio 2 cover 800x600.
    if (!picture.isNull())
        picture.setDevicePixelRatio(ratio);
    return picture;
}

} // namespace

// Blocks until the helper is done or stopped and touches no item state, which is why the worker
// thread can call it. The box is already in device pixels; the ratio only marks the picture.
QuickLookPdfPage::Rendered QuickLookPdfPage::renderFirstPage(const QString &renderer, const QString &path,
                                                             const QSizeF &box, qreal ratio, double budgetSeconds,
                                                             std::stop_token stop)
{
    Rendered out;
    const QSize pixels = box.toSize();
    const auto page = PdfPreviewRender::render({renderer, path, pixels, budgetSeconds, std::move(stop)});
    if (!page)
        return out;
    out.loaded = true;
    out.pageCount = page->pageCount;
    // Loaded, but without a picture: the page count still stands.
    if (page->png.isEmpty())
        return out;
    out.page = checkedPicture(page->png, pixels, ratio);
    // A picture that does not pass the check makes the whole result a failure, page count
    // included.
    if (out.page.isNull()) {
        out.loaded = false;
        out.pageCount = 0;
    }
    return out;
}

// Blocks the caller for one picture. The empty stop token cannot be triggered, so only the budget
// limits the wait. The box is cut to the largest side that checkedPicture() accepts.
QImage QuickLookPdfPage::renderPicture(const QString &renderer, const QString &path, const QSize &box,
                                       double budgetSeconds)
{
    const QSize pixels = box.boundedTo(QSize(maxPageSide, maxPageSide));
    PdfPreviewRender::Request request{renderer, path, pixels, budgetSeconds, {}};
    request.content = PdfPreviewRender::Content::picture;
    const auto picture = PdfPreviewRender::render(request);
    return picture ? checkedPicture(picture->png, pixels, 1.0) : QImage();
}

void QuickLookPdfPage::paint(QPainter *painter)
{
    if (m_page.isNull())
        return;
    // The page keeps its own size: after a resize the old one stays centred and unstretched until
    // the new one arrives. A 300x400 page in a 500x400 item starts at (100, 0).
    const QSizeF shown = m_page.deviceIndependentSize();
    const QPointF origin((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    // A page picture may have a transparent background, which would let whatever lies behind the
    // item show through.
    painter->fillRect(QRectF(origin, shown), Qt::white);
    painter->drawImage(QRectF(origin, shown), m_page);
}
