#include "Skin/SkinSurface.h"

#include "Platform/Gui/ImageCache.h"
#include "Platform/Gui/PaintingStore.h"
#include "Skin/SkinGeometry.h"

#include <QImage>
#include <QJSValue>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// How far along each side a continuous corner of radius 1 reaches.
constexpr qreal continuousReach = 1.52866483;
QVariant plain(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<QJSValue>())
        return v.value<QJSValue>().toVariant();
    return v;
}

// A box's average by its window sum, rounded: (sum + window / 2) / window for every sum a
// window of 8-bit values can reach, looked up instead of divided.
std::vector<uchar> boxAverages(int window)
{
    std::vector<uchar> table(size_t(255) * window + 1);
    for (size_t sum = 0; sum < table.size(); ++sum)
        table[sum] = uchar((sum + size_t(window) / 2) / size_t(window));
    return table;
}

// The part of each row a blur has to compute: outside [begin, end) every value stays 0 and
// inside [holeBegin, holeEnd) every value stays 255, in every pass.
struct BlurSpan
{
    int begin = 0;
    int end = 0;
    int holeBegin = 0;
    int holeEnd = 0;
};

// Spans for a blur whose passes together reach `reach` pixels each way: a value changes only
// where the square of that reach around it (off-plane counting as 0) holds differing values.
std::vector<BlurSpan> blurSpans(const std::vector<uchar> &alpha, int w, int h, int reach)
{
    // Per row: where coverage starts and ends, and a fully covered run (the one through the
    // middle of the coverage, if any).
    std::vector<int> first(size_t(h), w), last(size_t(h), 0), fullBegin(size_t(h), 0), fullEnd(size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        const uchar *row = alpha.data() + size_t(y) * w;
        int from = 0;
        while (from < w && row[from] == 0)
            ++from;
        if (from == w)
            continue;
        int to = w;
        while (row[to - 1] == 0)
            --to;
        first[size_t(y)] = from;
        last[size_t(y)] = to;
        int begin = from + (to - from) / 2;
        if (row[begin] != 255)
            continue;
        int end = begin + 1;
        while (begin > from && row[begin - 1] == 255)
            --begin;
        while (end < to && row[end] == 255)
            ++end;
        fullBegin[size_t(y)] = begin;
        fullEnd[size_t(y)] = end;
    }
    std::vector<BlurSpan> spans(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const int top = std::max(0, y - reach);
        const int bottom = std::min(h - 1, y + reach);
        int from = w;
        int to = 0;
        for (int row = top; row <= bottom; ++row) {
            from = std::min(from, first[size_t(row)]);
            to = std::max(to, last[size_t(row)]);
        }
        BlurSpan &span = spans[size_t(y)];
        if (from >= to)
            continue;
        span.begin = std::max(0, from - reach);
        span.end = std::min(w, to + reach);
        if (y - reach < 0 || y + reach >= h)
            continue;
        int holeBegin = 0;
        int holeEnd = w;
        for (int row = top; row <= bottom; ++row) {
            holeBegin = std::max(holeBegin, fullBegin[size_t(row)] + reach);
            holeEnd = std::min(holeEnd, fullEnd[size_t(row)] - reach);
        }
        if (holeBegin < holeEnd) {
            span.holeBegin = holeBegin;
            span.holeEnd = holeEnd;
        }
    }
    return spans;
}

// One horizontal pass of a box blur over an 8-bit alpha plane, over columns [from, to) of a
// row: the window sum slides along it, edges reading as zero.
void boxBlurRowPart(const uchar *in, uchar *out, int w, int r, int from, int to, const uchar *average)
{
    int sum = 0;
    for (int i = std::max(0, from - r); i <= from + r && i < w; ++i)
        sum += in[i];
    for (int i = from; i < to; ++i) {
        out[i] = average[sum];
        const int add = i + r + 1;
        const int sub = i - r;
        sum += (add < w ? in[add] : 0) - (sub >= 0 ? in[sub] : 0);
    }
}

