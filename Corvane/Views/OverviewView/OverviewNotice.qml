import QtQuick
import Corvane

// One notice of the overview column: a label on a lightly tinted rounded ground.
Item {
    id: notice

    property string text
    property string symbol
    property color tint: "red"
    property color textColor: "black"
    property string family: Fonts.sans

    implicitHeight: label.implicitHeight + 24

    Rectangle {
        anchors.fill: parent
        radius: 7
        color: SkinKit.fade(notice.tint, 0.1)
    }

    OverviewLabel {
        id: label
        objectName: notice.objectName + ".label"
        x: 12
        y: 12
        width: notice.width - 24
        text: notice.text
        symbol: notice.symbol
        color: notice.textColor
        family: notice.family
        pixelSize: Skin.style.size.running
    }
}
