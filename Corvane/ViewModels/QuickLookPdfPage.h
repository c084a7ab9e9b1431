#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QPdfDocument;

// The first page of a PDF, fitted into the item and centred. The page is rendered on the
// main thread when the file or the item's size changes, at most at the item's pixel size,
// and painted from that image. Without Qt Pdf the status stays "unavailable".
class QuickLookPdfPage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    // "unavailable", "loading", "ready" or "failed".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY statusChanged)

public:
    explicit QuickLookPdfPage(QQuickItem *parent = nullptr);
    ~QuickLookPdfPage() override;

    QString path() const { return m_path; }
    void setPath(const QString &path);
    QString status() const { return m_status; }
    int pageCount() const { return m_pageCount; }

    void paint(QPainter *painter) override;

signals:
    void pathChanged();
    void statusChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void load();
    void render();
    void setStatus(const QString &status);

    QString m_path;
    QString m_status;
    int m_pageCount = 0;
    QImage m_page;
    QTimer m_renderTimer;
#ifdef CORVANE_HAVE_QTPDF
    std::unique_ptr<QPdfDocument> m_document;
#endif
};
