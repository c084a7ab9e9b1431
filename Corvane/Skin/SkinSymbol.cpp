#include "Skin/SkinSymbol.h"

#include "Skin/SymbolTable.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

SkinSymbol::SkinSymbol(QQuickItem *parent) : ImagePaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setImplicitSize(m_size, m_size);
}

QByteArray SkinSymbol::tintedSvg(const QString &symbolName, const QColor &color)
{
    static QHash<QString, QByteArray> files;
    const SymbolIcon icon = SymbolTable::iconFor(symbolName);
    auto it = files.find(icon.icon);
    if (it == files.end()) {
        QFile file(SymbolTable::resourcePath(icon.icon));
        it = files.insert(icon.icon, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    QByteArray svg = *it;
    if (svg.isEmpty())
        return svg;
    const QByteArray rgb = color.name(QColor::HexRgb).toLatin1();
    svg.replace("currentColor", rgb);
    if (icon.filled)
        svg.replace("fill=\"none\"", "fill=\"" + rgb + "\"");
    return svg;
}

void SkinSymbol::paint(QPainter *painter)
{
    if (m_name.isEmpty() || width() <= 0 || height() <= 0 || m_color.alpha() == 0)
        return;
    QSvgRenderer renderer(tintedSvg(m_name, m_color));
    if (!renderer.isValid())
        return;
    const qreal side = std::min(width(), height());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(m_color.alphaF());
    renderer.render(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}

void SkinSymbol::setName(const QString &name)
{
    if (m_name != name) {
        m_name = name;
        emit changed();
        update();
    }
}

void SkinSymbol::setColor(const QColor &color)
{
    if (m_color != color) {
        m_color = color;
        emit changed();
        update();
    }
}

void SkinSymbol::setSize(qreal size)
{
    if (!qFuzzyCompare(m_size + 1, size + 1)) {
        m_size = size;
        setImplicitSize(size, size);
        emit changed();
    }
}
