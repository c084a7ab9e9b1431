import QtQuick
import Corvane

// A slotted screw centred on each corner of the area it fills.
Item {
    id: fittings

    property color color: "gray"

    enabled: false

    CornerFittings {
        anchors.fill: parent
        anchors.margins: -5
        overhang: 5
        kind: CornerFittings.Screws
        color: fittings.color
    }
}