void boxBlurRows(const std::vector<uchar> &src, std::vector<uchar> &dst, int w, int h, int r, const uchar *average,
                 const std::vector<BlurSpan> &spans)
{
    for (int y = 0; y < h; ++y) {
        const uchar *in = src.data() + size_t(y) * w;
        uchar *out = dst.data() + size_t(y) * w;
        const BlurSpan &span = spans[size_t(y)];
        if (span.holeBegin < span.holeEnd) {
            boxBlurRowPart(in, out, w, r, span.begin, span.holeBegin, average);
            boxBlurRowPart(in, out, w, r, span.holeEnd, span.end, average);
        } else {
            boxBlurRowPart(in, out, w, r, span.begin, span.end, average);
        }
    }
}

// sums[x] += add[x] - sub[x] for x in [0, w), in blocks of a fixed size that the compiler
// turns into vector instructions.
void slideSums(int *__restrict sums, const uchar *__restrict add, const uchar *__restrict sub, int w)
{
    constexpr int block = 16;
    int x = 0;
    for (; x + block <= w; x += block) {
        for (int i = 0; i < block; ++i)
            sums[x + i] += int(add[x + i]) - int(sub[x + i]);
    }
    for (; x < w; ++x)
        sums[x] += int(add[x]) - int(sub[x]);
}

// The same pass down the columns, done a row at a time with one running sum per column so
// that memory is read in order.
void boxBlurColumns(const std::vector<uchar> &src, std::vector<uchar> &dst, int w, int h, int r, const uchar *average,
                    const std::vector<BlurSpan> &spans)
{
    std::vector<int> sums(size_t(w), 0);
    const std::vector<uchar> zeros(size_t(w), 0);
    for (int i = 0; i <= r && i < h; ++i) {
        const uchar *in = src.data() + size_t(i) * w;
        for (int x = 0; x < w; ++x)
            sums[size_t(x)] += in[x];
    }
    for (int y = 0; y < h; ++y) {
        uchar *out = dst.data() + size_t(y) * w;
        const BlurSpan &span = spans[size_t(y)];
        const bool hole = span.holeBegin < span.holeEnd;
        for (int x = span.begin; x < (hole ? span.holeBegin : span.end); ++x)
            out[x] = average[sums[size_t(x)]];
        if (hole) {
            for (int x = span.holeEnd; x < span.end; ++x)
                out[x] = average[sums[size_t(x)]];
        }
        // Rows beyond the plane read as zero.
        const int add = y + r + 1;
        const int sub = y - r;
        slideSums(sums.data(), add < h ? src.data() + size_t(add) * w : zeros.data(),
                  sub >= 0 ? src.data() + size_t(sub) * w : zeros.data(), w);
    }
}

// The half width of the box for σ; 0 for no blur.
int boxRadius(qreal sigma)
{
    if (sigma < 0.5)
        return 0;
    // Three box passes approximate a Gaussian: box width from σ.
    return std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
}

void blurAlpha(std::vector<uchar> &alpha, int w, int h, qreal sigma)
{
    const int r = boxRadius(sigma);
    if (r == 0 || w <= 0 || h <= 0)
        return;
    const std::vector<uchar> average = boxAverages(2 * r + 1);
    // Only the rims of the shape change; both planes hold the unchanging parts throughout.
    const std::vector<BlurSpan> spans = blurSpans(alpha, w, h, 3 * r);
    std::vector<uchar> tmp(alpha);
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurRows(alpha, tmp, w, h, r, average.data(), spans);
        boxBlurColumns(tmp, alpha, w, h, r, average.data(), spans);
    }
}

QPolygonF polygon(const QList<QPointF> &points)
{
    return QPolygonF(points);
}

