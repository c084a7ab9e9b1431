#pragma once

#include "Models/AppSkin.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>

class QPainter;

// Painting of the skins' decorations. Each function paints into an area of the given size
// with its origin at the painter's origin; none keeps state.
namespace SkinPainters {

// cyberpunk page layer: 16-pt grid and a cyan glow from the top-leading corner.
void cyberpunkLayer(QPainter &p, const QSizeF &size);
// eva page layer: scan lines, orange top glow and, when asked, the 4-pt hazard strip.
void evaLayer(QPainter &p, const QSizeF &size, bool showsHazard);
// resonance backdrop in the colours of `skin`: gradient, glow, 24-pt grid and the wave.
void resonanceBackdrop(QPainter &p, const QSizeF &size, AppSkin skin);
// Machinery backdrop: sheen and brushed lines for every skin, and the skin's own layer
// (industrial seams, rivets, hazard strip; precision ticks and screws; steam gear, glow, rivets).
void mechanicalBackdrop(QPainter &p, const QSizeF &size, AppSkin skin, bool showsHazard);

// A strip filled with `ground` and crossed by 45° stripes every `period`, `stripeWidth` wide.
void hazardStrip(QPainter &p, const QSizeF &size, const QColor &ground, const QColor &stripe, qreal period,
                 qreal stripeWidth);

// The four HUD corner brackets on `rect`, stroked with butt caps and mitred joins.
void hudCorners(QPainter &p, const QRectF &rect, const QColor &color, qreal lineWidth);

// Overview kit layers. Colours of the cyberpunk and eva ones are fixed; the others take them.
void cyberpunkOverview(QPainter &p, const QSizeF &size);
void syncTerminalOverview(QPainter &p, const QSizeF &size);
void overviewHazardStrip(QPainter &p, const QSizeF &size, const QColor &ground);
// The plate (unless `watermark`) and the machinery of the steam strip, in `brass`.
void brassEngine(QPainter &p, const QSizeF &size, const QColor &brass, bool watermark);
// Rings and level bars of the resonance overview backdrop, bottom-trailing in `size`.
void resonanceOverview(QPainter &p, const QSizeF &size, const QColor &gold);

// Corner fittings of cards, centred on the four corners of `size`.
void rivetCorners(QPainter &p, const QSizeF &size, const QColor &color);
void screwCorners(QPainter &p, const QSizeF &size, const QColor &color);

} // namespace SkinPainters
