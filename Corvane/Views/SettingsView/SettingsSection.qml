import QtQuick
import QtQuick.Layouts
import Corvane

// One numbered section of the settings window: the header row over a skinned card that
// holds the section's items in a column. Console skins add the number badge and brackets.
ColumnLayout {
    id: section

    property string number
    property string title
    property string code
    default property alias content: column.data

    objectName: "settingsSection." + code
    spacing: 9

    SettingsSectionHeader {
        number: section.number
        title: section.title
        code: section.code
        Layout.fillWidth: true
    }

    SkinCard {
        id: card
        cornerRadius: 10
        frostedTone: "cool"
        Layout.fillWidth: true
        // The content's ids make it immediate, not deferred; nothing needs the deferral.
        // qmllint disable deferred-property-id
        contentItem: Item {
            // qmllint enable deferred-property-id
            implicitHeight: column.implicitHeight + 28
            ColumnLayout {
                id: column
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 12
            }
        }

        Text {
            visible: Skin.style.console
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 7
            z: 2
            text: section.number
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.fine
            font.bold: true
            color: SkinKit.fade(Skin.palette.accent, 0.4)
        }
        HUDCorners {
            visible: Skin.style.console
            anchors.fill: parent
            z: 2
            inset: 3
            lineWidth: 0.8
            color: SkinKit.fade(Skin.palette.accent, 0.32)
        }
    }
}