// The shadow of a path over `size` device pixels from the area's top left (the image itself at ratio 1).
QImage shadowPlane(const QPainterPath &path, const QPointF &origin, const QSize &size, const QColor &color,
                   qreal radius, const QPointF &offset, qreal pixelRatio)
{
    const int w = size.width();
    const int h = size.height();
    QImage mask(w, h, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(pixelRatio, pixelRatio);
        p.translate(-origin + offset);
        p.fillPath(path, Qt::black);
    }
    std::vector<uchar> alpha(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        std::copy_n(mask.constScanLine(y), w, alpha.begin() + ptrdiff_t(y) * w);
    blurAlpha(alpha, w, h, radius / 2.0 * pixelRatio);

    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const QRgb base = color.rgba();
    // The tinted pixel for each coverage.
    std::array<QRgb, 256> tinted;
    for (int coverage = 0; coverage < 256; ++coverage)
        tinted[size_t(coverage)] =
            qPremultiply(qRgba(qRed(base), qGreen(base), qBlue(base), coverage * qAlpha(base) / 255));
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        const uchar *coverage = alpha.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x)
            line[x] = tinted[coverage[x]];
    }
    // Shadows fall outside the shape only, so translucent surfaces stay clean.
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(pixelRatio, pixelRatio);
    p.translate(-origin);
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    p.fillPath(path, Qt::black);
    p.end();
    return out;
}

// How far a shape's corners reach in from each side; past that its outline runs straight
// along the sides. None for shapes curved throughout.
std::optional<qreal> cornerReach(SkinSurface::Shape shape, const QRectF &rect, qreal radius, qreal cut)
{
    const qreal half = std::min(rect.width(), rect.height()) / 2;
    switch (shape) {
    case SkinSurface::Rectangle:
        return 0.0;
    case SkinSurface::RoundedRect:
        return std::clamp(radius, 0.0, half);
    case SkinSurface::ContinuousRect:
        return std::clamp(radius * continuousReach, 0.0, half);
    case SkinSurface::Capsule:
        return half;
    case SkinSurface::Chamfer:
    case SkinSurface::ResonanceCut:
        return std::max(0.0, cut);
    case SkinSurface::SegmentCut:
        return SegmentOutline{0, cut}.effectiveCut(rect);
    case SkinSurface::CyberpunkPanel:
        return std::max(0.0, std::min(cut, half));
    case SkinSurface::CyberpunkButton:
        return CyberpunkButtonShape::cut;
    case SkinSurface::Ellipse:
        break;
    }
    return std::nullopt;
}

// Along one axis of a plane `size` pixels long: [from, to) holds identical lines.
struct Run
{
    int from = 0;
    int to = 0;
};

// The lines of a plane that cross a shape spanning device pixels [low, high) only through its
// straight sides, `corner` away from its ends, with a pixel to spare for antialiasing.
Run straightRun(qreal low, qreal high, qreal corner, int size)
{
    const qreal from = std::ceil(low + corner) + 1;
    const qreal to = std::floor(high - corner) - 1;
    if (!(from < to))
        return {};
    return {int(std::clamp<qreal>(from, 0, size)), int(std::clamp<qreal>(to, 0, size))};
}

// How many lines of a shadow plane `size` long can go: those of the run where the blurred
// shape (spanning [low, high) moved by `shift`) and the cut-out shape are both straight and
// the blur reaches no end, all but the run's first line, which stays at `band`. Only whole
// steps of `pixelRatio` that come back to whole pixels, so the narrowed shape rasterises alike.
int removableLines(qreal low, qreal high, qreal shift, qreal corner, int size, int reach, qreal pixelRatio, int *band)
{
    const Run blurred = straightRun(low + shift, high + shift, corner, size);
    const Run cutOut = straightRun(low, high, corner, size);
    const int from = std::max(blurred.from + reach, cutOut.from);
    const int to = std::min(blurred.to - reach, cutOut.to);
    *band = 0;
    int extra = to - from - 1;
    while (extra > 0 && (extra / pixelRatio) * pixelRatio != extra)
        --extra;
    if (extra <= 0)
        return 0;
    *band = from;
    return extra;
}

