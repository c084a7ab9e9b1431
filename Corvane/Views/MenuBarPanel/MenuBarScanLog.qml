import QtQuick
import QtQuick.Layouts
import Corvane

// The scan log: rule, progress, found bytes and percent of the running scan.
Item {
    id: log

    required property MenuBarPanelModel model

    objectName: "menuBarPanel.scanLog"
    implicitWidth: 260
    implicitHeight: 150

    ColumnLayout {
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8

        Text {
            text: Texts.t("SCAN.LOG")
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            font.bold: true
            font.letterSpacing: 0.8
            color: Skin.palette.accent
        }
        Rectangle {
            implicitHeight: 1
            color: SkinKit.fade(Skin.palette.accent, 0.2)
            Layout.fillWidth: true
        }
        Text {
            visible: !log.model.hasProgress
            text: Texts.t("SCANNING…")
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.tag
            color: Skin.palette.secondaryLabel
        }
        Repeater {
            model: log.model.logRows
            delegate: RowLayout {
                id: row
                required property var modelData
                objectName: "menuBarPanel.scanLog." + modelData.label
                spacing: 6
                Layout.fillWidth: true
                Text {
                    text: row.modelData.label
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.tag
                    color: Skin.palette.secondaryLabel
                }
                Item {
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "value"
                    text: row.modelData.value
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.tag
                    color: Skin.palette.accent
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.maximumWidth: 170
                }
            }
        }
    }
}
