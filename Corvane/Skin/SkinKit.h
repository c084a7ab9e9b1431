#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QQuickItem>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "Skin/SkinPalette.h"
#include "Skin/SkinStyle.h"

// Small helpers that skinned components call from QML; each is a pure function of its
// arguments (the scope badge reads the home folder).
class SkinKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SkinKit(QObject *parent = nullptr) : QObject(parent) { }

    // `color` with its opacity multiplied by `opacity`.
    Q_INVOKABLE static QColor fade(const QColor &color, qreal opacity);
    // `color` with its brightness moved by `amount` (each channel shifted, clamped to 0…1; a
    // negative amount darkens), its opacity kept.
    Q_INVOKABLE static QColor brightened(const QColor &color, qreal amount);
    // The colour without any transparency (the ground under a sheet).
    Q_INVOKABLE static QColor opaque(const QColor &color);

    // The palette of a named skin, for decorations that take their skin from the caller.
    Q_INVOKABLE static SkinPalette *paletteOf(const QString &skin, bool dark);
    // The constants of a named skin, likewise.
    Q_INVOKABLE static SkinStyle *styleOf(const QString &skin);
    // What the skin page's miniature of a skin draws: {glyph, status, decoration ("sheen",
    // "grid", "hazardFrame", "hazardRivets", "ticks", "dial", "waveform"), systemText (labels
    // in the system's text colours rather than white)}.
    Q_INVOKABLE static QVariantMap miniature(const QString &skin);

    Q_INVOKABLE static QString localized(const QString &key);

    // Risk chip texts by the risk's raw value ("safe", "caution", "danger").
    Q_INVOKABLE static QString riskCaption(const QString &risk, const QString &skin);
    Q_INVOKABLE static QString riskTooltip(const QString &risk);

    // {symbol, title, help} of the scan-scope badge, asking whether the home folder is a
    // sandbox container on every call.
    Q_INVOKABLE static QVariantMap scopeBadge();

    // Where a popover `size` big goes beside `anchor`, inside an area `bounds` big (see
    // SkinGeometry::popoverPosition); 8 apart from the anchor and the edges.
    Q_INVOKABLE static QPointF popoverPosition(const QRectF &anchor, const QSizeF &size, const QSizeF &bounds);
    // Where a menu `size` big goes when opened at `point` (see SkinGeometry::menuPositionAt);
    // 8 inside the edges.
    Q_INVOKABLE static QPointF menuPositionAt(const QPointF &point, const QSizeF &size, const QSizeF &bounds);

    Q_INVOKABLE static double progressFraction(double value, double total);
    // The part of an item inside a scrolling view worth building or painting: the item's
    // `size` from `top` in the view's content, the view's `viewHeight` from `viewTop`, as a
    // rectangle in the item's units across its width (SkinGeometry::shownStretch); an empty
    // rectangle when that is the whole item.
    Q_INVOKABLE static QRectF shownPart(qreal top, const QSizeF &size, qreal viewTop, qreal viewHeight);
    // A surface's part for a card's: grown by `by` on every side as the surface's own margins
    // of `by` outside the card shift it; empty stays empty (the whole surface).
    Q_INVOKABLE static QRectF grownArea(const QRectF &area, qreal by);
    // Stacks the children of `parent` top to bottom (then leading to trailing), the order in
    // which Tab walks them; a child already in its place does not move.
    Q_INVOKABLE static void stackByPlace(QQuickItem *parent);
    Q_INVOKABLE static int litSegments(double fraction, int count);

    // Short byte text; negative counts read as 0.
    Q_INVOKABLE static QString compactBytes(qint64 bytes);

    // `text` as it fits in at most `lines` lines of `width` in `font`, broken anywhere: whole
    // when it fits, else shortened in the middle with "…" (a path keeps its start and its
    // name). Empty for no room.
    Q_INVOKABLE static QString middleElided(const QString &text, const QFont &font, qreal width, int lines);

    // Skins by raw value, in declaration order, with their localized names.
    Q_INVOKABLE static QStringList skins();
    Q_INVOKABLE static QString skinTitle(const QString &skin);
    Q_INVOKABLE static QString skinSummary(const QString &skin);

    // Sidebar sections by raw value.
    Q_INVOKABLE static QStringList sections();
    Q_INVOKABLE static QString sectionTitle(const QString &section);
    Q_INVOKABLE static QString sectionSymbol(const QString &section);
    Q_INVOKABLE static QString sectionCode(const QString &section);
};