// The full shadow for painters that scale it, kept like the blur so that repaints only draw.
QImage cachedExpansion(const SkinSurface::Patches &shadow, qreal pixelRatio)
{
    static ImageCache cache(16 * 1024);
    // An image's cache key is never reused for other pixels.
    const QString key = QStringLiteral("%1|%2,%3|%4,%5|%6")
                            .arg(shadow.image.cacheKey())
                            .arg(shadow.bandX)
                            .arg(shadow.extraX)
                            .arg(shadow.bandY)
                            .arg(shadow.extraY)
                            .arg(pixelRatio);
    return cache.image(key, [&] { return shadow.expanded(pixelRatio); });
}
} // namespace

QBrush skinBrush(const QVariant &description, const QRectF &rect)
{
    const QVariant v = plain(description);
    if (v.metaType() == QMetaType::fromType<QColor>())
        return QBrush(v.value<QColor>());
    if (v.metaType() == QMetaType::fromType<QString>())
        return QBrush(QColor(v.toString()));
    const QVariantMap map = v.toMap();
    const QVariantList stops = plain(map.value(QStringLiteral("stops"))).toList();
    if (stops.size() < 2)
        return QBrush(map.value(QStringLiteral("color")).value<QColor>());
    const int direction = map.value(QStringLiteral("direction"), int(SkinSurface::Vertical)).toInt();
    QPointF start = rect.topLeft();
    QPointF end = rect.bottomLeft();
    if (direction == SkinSurface::Horizontal) {
        start = QPointF(rect.left(), rect.center().y());
        end = QPointF(rect.right(), rect.center().y());
    } else if (direction == SkinSurface::Diagonal) {
        end = rect.bottomRight();
    } else {
        start = QPointF(rect.center().x(), rect.top());
        end = QPointF(rect.center().x(), rect.bottom());
    }
    QLinearGradient gradient(start, end);
    for (qsizetype i = 0; i + 1 < stops.size(); i += 2)
        gradient.setColorAt(std::clamp(stops[i].toReal(), 0.0, 1.0), plain(stops[i + 1]).value<QColor>());
    return QBrush(gradient);
}

SkinSurface::SkinSurface(QQuickItem *parent) : ImagePaintedItem(parent)
{
    setAntialiasing(true);
}

SkinSurface::Shape SkinSurface::shapeFor(ControlShape::Kind kind)
{
    switch (kind) {
    case ControlShape::Kind::rectangle:
        return Rectangle;
    case ControlShape::Kind::roundedRect:
        return RoundedRect;
    case ControlShape::Kind::chamfer:
        return Chamfer;
    case ControlShape::Kind::resonanceCut:
        return ResonanceCut;
    case ControlShape::Kind::continuousRect:
        return ContinuousRect;
    }
    return Rectangle;
}

namespace {

// A rounded rectangle whose corners ease into the sides (continuous curvature), as the desktop
// draws its "continuous" rounded rectangles: each corner spans `continuousReach` × radius along
// both sides, in three cubic segments. The radius shrinks until two corners fit a side.
void addContinuousRect(QPainterPath &path, const QRectF &r, qreal radius)
{
    const qreal k = std::min(radius, std::min(r.width(), r.height()) / (2 * continuousReach));
    if (k <= 0) {
        path.addRect(r);
        return;
    }
    // One corner in a frame whose x runs along the side the outline arrives on and y along the
    // side it leaves on, both measured from the corner itself.
    const auto corner = [&](QPointF origin, QPointF along, QPointF away) {
        const auto at = [&](qreal a, qreal b) { return origin + along * (a * k) + away * (b * k); };
        path.cubicTo(at(1.08849323, 0), at(0.86840689, 0.02337270), at(0.63149399, 0.07491100));
        path.cubicTo(at(0.37282610, 0.16955422), at(0.16955422, 0.37282610), at(0.07491100, 0.63149399));
        path.cubicTo(at(0.02337270, 0.86840689), at(0, 1.08849323), at(0, continuousReach));
    };
    const qreal reach = continuousReach * k;
    path.moveTo(r.left() + reach, r.top());
    path.lineTo(r.right() - reach, r.top());
    corner(r.topRight(), {-1, 0}, {0, 1});
    path.lineTo(r.right(), r.bottom() - reach);
    corner(r.bottomRight(), {0, -1}, {-1, 0});
    path.lineTo(r.left() + reach, r.bottom());
    corner(r.bottomLeft(), {1, 0}, {0, -1});
    path.lineTo(r.left(), r.top() + reach);
    corner(r.topLeft(), {0, 1}, {1, 0});
    path.closeSubpath();
}

} // namespace

