import QtQuick
import QtQuick.Layouts
import Corvane

// One application with a newer version: its name, the installed and the announced version,
// and a button to the download page when the feed gave a web address. A divider follows.
ColumnLayout {
    id: row

    required property string updateId
    required property string name
    required property string versionLine
    required property bool hasDownload

    signal openDownload(string id)

    objectName: "updateRow." + name
    spacing: 0

    RowLayout {
        spacing: 10
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.topMargin: 9
        Layout.bottomMargin: 9

        SkinSymbol {
            name: "arrow.down.circle"
            size: 16
            color: Skin.palette.accent
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Text {
                text: row.name
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.callout
                font.weight: Font.Medium
                color: Skin.palette.label
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                objectName: "updateRow.versions"
                text: row.versionLine
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.caption
                color: Skin.palette.secondaryLabel
            }
        }
        SkinButton {
            objectName: "updateRow.download"
            visible: row.hasDownload
            text: Texts.t("打开下载页")
            onClicked: row.openDownload(row.updateId)
        }
    }
    Rectangle {
        color: Skin.palette.glow
        implicitHeight: 1
        Layout.fillWidth: true
    }
}
