import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// One line telling whether this build scans only the user's folders (sandboxed) or the
// whole disk. Takes the full width it is given; the same under every skin.
Item {
    id: badge

    // Asked anew each time the badge is created.
    readonly property var info: SkinKit.scopeBadge()
    readonly property color tint: Skin.palette.secondaryLabel

    objectName: "scope-badge"
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Accessible.role: Accessible.StaticText
    Accessible.name: info.title
    Accessible.description: info.help

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 6

        SkinSymbol {
            name: badge.info.symbol
            color: badge.tint
            size: 11
            Layout.alignment: Qt.AlignVCenter
        }
        Text {
            text: badge.info.title
            color: badge.tint
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.caption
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
        text: info.help
    }
}
