#pragma once

#include "Models/JunkItem.h"

#include <QList>

// Resolves overlapping items: one item per place (the lowest risk wins; at equal risk a
// leftover or duplicate beats other categories and any of those beats a large file; then the
// earlier one), then every item that contains another kept item is dropped, so the more
// specific items survive. The rest comes largest first, ties in the order above. Paths are
// compared standardised; the disk is never touched.
QList<JunkItem> removeNestedItems(const QList<JunkItem> &items);
