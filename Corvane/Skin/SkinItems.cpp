/*
 * Draws skin decoration as Quick items: each keeps its properties in plain fields and hands them,
 * with the item's current size, to SkinPainters or SkinGeometry inside paint(). A setter that
 * changes a field emits changed() and then calls update(), so a value travels from property to
 * field to the next paint(). TickRuler adds a step, listening to its own changed() to keep its
 * implicit size in line with the row it draws.
 */
#include "Skin/SkinItems.h"

#include "Models/AppSkin.h"
#include "Skin/SkinGeometry.h"
#include "Skin/SkinPainters.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Returns whether the field changed; a binding that re-evaluates to an equal value therefore
// causes neither a signal nor a repaint.
template <typename T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

bool assignReal(qreal &field, qreal value)
{
    // qFuzzyCompare is relative, so near zero even tiny differences would count as changes; adding
    // 1 to both sides avoids that. Going from 0 to 1e-15 is dropped, while 0 to 0.5 compares 1
    // with 1.5 and is stored.
    if (qFuzzyCompare(field + 1, value + 1))
        return false;
    field = value;
    return true;
}

void decorative(ImagePaintedItem *item)
{
    item->setAntialiasing(true);
    item->setAcceptedMouseButtons(Qt::NoButton);
    item->setAcceptHoverEvents(false);
}
} // namespace

// The field is stored before changed() goes out, so slots that run during the emit read the new
// value. The properties of a class share this one signal, so setting one also re-evaluates
// bindings on the others.
#define CORVANE_SETTER(Class, setter, field, assignFn, Type)                                                           \
    void Class::setter(Type value)                                                                                     \
    {                                                                                                                  \
        if (assignFn(field, value)) {                                                                                  \
            emit changed();                                                                                            \
            update();                                                                                                  \
        }                                                                                                              \
    }

// --- SkinBackdrop

SkinBackdrop::SkinBackdrop(QQuickItem *parent) : ImagePaintedItem(parent)
{
    decorative(this);
}

void SkinBackdrop::paint(QPainter *painter)
{
    const QSizeF size(width(), height());
    if (size.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_clipRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), size), m_clipRadius, m_clipRadius);
        painter->setClipPath(clip);
    }
    const AppSkin skin = appSkinFromStored(m_skin);
    switch (m_design) {
    case None:
        break;
    case Cyberpunk:
        SkinPainters::cyberpunkLayer(*painter, size);
        break;
    case Eva:
        SkinPainters::evaLayer(*painter, size, m_showsHazard);
        break;
    case Mechanical:
        // The strip needs both the property and a skin that has stripes; the two layers above take
        // no skin.
        SkinPainters::mechanicalBackdrop(*painter, size, skin, m_showsHazard && hasHazardStripes(skin));
        break;
    case Resonance:
        SkinPainters::resonanceBackdrop(*painter, size, skin);
        break;
    }
}

CORVANE_SETTER(SkinBackdrop, setDesign, m_design, assign, Design)
CORVANE_SETTER(SkinBackdrop, setSkin, m_skin, assign, const QString &)
CORVANE_SETTER(SkinBackdrop, setShowsHazard, m_showsHazard, assign, bool)
CORVANE_SETTER(SkinBackdrop, setClipRadius, m_clipRadius, assignReal, qreal)

// --- CornerFittings

CornerFittings::CornerFittings(QQuickItem *parent) : ImagePaintedItem(parent)
{
    decorative(this);
}

void CornerFittings::paint(QPainter *painter)
{
    // With the default overhang of 5, a 110 by 60 item leaves 100 by 50, moved to start at (5, 5).
    // An item smaller than twice the overhang draws nothing, while an inner size of exactly zero
    // still draws.
    const QSizeF inner(width() - 2 * m_overhang, height() - 2 * m_overhang);
    if (inner.width() < 0 || inner.height() < 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(m_overhang, m_overhang);
    if (m_kind == Rivets)
        SkinPainters::rivetCorners(*painter, inner, m_color);
    else
        SkinPainters::screwCorners(*painter, inner, m_color);
}

CORVANE_SETTER(CornerFittings, setKind, m_kind, assign, Kind)
CORVANE_SETTER(CornerFittings, setColor, m_color, assign, const QColor &)
CORVANE_SETTER(CornerFittings, setOverhang, m_overhang, assignReal, qreal)

// --- HazardStrip

HazardStrip::HazardStrip(QQuickItem *parent) : ImagePaintedItem(parent)
{
    decorative(this);
}

void HazardStrip::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    SkinPainters::hazardStrip(*painter, QSizeF(width(), height()), m_ground, m_stripe, m_period, m_stripeWidth);
}

