/*
 * Paints the overview's decorations and its gauge dial. OverviewDecoration hands its size, and
 * where needed its colour, to the SkinPainters function for the chosen design. OverviewGaugeDial
 * turns the totals and progress it gets from QML into plain numbers, has SkinGeometry lay out
 * ticks or segments from them, and colours these through the theme, in layers from the disc up to
 * the rings. Its paintingKey() describes the same inputs as text, so it has to be kept in step
 * with paint(). The setters repaint only on a real change.
 */
#include "Skin/OverviewItems.h"

#include "Platform/Gui/PaintingStore.h"
#include "Skin/OverviewTheme.h"
#include "Skin/SkinGeometry.h"
#include "Skin/SkinPainters.h"

#include <QJSValue>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>
#include <map>

namespace {
// Values from QML can arrive wrapped in a QJSValue, which is unwrapped here so that the callers'
// conversions work on plain data.
QVariant plain(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<QJSValue>())
        return v.value<QJSValue>().toVariant();
    return v;
}

// Scales the alpha the colour already has: 0.5 faded by 0.6 gives 0.3.
QColor faded(QColor c, double opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

// Flat caps end a stroke exactly at its end point. Square or round ones would add half the width,
// 6.5 for the dial's strokes of 13, and run into the neighbouring segment.
QPen flatPen(const QColor &color, qreal width)
{
    QPen p(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setMiterLimit(10);
    return p;
}

// An arc of the circle about `centre`, between two angles measured clockwise on screen from
// the positive x axis, drawn towards increasing angle.
void addArc(QPainterPath &path, const QPointF &centre, qreal radius, double fromDegrees, double toDegrees)
{
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt measures arc angles counter-clockwise, hence the minus signs. From -90 to 0, top to right
    // on screen, becomes a start of 90 and a sweep of -90.
    path.arcMoveTo(box, -fromDegrees);
    path.arcTo(box, -fromDegrees, -(toDegrees - fromDegrees));
}

// The path is left open. No points give an empty path, which the caller tests for before stroking.
QPainterPath polyline(const QList<QPointF> &points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    return path;
}
} // namespace

// --- OverviewDecoration

OverviewDecoration::OverviewDecoration(QQuickItem *parent) : ImagePaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void OverviewDecoration::paint(QPainter *painter)
{
    const QSizeF size(width(), height());
    if (size.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // The colour is passed on for the last three designs and the watermark for BrassMachinery
    // alone, so changing them under another design repaints the same picture.
    switch (m_design) {
    case CyberpunkBackground:
        SkinPainters::cyberpunkOverview(*painter, size);
        break;
    case SyncTerminalBackground:
        SkinPainters::syncTerminalOverview(*painter, size);
        break;
    case HazardStripes:
        SkinPainters::overviewHazardStrip(*painter, size, m_color);
        break;
    case BrassMachinery:
        SkinPainters::brassEngine(*painter, size, m_color, m_watermark);
        break;
    case ResonanceRings:
        SkinPainters::resonanceOverview(*painter, size, m_color);
        break;
    }
}

void OverviewDecoration::setDesign(Design design)
{
    if (m_design != design) {
        m_design = design;
        emit changed();
        update();
    }
}

void OverviewDecoration::setColor(const QColor &color)
{
    if (m_color != color) {
        m_color = color;
        emit changed();
        update();
    }
}

void OverviewDecoration::setWatermark(bool watermark)
{
    if (m_watermark != watermark) {
        m_watermark = watermark;
        emit changed();
        update();
    }
}

// --- OverviewGaugeDial

OverviewGaugeDial::OverviewGaugeDial(QQuickItem *parent) : ImagePaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

// Gives one share for each entry, in the same order, even if a field is missing or no number.
// paint() relies on this when it uses an index from the geometry to find the category.
QList<OverviewGaugeDial::Share> OverviewGaugeDial::shares(const QVariantList &totals)
{
    QList<Share> out;
    for (const QVariant &entry : totals) {
        const QVariantMap map = plain(entry).toMap();
        Share share;
        share.category = plain(map.value(QStringLiteral("category"))).toString();
        const QVariant bytes = plain(map.value(QStringLiteral("bytes")));
        // Numbers from QML arrive as doubles; keep them inside the 64-bit range.
        const double value = bytes.toDouble();
        // The limits lie just inside the range of qint64, about ±9.223e18, so 1e19 becomes the
        // maximum instead of overflowing. Infinity and NaN leave the share's bytes at their
        // default.
        if (std::isfinite(value))
            share.bytes = value >= 9.2e18    ? std::numeric_limits<qint64>::max()
                          : value <= -9.2e18 ? std::numeric_limits<qint64>::min()
                                             : bytes.toLongLong();
        out << share;
    }
    return out;
}

// No value comes back for a null, an invalid or a non-numeric variant, which keeps "no progress"
// apart from a progress of 0. The number itself is not limited to a range.
std::optional<double> OverviewGaugeDial::progressValue(const QVariant &progress)
{
    const QVariant v = plain(progress);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double value = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Anything new that paint() reads from the theme or the members must be added here too, or dials
// that look different would get the same key.
QString OverviewGaugeDial::paintingKey() const
{
    if (!m_theme)
        return {};
    // Everything paint() reads: the theme's skin and colours, each share's tint, the values.
    const OverviewTheme &theme = *m_theme;
    // The bars keep neighbouring numbers apart, so 1 and 23 do not read like 12 and 3. With 17
    // significant digits, two different overhangs do not give the same text.
    QString key = QStringLiteral("%1|%2|%3|%4|")
                      .arg(int(theme.appSkin()))
                      .arg(m_totalBytes)
                      .arg(m_overhang, 0, 'g', 17)
                      .arg(theme.colorScheme());
    QVariantList tints{theme.accent(), theme.secondaryText()};
    for (const Share &share : shares(m_totals))
        tints << share.category << theme.categoryTint(share.category);
    // If one part cannot be described, the key is given up as a whole instead of being returned
    // incomplete.
    if (!PaintingStore::describe(tints, key) || !PaintingStore::describe(m_totals, key)
        || !PaintingStore::describe(m_progress, key))
        return {};
    return key;
}

void OverviewGaugeDial::paint(QPainter *painter)
{
    // The overhang is a margin on each side for what is drawn beyond the dial's frame: an item 140
    // wide with an overhang of 10 has a frame of 120. The steam disc and the ornament rings both
    // reach 7.5 past half the frame's shorter side, stroke included.
    const QRectF frame = QRectF(0, 0, width(), height()).adjusted(m_overhang, m_overhang, -m_overhang, -m_overhang);
    if (!m_theme || frame.width() <= 0 || frame.height() <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // From here on the frame's corner is the origin, as the geometry functions are given only the
    // frame's size.
    painter->translate(frame.topLeft());

    const OverviewTheme &theme = *m_theme;
    const AppSkin skin = theme.appSkin();
    const QSizeF size = frame.size();
    const QPointF c = SkinGeometry::Gauge::centre(size);
    const qreal R = SkinGeometry::Gauge::radius(size);
    const qreal half = std::min(size.width(), size.height()) / 2;
    const QList<Share> list = shares(m_totals);
    QList<qint64> bytes;
    for (const Share &s : list)
        bytes << s.bytes;
    const std::optional<double> progress = progressValue(m_progress);
    // An index that matches no share falls back to the accent colour.
    const auto tint = [&](int index) {
        return index >= 0 && index < list.size() ? theme.categoryTint(list[index].category) : theme.accent();
    };

    // 1. The brass disc of steam, grown by 6 beyond the frame.
    if (skin == AppSkin::steam) {
        // The box only spans the gradient from corner to corner. The disc itself is drawn about
        // the dial's centre.
        const QRectF box = QRectF(QPointF(0, 0), size).adjusted(-6, -6, 6, 6);
        const qreal r = half + 6;
        QLinearGradient brass(box.topLeft(), box.bottomRight());
        brass.setColorAt(0, QColor::fromRgbF(0.94f, 0.88f, 0.73f));
        brass.setColorAt(1, QColor::fromRgbF(0.78f, 0.68f, 0.47f));
        painter->setPen(Qt::NoPen);
        painter->setBrush(brass);
        painter->drawEllipse(c, r, r);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(flatPen(faded(theme.accent(), 0.55), 3));
        painter->drawEllipse(c, r, r);
    }

    // 2. The dial.
    if (R > 0) {
        if (isMechanical(skin)) {
            // One path per colour: at most a few strokes for all 120 ticks.
            std::map<QRgb, QPainterPath> paths;
            // The path key holds 8 bits per channel, so the colour itself is kept beside it for
            // the pen.
            std::map<QRgb, QColor> colors;
            for (const auto &tick : SkinGeometry::Gauge::ticks(size, bytes, m_totalBytes, progress)) {
                QColor color;
                switch (tick.color.kind) {
                case SkinGeometry::Gauge::TickColor::category:
                    color = tint(tick.color.index);
                    break;
                case SkinGeometry::Gauge::TickColor::emptyTrack:
                    color = faded(theme.secondaryText(), 0.18);
                    break;
                case SkinGeometry::Gauge::TickColor::rest:
                    color = faded(theme.secondaryText(), 0.15);
                    break;
                case SkinGeometry::Gauge::TickColor::accent:
                    color = theme.accent();
                    break;
                }
                // The first tick of a colour creates its path here, and later ones add a separate
                // line to it.
                QPainterPath &path = paths[color.rgba()];
                colors[color.rgba()] = color;
                path.moveTo(tick.line.p1());
                path.lineTo(tick.line.p2());
            }
            for (const auto &[key, path] : paths)
                painter->strokePath(path, flatPen(colors[key], 2));
        } else {
            const bool eva = skin == AppSkin::eva;
            QList<QPointF> octagon;
            if (eva) {
                for (const QPointF &p : SkinGeometry::Gauge::octagon(c, R))
                    octagon << p;
            }
            QPainterPath track;
            if (eva) {
                // Closing the octagon gives its last corner a proper join instead of two flat
                // ends.
                track.addPolygon(QPolygonF(octagon));
                track.closeSubpath();
            } else {
                track.addEllipse(c, R, R);
            }
            // The faint track goes all the way round, and the segments cover it at the same width.
            painter->strokePath(track, flatPen(faded(theme.secondaryText(), 0.12), 13));
            for (const auto &segment : SkinGeometry::Gauge::segments(bytes, m_totalBytes, progress)) {
                QPainterPath path;
                if (eva) {
                    path =
                        polyline(SkinGeometry::Gauge::trimmedPolygon(octagon, segment.from, std::min(segment.to, 1.0)));
                } else {
                    // Subtracting 90 puts share 0 at the top. A segment from 0.25 to 0.5 runs from
                    // 0 to 90 degrees, that is from the right down to the bottom.
                    addArc(path, c, R, segment.from * 360.0 - 90.0, segment.to * 360.0 - 90.0);
                }
                // A negative index marks a segment that belongs to no category and takes the
                // accent colour.
                if (!path.isEmpty())
                    painter->strokePath(path, flatPen(segment.index < 0 ? theme.accent() : tint(segment.index), 13));
            }
        }
    }

    // 3. Ornament rings, grown by 7 beyond the frame.
    const qreal ring = half + 7;
    if (skin == AppSkin::cyberpunk) {
        QPen dashed = flatPen(faded(OverviewPaletteColors::color(OverviewPalette::cyberpunkCyan()), 0.6), 1);
        // Dash lengths count in pen widths. At width 1 this means 3 drawn and 5 left out.
        dashed.setDashPattern({3, 5});
        painter->setPen(dashed);
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(c, ring, ring);
    } else if (skin == AppSkin::resonance) {
        QPainterPath first;
        // These angles are not shifted by 90, so they start from the right. The arcs run from 14.4
        // to 151.2 and from 194.4 to 331.2 degrees, which leaves two equal gaps of 43.2.
        addArc(first, c, ring, 0.04 * 360, 0.42 * 360);
        painter->strokePath(first, flatPen(faded(theme.accent(), 0.65), 1));
        QPainterPath second;
        addArc(second, c, ring, 0.54 * 360, 0.92 * 360);
        painter->strokePath(second, flatPen(faded(theme.accent(), 0.4), 1));
    }
}

void OverviewGaugeDial::touch()
{
    emit changed();
    update();
}

void OverviewGaugeDial::setTheme(OverviewTheme *theme)
{
    if (m_theme == theme)
        return;
    // Must run while m_theme is still the old theme, or its changes would go on repainting this
    // dial.
    if (m_theme)
        disconnect(m_theme, nullptr, this, nullptr);
    m_theme = theme;
    // A change inside the theme only asks for a repaint. changed() is not emitted, since the
    // dial's own properties stay the same.
    if (m_theme)
        connect(m_theme, &OverviewTheme::changed, this, [this] { update(); });
    touch();
}

void OverviewGaugeDial::setTotals(const QVariantList &totals)
{
    if (m_totals != totals) {
        m_totals = totals;
        touch();
    }
}

void OverviewGaugeDial::setTotalBytes(qint64 bytes)
{
    if (m_totalBytes != bytes) {
        m_totalBytes = bytes;
        touch();
    }
}

void OverviewGaugeDial::setProgress(const QVariant &progress)
{
    if (m_progress != progress) {
        m_progress = progress;
        touch();
    }
}

void OverviewGaugeDial::setOverhang(qreal overhang)
{
    // qFuzzyCompare() is relative and useless against 0, so both sides are moved up by 1. An
    // overhang of 0 and one of 1e-15 then count as equal.
    if (!qFuzzyCompare(m_overhang + 1, overhang + 1)) {
        m_overhang = overhang;
        touch();
    }
}
