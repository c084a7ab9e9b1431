#pragma once

#include "Platform/Gui/ImagePaintedItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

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

    // The icon's SVG in one colour, or empty when the icon file is missing.
    static QByteArray tintedSvg(const QString &symbolName, const QColor &color);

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
