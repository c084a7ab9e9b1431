import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The footer: open the main window, open the settings, and quit.
RowLayout {
    id: footer

    required property AppShell shell
    required property MenuBarPanelModel model

    objectName: "menuBarPanel.footer"
    spacing: 8

    component IconButton: AbstractButton {
        id: button
        property string symbol
        property string help
        property bool chamfer: false
        property real cut: 0

        hoverEnabled: true
        implicitWidth: 28
        implicitHeight: 26
        background: SkinSurface {
            visible: !Skin.style.isClassic
            shape: button.chamfer ? SkinSurface.Chamfer : SkinSurface.Rectangle
            cut: button.cut
            fills: [SkinKit.fade(Skin.palette.accent, button.hovered ? 0.22 : 0.1)]
            stroke: SkinKit.fade(Skin.palette.accent, 0.45)
            strokeWidth: 1
            strokeInside: true
        }
        contentItem: Item {
            Rectangle {
                anchors.fill: parent
                visible: Skin.style.isClassic && button.hovered
                radius: 6
                color: SkinKit.fade(Skin.palette.label, 0.08)
            }
            SkinSymbol {
                anchors.centerIn: parent
                name: button.symbol
                size: 14
                color: Skin.style.isClassic ? Skin.palette.secondaryLabel : Skin.palette.accent
            }
        }
        HoverHandler {
            id: hover
        }
        SkinToolTip {
            visible: hover.hovered
            text: button.help
        }
    }

    IconButton {
        objectName: "menuBarPanel.openMain"
        symbol: "macwindow"
        chamfer: footer.model.iconChamfer
        cut: footer.model.iconCut
        help: Texts.t("打开主窗口")
        onClicked: footer.shell.openMainWindowFromPanel()
    }
    IconButton {
        objectName: "menuBarPanel.openSettings"
        symbol: "gearshape"
        chamfer: footer.model.iconChamfer
        cut: footer.model.iconCut
        help: Texts.t("设置")
        onClicked: footer.shell.openSettingsFromPanel()
    }
    Item {
        Layout.fillWidth: true
    }
    IconButton {
        objectName: "menuBarPanel.quit"
        symbol: "power"
        chamfer: footer.model.iconChamfer
        cut: footer.model.iconCut
        help: Texts.t("退出 Corvane")
        onClicked: footer.shell.quit()
    }
}
