import QtQuick
import Corvane

// The application's mark: a rounded tile in the brand colour with the sparkle symbol, a
// light rim and a soft drop shadow.
Item {
    id: mark

    property color brand: Skin.palette.accent

    objectName: "appMark"
    implicitWidth: 106
    implicitHeight: 106

    SkinSurface {
        anchors.fill: parent
        anchors.margins: -30
        inset: 30
        shape: SkinSurface.RoundedRect
        radius: mark.width * 24 / 106
        fills: [{ stops: [0, Qt.lighter(mark.brand, 1.25), 1, Qt.darker(mark.brand, 1.35)], direction: SkinSurface.Diagonal }]
        stroke: { "stops": [0, SkinKit.fade(Skin.palette.fixed.white, 0.6), 1, SkinKit.fade(Skin.palette.fixed.white, 0.06)], "direction": SkinSurface.Diagonal }
        strokeWidth: 1
        strokeInside: true
        shadows: [{ color: SkinKit.fade(Skin.palette.fixed.black, 0.26), radius: 18, x: 0, y: 10 }]
    }

    SkinSymbol {
        anchors.centerIn: parent
        name: "sparkles"
        size: mark.width * 0.5
        color: "white"
    }
}