QPainterPath SkinSurface::outline(Shape shape, const QRectF &rect, qreal radius, qreal cut, qreal inwards)
{
    const QRectF r = rect.adjusted(inwards, inwards, -inwards, -inwards);
    QPainterPath path;
    if (r.width() <= 0 || r.height() <= 0)
        return path;
    switch (shape) {
    case Rectangle:
        path.addRect(r);
        break;
    case RoundedRect: {
        const qreal rr = std::clamp(radius - inwards, 0.0, std::min(r.width(), r.height()) / 2);
        if (rr > 0)
            path.addRoundedRect(r, rr, rr);
        else
            path.addRect(r);
        break;
    }
    case ContinuousRect:
        addContinuousRect(path, r, std::max(0.0, radius - inwards));
        break;
    case Chamfer:
    case ResonanceCut: {
        // Moving a 45° edge inwards by d shortens the cut legs by d·(2 − √2) in the inset rectangle.
        const qreal c = std::max(0.0, cut - inwards * (2.0 - std::sqrt(2.0)));
        path.addPolygon(polygon(ChamferShape{c}.outline(r)));
        path.closeSubpath();
        break;
    }
    case SegmentCut: {
        const qreal c = std::max(0.0, SegmentOutline{0, cut}.effectiveCut(rect) - inwards * (2.0 - std::sqrt(2.0)));
        path.addPolygon(polygon(ChamferShape{c}.outline(r)));
        path.closeSubpath();
        break;
    }
    case CyberpunkPanel: {
        const qreal c =
            std::max(0.0, std::min(cut, std::min(rect.width(), rect.height()) / 2) - inwards * (2.0 - std::sqrt(2.0)));
        path.addPolygon(polygon(CyberpunkPanelShape{c}.outline(r)));
        path.closeSubpath();
        break;
    }
    case CyberpunkButton: {
        // The button's fixed 8-pt cut, moved inwards like the others.
        const qreal c = std::max(0.0, CyberpunkButtonShape::cut - inwards * (2.0 - std::sqrt(2.0)));
        const QList<QPointF> points{{r.left(), r.top()},
                                    {r.right(), r.top()},
                                    {r.right(), r.bottom() - c},
                                    {r.right() - c, r.bottom()},
                                    {r.left(), r.bottom()}};
        path.addPolygon(polygon(points));
        path.closeSubpath();
        break;
    }
    case Capsule: {
        const qreal rr = std::min(r.width(), r.height()) / 2;
        path.addRoundedRect(r, rr, rr);
        break;
    }
    case Ellipse:
        path.addEllipse(r);
        break;
    }
    return path;
}

QImage SkinSurface::shadowImage(const QPainterPath &path, const QRectF &area, const QColor &color, qreal radius,
                                const QPointF &offset, qreal pixelRatio)
{
    const QSize size(std::max(1, int(std::ceil(area.width() * pixelRatio))),
                     std::max(1, int(std::ceil(area.height() * pixelRatio))));
    QImage out = shadowPlane(path, area.topLeft(), size, color, radius, offset, pixelRatio);
    out.setDevicePixelRatio(pixelRatio);
    return out;
}

