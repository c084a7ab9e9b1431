import QtQuick
import Corvane

// A symbol centred on a faint wash of its tint, in the page's tile shape.
Item {
    id: tile

    property string symbol
    property color tint: Skin.palette.accent
    property real symbolSize: 21
    property real washOpacity: 0.08

    readonly property TrashDress dress: TrashSkin.dress(Skin.style)

    implicitWidth: 43
    implicitHeight: 43
    Accessible.ignored: true

    SkinSurface {
        anchors.fill: parent
        shape: tile.dress.cardShape
        radius: tile.dress.cardRadius
        cut: tile.dress.cut
        fills: [SkinKit.fade(tile.tint, tile.washOpacity)]
    }
    SkinSymbol {
        anchors.centerIn: parent
        width: tile.symbolSize
        height: tile.symbolSize
        size: tile.symbolSize
        name: tile.symbol
        color: tile.tint
    }
}
