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

// The tray's label colour: light on a dark desktop, dark on a light one.
QColor trayColor(bool darkDesktop);

} // namespace MenuBarLabelImage
