import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// One backup in the legend under the bar: its colour, its device and its share.
AbstractButton {
    id: item

    required property int colorIndex
    required property string backupID
    required property string deviceName
    required property string shareText
    required property bool selected
    property IPhoneBackupPagePresenter presenter
    property IPhoneBackupDress dress
    property color accent
    readonly property color tint: dress ? dress.deviceColor(colorIndex, accent) : accent
    readonly property string family: dress ? dress.pageFamily : Fonts.sans

    objectName: "iphoneBackupView.legendItem"
    implicitWidth: Math.max(165, Math.min(280, row.implicitWidth + 16))
    // The legend's grid gives the column's width.
    implicitHeight: row.implicitHeight + 8
    focusPolicy: Qt.NoFocus
    Accessible.name: deviceName + " " + shareText
    onClicked: presenter.locate(backupID)

    background: SkinSurface {
        shape: SkinSurface.ContinuousRect
        radius: 6
        fills: [item.selected ? SkinKit.fade(item.accent, 0.1) : "transparent"]
    }

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    contentItem: Item { // qmllint disable deferred-property-id
        RowLayout {
            id: row
            x: 8
            y: 4
            width: item.width - 16
            spacing: 6
            Rectangle {
                implicitWidth: 8
                implicitHeight: 8
                radius: 4
                color: item.tint
            }
            Text {
                Layout.fillWidth: true
                text: item.deviceName
                textFormat: Text.PlainText
                font.family: item.family
                font.pixelSize: Skin.style.size.running
                font.weight: item.selected ? Font.DemiBold : Font.Normal
                color: item.selected ? Skin.palette.label : Skin.palette.secondaryLabel
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                Layout.leftMargin: 4
                text: item.shareText
                textFormat: Text.PlainText
                font.family: item.family
                font.pixelSize: Skin.style.size.secondary
                font.weight: Font.Medium
                color: Skin.palette.secondaryLabel
            }
        }
    }
}
