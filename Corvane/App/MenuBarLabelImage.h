#pragma once

#include "ViewModels/MenuBarLabel.h"

#include <QColor>
#include <QImage>
#include <QList>

// The tray label's picture: the row of symbols and texts drawn at two pixels per point in one
// colour (the tray draws label pictures in its own light or dark colour, as a template image
// is drawn), then cropped to its visible pixels. An empty row, or a picture that cannot be
// made, gives a transparent 1 × 1-point image. Main thread.
namespace MenuBarLabelImage {

inline constexpr qreal renderScale = 2.0;

QImage render(const QList<MenuBarLabelItem> &items, const QColor &color);

// The compact form for a square tray slot: the application's mark in the top leading corner,
// so the icon says whose reading it is, a small warning triangle in the top trailing corner
// when `warn`, and below them one reading in type as large as the rest of the square allows
// (bold, at most `side` × 0.9 wide). `side` is in pixels; the image has a device pixel ratio
// of 1.
QImage renderCompact(const QString &text, bool warn, const QColor &color, int side = 64);

// The top rows of the compact form that the mark and the warning take.
int compactBadgeSide(int side);

// The tray's label colour: light on a dark desktop, dark on a light one.
QColor trayColor(bool darkDesktop);

} // namespace MenuBarLabelImage
