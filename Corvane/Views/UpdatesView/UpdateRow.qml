import QtQuick
import QtQuick.Layouts
import Corvane

// One application with a newer version: its name, the installed and the announced version,
// and a button to the download page when the feed gave a web address. A Flatpak app has a
// button to the software centre, else its update command with a button that copies it. A
// divider follows.
ColumnLayout {
    id: row

    required property string updateId
    required property string name
    required property string versionLine
    required property bool hasDownload
    required property bool isFlatpak
    required property bool opensSoftwareCentre
    required property string updateCommand
    // Whether this row's command was copied a moment ago.
    property bool copied: false

    signal openDownload(string id)
    signal openSoftwareCentre(string id)
    signal copyCommand(string id)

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
            size: Skin.style.text.body.size
            color: Skin.palette.accent
            Layout.preferredWidth: size
            Layout.preferredHeight: size
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Text {
                text: row.name
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.emphasis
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
                font.pixelSize: Skin.style.size.small
                color: Skin.palette.secondaryLabel
            }
            TextEdit {
                objectName: "updateRow.command"
                visible: row.isFlatpak && !row.opensSoftwareCentre
                text: row.updateCommand
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                color: Skin.palette.label
                selectionColor: SkinKit.fade(Skin.palette.accent, 0.4)
                Layout.fillWidth: true
            }
        }
        SkinButton {
            objectName: "updateRow.copyCommand"
            visible: row.isFlatpak && !row.opensSoftwareCentre && row.updateCommand.length > 0
            symbol: row.copied ? "checkmark" : "doc.on.doc"
            text: row.copied ? Texts.t("已复制") : Texts.t("复制命令")
            onClicked: row.copyCommand(row.updateId)
        }
        SkinButton {
            objectName: "updateRow.softwareCentre"
            visible: row.opensSoftwareCentre
            text: Texts.t("在软件中心打开")
            onClicked: row.openSoftwareCentre(row.updateId)
        }
        SkinButton {
            objectName: "updateRow.download"
            visible: row.hasDownload
            text: Texts.t("打开下载页")
            onClicked: row.openDownload(row.updateId)
        }
    }
    SkinDivider {
        Layout.fillWidth: true
    }
}
