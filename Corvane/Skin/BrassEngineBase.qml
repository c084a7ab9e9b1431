import QtQuick
import Corvane

// The steam skin's machinery strip: a dark plate (unless `watermark`), a piston, cylinders
// and a six-spoke flywheel in `brass`, and the "CORVANE / FILE ENGINE" lettering.
Item {
    id: base

    property bool watermark: false
    property color brass: Qt.rgba(0.91, 0.78, 0.5, 1)

    objectName: "brassEngineBase"
    enabled: false
    implicitWidth: 420
    implicitHeight: 110
    Accessible.ignored: true

    OverviewDecoration {
        anchors.fill: parent
        design: OverviewDecoration.BrassMachinery
        color: base.brass
        watermark: base.watermark
    }

    Column {
        x: 22
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -6
        spacing: 5

        Text {
            Accessible.ignored: true
            text: SkinKit.localized("CORVANE")
            textFormat: Text.PlainText
            font.family: Fonts.serif
            font.pixelSize: Skin.style.size.section
            font.weight: Font.Medium
            font.letterSpacing: 2
            color: SkinKit.fade(base.brass, 0.9)
        }
        Text {
            Accessible.ignored: true
            text: SkinKit.localized("FILE ENGINE")
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            font.letterSpacing: 1
            color: SkinKit.fade(base.brass, 0.9)
        }
    }
}
