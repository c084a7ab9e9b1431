import QtQuick
import Corvane

// A rivet centred on each corner of the area it fills (callers inset it onto their card).
Item {
    id: fittings

    property color color: "gray"

    enabled: false

    CornerFittings {
        anchors.fill: parent
        anchors.margins: -5
        overhang: 5
        kind: CornerFittings.Rivets
        color: fittings.color
    }
}
