import QtQuick
import Corvane

// The state of one history record: the Chinese label on a tinted capsule under classic, the
// bracketed console caption under every other skin, both in the state's tint.
Item {
    id: badge

    // The record's label, caption and tone (a palette colour name), as the presenter gives them.
    property string label
    property string caption
    property string tone: "secondaryLabel"

    readonly property bool classic: Skin.style.controlDesign === SkinStyle.DesktopDesign
    readonly property color tint: Skin.palette[tone] || Skin.palette.secondaryLabel

    objectName: "historyStateBadge"
    implicitWidth: text.implicitWidth + (classic ? 12 : 0)
    implicitHeight: text.implicitHeight + (classic ? 4 : 0)

    Accessible.role: Accessible.StaticText
    Accessible.name: text.text

    Rectangle {
        visible: badge.classic
        anchors.fill: parent
        radius: height / 2
        color: SkinKit.fade(badge.tint, 0.12)
    }

    Text {
        id: text
        objectName: "historyStateBadge.text"
        anchors.centerIn: parent
        text: badge.classic ? badge.label : badge.caption
        textFormat: Text.PlainText
        color: badge.tint
        // Classic: the caption-2 style in the page's face; the console caption 10 bold mono.
        font.family: badge.classic ? Skin.style.fonts.page : Fonts.mono
        font.pixelSize: badge.classic ? Skin.style.text.caption2.size : Skin.style.size.small
        font.weight: badge.classic ? Skin.style.text.caption2.weight : Font.Bold
        font.letterSpacing: badge.classic ? 0 : 0.5
    }
}
