import QtQuick
import Corvane

// The eva overview page ground: dark green-black, scan lines every 4 pt and a faint orange
// glow down from the top edge.
OverviewDecoration {
    objectName: "syncTerminalOverviewBackground"
    design: OverviewDecoration.SyncTerminalBackground
    enabled: false
    Accessible.ignored: true
}
