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

    // The panel colour, and over it a diagonal wash from the panel colour to a trace of the
    // accent; under every skin but classic an outline in the glow, drawn inside the edge.
    SkinSurface {
        anchors.fill: parent
        shape: menu.classic ? SkinSurface.RoundedRect : SkinSurface.ContinuousRect
        radius: menu.classic ? 8 : 4
        fills: [Skin.palette.panelBackground,
                { stops: [0, Skin.palette.panelBackground, 0.5, Skin.palette.panelBackground,
                          1, SkinKit.fade(Skin.palette.accent, 0.06)], direction: SkinSurface.Diagonal }]
        stroke: menu.classic ? SkinKit.fade(Skin.palette.label, 0.15) : Skin.palette.glow
        strokeWidth: menu.classic ? 0.5 : 1
        strokeInside: true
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

        // At most two lines, shortened in the middle.
        Text {
            objectName: "historyRecordActionsMenu.path"
            text: SkinKit.middleElided(menu.path, font, column.width, 2)
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 2
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            color: Skin.palette.secondaryLabel
            Layout.fillWidth: true
        }

        SkinDivider {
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