SkinSurface::Patches SkinSurface::cachedShadow(Shape shape, const QRectF &rect, qreal radius, qreal cut,
                                               const QRectF &area, const QColor &color, qreal blur,
                                               const QPointF &offset, qreal pixelRatio)
{
    const int w = std::max(1, int(std::ceil(area.width() * pixelRatio)));
    const int h = std::max(1, int(std::ceil(area.height() * pixelRatio)));
    Patches patches;
    // Along a straight side the blurred shape is the same at every step: blur a shape shorter by
    // whole pixels there and repeat the line.
    if (const std::optional<qreal> reach = cornerReach(shape, rect, radius, cut); reach && pixelRatio > 0) {
        const int blurReach = 3 * boxRadius(blur / 2.0 * pixelRatio);
        const QRectF device((rect.x() - area.x()) * pixelRatio, (rect.y() - area.y()) * pixelRatio,
                            rect.width() * pixelRatio, rect.height() * pixelRatio);
        patches.extraX = removableLines(device.left(), device.right(), offset.x() * pixelRatio, *reach * pixelRatio, w,
                                        blurReach, pixelRatio, &patches.bandX);
        patches.extraY = removableLines(device.top(), device.bottom(), offset.y() * pixelRatio, *reach * pixelRatio, h,
                                        blurReach, pixelRatio, &patches.bandY);
    }
    const QRectF shorter = rect.adjusted(0, 0, -patches.extraX / pixelRatio, -patches.extraY / pixelRatio);
    const QSize size(w - patches.extraX, h - patches.extraY);

    // Blurring is the costly part of a first frame; pages repeat the same few cards, and cards
    // that differ only in their straight sides share the shorter shadow.
    static ImageCache cache(16 * 1024);
    const QString key = QStringLiteral("%1|%2,%3,%4,%5|%6|%7|%8,%9,%10,%11|%12|%13|%14,%15|%16")
                            .arg(int(shape))
                            .arg(shorter.x())
                            .arg(shorter.y())
                            .arg(shorter.width())
                            .arg(shorter.height())
                            .arg(radius)
                            .arg(cut)
                            .arg(area.x())
                            .arg(area.y())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.rgba())
                            .arg(blur)
                            .arg(offset.x())
                            .arg(offset.y())
                            .arg(pixelRatio);
    patches.image = cache.image(key, [&] {
        return shadowPlane(outline(shape, shorter, radius, cut), area.topLeft(), size, color, blur, offset, pixelRatio);
    });
    return patches;
}

