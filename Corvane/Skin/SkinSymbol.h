#pragma once

#include "Platform/Gui/ImagePaintedItem.h"

#include <QColor>
#include <QList>
#include <QSize>
#include <QtQml/qqmlregistration.h>

#include <functional>

// A platform symbol drawn from the icon set in one colour. Size it like text: the icon
// fills the item's square (implicitly `size` × `size`).
class SkinSymbol : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY changed)

public:
    explicit SkinSymbol(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    // The icon's SVG in one colour, or empty when the icon file is missing. Any thread.
    static QByteArray tintedSvg(const QString &symbolName, const QColor &color);

    // One drawing of a symbol as the scene graph asks for it: the item's size, the image it
    // paints into and the painter's hints and scale. Equal drawings are drawn once, into a cache
    // shared by every symbol and thread.
    struct Drawing
    {
        QString name;
        QRgb color = 0;
        QSizeF itemSize;
        QSize deviceSize;
        int hints = 0;
        qreal scaleX = 1;
        qreal scaleY = 1;
        qreal dx = 0;
        qreal dy = 0;
        bool operator==(const Drawing &) const = default;
    };
    static constexpr qsizetype maximumRecorded = 256;

    // The drawings that symbols asked for since the record began (with the process, or at the
    // last recordDrawings), each once, in the order first asked, at most maximumRecorded. Taking
    // them ends the record.
    static QList<Drawing> takeDrawings();
    static void recordDrawings();
    // Draws each into the shared cache, so that the symbols that ask for them find them made,
    // as long as `more` (asked before each) says so.
    static void drawAhead(const QList<Drawing> &drawings, const std::function<bool()> &more = {});

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal size() const { return m_size; }
    void setSize(qreal size);

signals:
    void changed();

private:
    QString m_name;
    QColor m_color = Qt::black;
    qreal m_size = 13;
};