CORVANE_SETTER(HazardStrip, setGround, m_ground, assign, const QColor &)
CORVANE_SETTER(HazardStrip, setStripe, m_stripe, assign, const QColor &)
CORVANE_SETTER(HazardStrip, setPeriod, m_period, assignReal, qreal)
CORVANE_SETTER(HazardStrip, setStripeWidth, m_stripeWidth, assignReal, qreal)

// --- SegmentBar

SegmentBar::SegmentBar(QQuickItem *parent) : ImagePaintedItem(parent)
{
    decorative(this);
}

void SegmentBar::paint(QPainter *painter)
{
    QColor dim = m_color;
    dim.setAlphaF(dim.alphaF() * 0.12f);
    const auto rects = SkinGeometry::segmentRects(width(), height(), m_count, m_gap);
    // Zero or a negative m_lit lights no segment, and a value above the count lights them all.
    for (qsizetype i = 0; i < rects.size(); ++i)
        if (rects[i].width() > 0)
            painter->fillRect(rects[i], i < m_lit ? m_color : dim);
}

CORVANE_SETTER(SegmentBar, setCount, m_count, assign, int)
CORVANE_SETTER(SegmentBar, setLit, m_lit, assign, int)
CORVANE_SETTER(SegmentBar, setGap, m_gap, assignReal, qreal)
CORVANE_SETTER(SegmentBar, setColor, m_color, assign, const QColor &)

// --- HUDCornersItem

HUDCornersItem::HUDCornersItem(QQuickItem *parent) : ImagePaintedItem(parent)
{
    decorative(this);
}

void HUDCornersItem::paint(QPainter *painter)
{
    const QRectF bounds(0, 0, width(), height());
    const QRectF rect = bounds.adjusted(m_inset, m_inset, -m_inset, -m_inset);
    if (rect.width() < 0 || rect.height() < 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_clipRadius > 0) {
        QPainterPath clip;
        // The clip follows the item's bounds, not the inset rectangle, so the outer half of the
        // stroke can still show inside the inset.
        clip.addRoundedRect(bounds, m_clipRadius, m_clipRadius);
        painter->setClipPath(clip);
    }
    SkinPainters::hudCorners(*painter, rect, m_color, m_lineWidth);
}

CORVANE_SETTER(HUDCornersItem, setColor, m_color, assign, const QColor &)
CORVANE_SETTER(HUDCornersItem, setLineWidth, m_lineWidth, assignReal, qreal)
CORVANE_SETTER(HUDCornersItem, setInset, m_inset, assignReal, qreal)
CORVANE_SETTER(HUDCornersItem, setClipRadius, m_clipRadius, assignReal, qreal)

// --- TickRuler

TickRuler::TickRuler(QQuickItem *parent) : ImagePaintedItem(parent)
{
    decorative(this);
    // This runs resize() inside the emit, before the setter calls update(). resize() emits no
    // changed() itself, so it can't loop.
    connect(this, &TickRuler::changed, this, &TickRuler::resize);
    // No setter has run yet, so the default values need a first measurement.
    resize();
}

void TickRuler::resize()
{
    // These arguments must match those in paint(), or the implicit size would stop describing the
    // drawn row. With no ticks the width is 0, but the height still follows the tick heights.
    const auto ticks =
        SkinGeometry::tickRow(m_count, m_tickWidth, m_spacing, m_majorEvery, m_majorHeight, m_minorHeight);
    setImplicitSize(ticks.isEmpty() ? 0 : ticks.last().right(), std::max(m_majorHeight, m_minorHeight));
}

void TickRuler::paint(QPainter *painter)
{
    QPainterPath path;
    for (const QRectF &tick :
         SkinGeometry::tickRow(m_count, m_tickWidth, m_spacing, m_majorEvery, m_majorHeight, m_minorHeight))
        path.addRect(tick);
    painter->fillPath(path, m_color);
}

CORVANE_SETTER(TickRuler, setColor, m_color, assign, const QColor &)
CORVANE_SETTER(TickRuler, setCount, m_count, assign, int)
CORVANE_SETTER(TickRuler, setSpacing, m_spacing, assignReal, qreal)
CORVANE_SETTER(TickRuler, setTickWidth, m_tickWidth, assignReal, qreal)
CORVANE_SETTER(TickRuler, setMajorEvery, m_majorEvery, assign, int)
CORVANE_SETTER(TickRuler, setMajorHeight, m_majorHeight, assignReal, qreal)
CORVANE_SETTER(TickRuler, setMinorHeight, m_minorHeight, assignReal, qreal)
