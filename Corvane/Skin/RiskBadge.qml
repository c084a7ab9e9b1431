import QtQuick
import Corvane

// The risk chip of a found item: the risk title in a tinted capsule under classic, the
// bracketed console word under every other skin. The help text is the same everywhere.
Item {
    id: badge

    // "safe", "caution" or "danger".
    required property string risk

    readonly property bool classic: Skin.style.isClassic
    readonly property color riskColor: Skin.palette.riskColor(risk)
    readonly property string caption: SkinKit.riskCaption(risk, Skin.skin)
    readonly property string tooltip: SkinKit.riskTooltip(risk)

    objectName: "riskBadge"
    implicitWidth: label.implicitWidth + (classic ? 12 : 0)
    implicitHeight: label.implicitHeight + (classic ? 4 : 0)

    Accessible.role: Accessible.StaticText
    Accessible.name: caption
    Accessible.description: tooltip

    Rectangle {
        visible: badge.classic
        anchors.fill: parent
        radius: height / 2
        color: SkinKit.fade(badge.riskColor, 0.15)
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.caption
        color: badge.riskColor
        font.family: badge.classic ? Fonts.sans : Fonts.mono
        font.pixelSize: badge.classic ? Skin.style.size.secondary : Skin.style.size.small
        font.weight: badge.classic ? Font.Medium : Font.Bold
        font.letterSpacing: badge.classic ? 0 : 0.6
    }

    HoverHandler {
        id: hover
    }
    SkinToolTip {
        visible: hover.hovered
        text: badge.tooltip
    }
}
