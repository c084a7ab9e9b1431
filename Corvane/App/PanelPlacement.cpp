/*
 * Chooses the panel's top-left corner in two steps: the anchor's side of the available area gives
 * a preferred point, and a clamp then pulls that point inside the area.
 */
#include "App/PanelPlacement.h"

#include <algorithm>

namespace PanelPlacement {

namespace {

// With low 0, length 100 and size 120, a value of 10 first becomes -20 and then 0.
int clampInto(int value, int low, int length, int size)
{
    // Larger than the area: the leading edge wins.
    return std::max(low, std::min(value, low + length - size));
}

} // namespace

QPoint position(const QRect &trayGeometry, const QPoint &pointer, const QSize &panel, const QRect &available)
{
    const QRect anchor = trayGeometry.isValid() ? trayGeometry : QRect(pointer, QSize(1, 1));
    const int centredX = anchor.center().x() - panel.width() / 2;
    const int centredY = anchor.center().y() - panel.height() / 2;
    QPoint at;
    if (anchor.bottom() < available.top()) {
        at = {centredX, available.top() + gap};
    } else if (anchor.top() > available.bottom()) {
        // QRect's bottom() is the last row inside, hence the + 1. For rows 0 to 1079 and a panel
        // 400 high this gives 676, so the panel ends at row 1075 and four rows stay free.
        at = {centredX, available.bottom() + 1 - gap - panel.height()};
    } else if (anchor.right() < available.left()) {
        at = {available.left() + gap, anchor.top()};
    } else if (anchor.left() > available.right()) {
        at = {available.right() + 1 - gap - panel.width(), anchor.top()};
    } else if (anchor.bottom() + 1 + gap + panel.height() <= available.bottom() + 1) {
        at = {centredX, anchor.bottom() + 1 + gap};
    } else if (anchor.top() - gap - panel.height() >= available.top()) {
        at = {centredX, anchor.top() - gap - panel.height()};
    } else {
        // Fits neither below nor above, so the panel may cover the anchor.
        at = {centredX, centredY};
    }
    return {clampInto(at.x(), available.left(), available.width(), panel.width()),
            clampInto(at.y(), available.top(), available.height(), panel.height())};
}

} // namespace PanelPlacement
