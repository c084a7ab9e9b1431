import QtQuick
import QtQuick.Layouts
import Corvane

// One line telling whether this build scans only the user's folders (sandboxed) or the
// whole disk. Takes the full width it is given; the same under every skin. A ready
// component: no page places it yet.
Item {
    id: badge

    // Asked anew whenever the badge is made, shown again or redrawn for another skin.
    property var info: SkinKit.scopeBadge()
    readonly property color tint: Skin.palette.secondaryLabel

    objectName: "scope-badge"
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    onVisibleChanged: if (visible)
        info = SkinKit.scopeBadge()
    Skin.onSkinChanged: info = SkinKit.scopeBadge()

    Accessible.role: Accessible.StaticText
    Accessible.name: info.title
    Accessible.description: info.help

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 6

        SkinSymbol {
            objectName: "scope-badge.symbol"
            name: badge.info.symbol
            color: badge.tint
            size: Skin.style.text.caption.size
            Layout.alignment: Qt.AlignVCenter
        }
        Text {
            objectName: "scope-badge.title"
            text: badge.info.title
            color: badge.tint
            font.family: Fonts.sans
            font.pixelSize: Skin.style.text.caption.size
            font.weight: Skin.style.text.caption.weight
            Layout.alignment: Qt.AlignVCenter
        }
        Item {
            Layout.fillWidth: true
        }
    }

    HoverHandler {
        id: hover
    }
    SkinToolTip {
        visible: hover.hovered
        text: badge.info.help
    }
}
