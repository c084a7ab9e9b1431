#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the drop-down panel opens: against the tray icon, or the pointer when the tray
// reports no geometry, always inside the screen's available area.
namespace PanelPlacement {

inline constexpr int gap = 4; // between the anchor and the panel

// The anchor is `trayGeometry` when it is valid, else a 1 × 1 rectangle at `pointer`.
// An anchor outside the available area (a panel bar along an edge) puts the panel against
// that edge, aligned with the anchor; an anchor inside it opens the panel below the anchor
// when it fits there, else above, centred on the anchor. The result is then moved inside
// `available` (a panel larger than the area keeps its top-left corner there).
QPoint position(const QRect &trayGeometry, const QPoint &pointer, const QSize &panel, const QRect &available);

} // namespace PanelPlacement
