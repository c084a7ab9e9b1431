import QtQuick
import QtQuick.Layouts
import Corvane

// The action menu of one history record: which file it is about, reveal in the file
// manager, and clear its record from the history. It only reports the choice. The entries
// take the keys (`entries`), the first of them when the menu opens.
FocusScope {
    id: menu

    property string name
    property string path
    // Where "在文件管理器中显示" points; empty hides the row.
    property string revealPath
    property bool canClear: true

    signal close()
    signal reveal(string path)
    signal clear()

    readonly property bool classic: Skin.style.controlDesign === SkinStyle.DesktopDesign
    readonly property string rowFont: Skin.style.fonts.page
    readonly property string nameFont: Skin.style.fonts.title
    readonly property alias entries: entries

    objectName: "historyRecordActionsMenu"
    implicitWidth: 280
    implicitHeight: column.implicitHeight + 28
    focus: true

    Keys.onEscapePressed: menu.close()

    Rectangle {
        anchors.fill: parent
        radius: menu.classic ? 8 : 4
        color: Skin.palette.panelBackground
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: Skin.palette.panelBackground }
            GradientStop { position: 0.5; color: Skin.palette.panelBackground }
            GradientStop { position: 1; color: Qt.tint(Skin.palette.panelBackground, SkinKit.fade(Skin.palette.accent, 0.06)) }
        }
        border.width: menu.classic ? 0.5 : 1
        border.color: menu.classic ? SkinKit.fade(Skin.palette.label, 0.15) : Skin.palette.glow
    }
    HUDCorners {
        visible: !menu.classic
        anchors.fill: parent
        inset: 4
        lineWidth: 1
        color: SkinKit.fade(Skin.palette.accent, 0.5)
    }

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: menu.width - 28
        spacing: 8

        RowLayout {
            spacing: 6
            SkinSymbol {
                name: "clock.arrow.circlepath"
                size: 10
                color: Skin.palette.accent
            }
            Text {
                text: Texts.t("删除历史")
                textFormat: Text.PlainText
                font.family: menu.rowFont
                font.pixelSize: Skin.style.size.small
                font.weight: Font.DemiBold
                color: Skin.palette.accent
            }
            Item { Layout.fillWidth: true }
        }

        Text {
            objectName: "historyRecordActionsMenu.name"
            text: menu.name
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font.family: menu.nameFont
            font.pixelSize: Skin.style.size.emphasis
            font.weight: Font.DemiBold
            color: Skin.palette.label
            Layout.fillWidth: true
        }

        Text {
            objectName: "historyRecordActionsMenu.path"
            text: menu.path
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 2
            elide: Text.ElideMiddle
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            color: Skin.palette.secondaryLabel
            Layout.fillWidth: true
        }

        Rectangle {
            implicitHeight: 1
            color: menu.classic ? Skin.palette.separator : Skin.palette.glow
            Layout.fillWidth: true
        }

        SkinMenuList {
            id: entries
            objectName: "historyRecordActionsMenu.entries"
            focus: true
            spacing: 2
            entryStyle: SkinMenuList.Action
            Layout.fillWidth: true
            onCancelled: menu.close()

            SkinMenuEntry {
                objectName: "historyRecordActionsMenu.reveal"
                width: entries.width
                visible: menu.revealPath.length > 0
                symbol: "folder"
                title: Texts.t("在文件管理器中显示")
                onTriggered: {
                    menu.close()
                    menu.reveal(menu.revealPath)
                }
            }
            SkinMenuEntry {
                objectName: "historyRecordActionsMenu.clear"
                width: entries.width
                symbol: "text.badge.minus"
                title: Texts.t("清除记录")
                destructive: true
                enabled: menu.canClear
                tooltip: Texts.t("清除此文件的历史记录")
                onTriggered: menu.clear()
            }
        }
    }
}