QImage SkinSurface::Patches::expanded(qreal pixelRatio) const
{
    QImage out(image.width() + extraX, image.height() + extraY, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    draw(&p, QPoint(0, 0));
    p.end();
    out.setDevicePixelRatio(pixelRatio);
    return out;
}

void SkinSurface::Patches::draw(QPainter *painter, const QPoint &at) const
{
    if (image.isNull())
        return;
    // Columns and rows of the image: before the band, the band, after it; and how wide each
    // is drawn.
    const int xs[] = {0, bandX, bandX + 1, image.width()};
    const int ys[] = {0, bandY, bandY + 1, image.height()};
    const int widths[] = {bandX, 1 + extraX, image.width() - bandX - 1};
    const int heights[] = {bandY, 1 + extraY, image.height() - bandY - 1};
    const bool clearMiddle = qAlpha(image.pixel(bandX, bandY)) == 0;
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    // Stretching a single line copies it.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    int top = at.y();
    for (int row = 0; row < 3; ++row) {
        int left = at.x();
        for (int column = 0; column < 3; ++column) {
            const QRect source(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]);
            if (!source.isEmpty() && !(row == 1 && column == 1 && clearMiddle))
                painter->drawImage(QRect(left, top, widths[column], heights[row]), image, source);
            left += widths[column];
        }
        top += heights[row];
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void SkinSurface::paint(QPainter *painter)
{
    const QRectF bounds(0, 0, width(), height());
    const QRectF rect = bounds.adjusted(m_inset, m_inset, -m_inset, -m_inset);
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = outline(m_shape, rect, m_radius, m_cut);

    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Drawn in pieces where item units are device pixels (a part of the item is painted moved
    // by whole pixels); otherwise whole, as the painter scales it.
    const QTransform transform = painter->transform();
    const bool devicePixels = transform.type() <= QTransform::TxTranslate && ratio == 1
                              && transform.dx() == std::round(transform.dx())
                              && transform.dy() == std::round(transform.dy());
    for (const QVariant &entry : m_shadows) {
        const QVariantMap s = plain(entry).toMap();
        const QColor color = plain(s.value(QStringLiteral("color"))).value<QColor>();
        if (!color.isValid() || color.alpha() == 0)
            continue;
        const QPointF offset(s.value(QStringLiteral("x")).toReal(), s.value(QStringLiteral("y")).toReal());
        const Patches shadow = cachedShadow(Shape(m_shape), rect, m_radius, m_cut, bounds, color,
                                            s.value(QStringLiteral("radius")).toReal(), offset, ratio);
        if (devicePixels) {
            shadow.draw(painter, QPoint(0, 0));
        } else {
            painter->drawImage(bounds.topLeft(), cachedExpansion(shadow, ratio));
        }
    }
    for (const QVariant &fill : m_fills)
        painter->fillPath(path, skinBrush(fill, rect));
    if (m_stroke.isValid() && m_strokeWidth > 0) {
        const QBrush brush = skinBrush(m_stroke, rect);
        if (brush.style() != Qt::NoBrush) {
            QPen pen(brush, m_strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(m_strokeInside ? outline(m_shape, rect, m_radius, m_cut, m_strokeWidth / 2) : path);
        }
    }
}

QString SkinSurface::paintingKey() const
{
    QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|")
                      .arg(int(m_shape))
                      .arg(m_radius, 0, 'g', 17)
                      .arg(m_cut, 0, 'g', 17)
                      .arg(m_inset, 0, 'g', 17)
                      .arg(m_strokeWidth, 0, 'g', 17)
                      .arg(m_strokeInside ? 1 : 0);
    if (!PaintingStore::describe(m_fills, key) || !PaintingStore::describe(m_stroke, key)
        || !PaintingStore::describe(m_shadows, key))
        return {};
    return key;
}

bool SkinSurface::contains(const QPointF &point) const
{
    const QRectF rect = QRectF(0, 0, width(), height()).adjusted(m_inset, m_inset, -m_inset, -m_inset);
    return outline(m_shape, rect, m_radius, m_cut).contains(point);
}

QRectF SkinSurface::paintedArea() const
{
    const QRectF whole(0, 0, width(), height());
    return m_shownArea.isEmpty() ? whole : m_shownArea & whole;
}

void SkinSurface::setShownArea(const QRectF &area)
{
    if (m_shownArea != area) {
        m_shownArea = area;
        touch();
    }
}

void SkinSurface::touch()
{
    emit changed();
    update();
}

void SkinSurface::setShape(Shape shape)
{
    if (m_shape != shape) {
        m_shape = shape;
        touch();
    }
}

void SkinSurface::setRadius(qreal radius)
{
    if (!qFuzzyCompare(m_radius + 1, radius + 1)) {
        m_radius = radius;
        touch();
    }
}

void SkinSurface::setCut(qreal cut)
{
    if (!qFuzzyCompare(m_cut + 1, cut + 1)) {
        m_cut = cut;
        touch();
    }
}

void SkinSurface::setInset(qreal inset)
{
    if (!qFuzzyCompare(m_inset + 1, inset + 1)) {
        m_inset = inset;
        touch();
    }
}

void SkinSurface::setFills(const QVariantList &fills)
{
    if (m_fills != fills) {
        m_fills = fills;
        touch();
    }
}

void SkinSurface::setStroke(const QVariant &stroke)
{
    if (m_stroke != stroke) {
        m_stroke = stroke;
        touch();
    }
}

void SkinSurface::setStrokeWidth(qreal width)
{
    if (!qFuzzyCompare(m_strokeWidth + 1, width + 1)) {
        m_strokeWidth = width;
        touch();
    }
}

void SkinSurface::setStrokeInside(bool inside)
{
    if (m_strokeInside != inside) {
        m_strokeInside = inside;
        touch();
    }
}

void SkinSurface::setShadows(const QVariantList &shadows)
{
    if (m_shadows != shadows) {
        m_shadows = shadows;
        touch();
    }
}
