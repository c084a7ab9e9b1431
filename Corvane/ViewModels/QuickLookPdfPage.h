#pragma once

#include "Platform/Gui/ImagePaintedItem.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <stop_token>

// Which render's result a preview still wants. Each new render makes the older ones stale; a
// render that ran past its time is abandoned; only the current one is taken, once.
class QuickLookRenderGate
{
public:
    // A new render; every earlier one is stale from now on.
    quint64 begin() { return ++m_current; }
    // The current render ran out of time: its result, when it comes, is dropped.
    void abandon(quint64 generation)
    {
        if (generation == m_current)
            m_abandoned = generation;
    }
    // True for the result of the current, unabandoned render, and only the first time.
    bool accept(quint64 generation)
    {
        if (generation != m_current || generation == m_abandoned || generation == m_accepted)
            return false;
        m_accepted = generation;
        return true;
    }
    bool isWaiting() const { return m_current != m_accepted && m_current != m_abandoned; }
    quint64 current() const { return m_current; }

private:
    quint64 m_current = 0;
    quint64 m_abandoned = 0;
    quint64 m_accepted = 0;
};

class QuickLookPdfRenderer;

// The first page of a PDF, fitted into the item and centred. The document is untrusted: it
// is loaded and rendered by a helper program in a child process (Services/PdfPreviewRender),
// started from a thread the preview owns, never on the main thread. At most one render waits
// behind the running one; a newer request stops the running child, results of older renders
// are dropped, and a render that takes longer than `renderBudget` is ended and abandoned (the
// file's facts stay). When the preview goes, its child is ended and its thread joined.
// Without Qt Pdf the status stays "unavailable".
class QuickLookPdfPage : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    // "unavailable", "loading", "ready" or "failed".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY statusChanged)
    // Milliseconds a load and render may take before the preview gives up on it.
    Q_PROPERTY(int renderBudget READ renderBudget WRITE setRenderBudget NOTIFY renderBudgetChanged)

public:
    explicit QuickLookPdfPage(QQuickItem *parent = nullptr);
    ~QuickLookPdfPage() override;

    QString path() const { return m_path; }
    void setPath(const QString &path);
    QString status() const { return m_status; }
    int pageCount() const { return m_pageCount; }
    int renderBudget() const { return m_budgetTimer.interval(); }
    void setRenderBudget(int milliseconds);

    void paint(QPainter *painter) override;

    // The helper program that renders; by default the one beside the application, else
    // the installed one. An empty text restores the default.
    void setRenderer(const QString &program);

    // What one render produced, off the main thread.
    struct Rendered
    {
        quint64 generation = 0;
        bool loaded = false;
        int pageCount = 0;
        QImage page;
    };
    // Has `renderer` load `path` and render its first page fitted into `box` device pixels
    // (at most 4096 along either side). Callable on any thread; it blocks until the helper
    // ends, at most `budgetSeconds` and a short grace, or until `stop` is requested.
    static Rendered renderFirstPage(const QString &renderer, const QString &path, const QSizeF &box, qreal ratio,
                                    double budgetSeconds, std::stop_token stop = {});
    // The same helper's picture of an image file, fitted into `box` pixels (at most 4096 along
    // either side): the file is decoded in its child, not here. Null when it fails. Callable
    // on any thread; it blocks as renderFirstPage does.
    static QImage renderPicture(const QString &renderer, const QString &path, const QSize &box, double budgetSeconds);

signals:
    void pathChanged();
    void statusChanged();
    void renderBudgetChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void requestRender();
    void takeResult(const Rendered &result);
    void budgetSpent();
    void setStatus(const QString &status);

    QString m_path;
    QString m_status;
    int m_pageCount = 0;
    QImage m_page;
    QSizeF m_renderedBox;
    bool m_gaveUp = false; // the file ran past its budget: no more renders of it
    QuickLookRenderGate m_gate;
    QTimer m_renderTimer;
    QTimer m_budgetTimer;
    QString m_program;
    std::unique_ptr<QuickLookPdfRenderer> m_renderer;
};
