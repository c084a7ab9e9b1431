import QtQuick
import QtQuick.Layouts
import Corvane

// The footer: open the main window, open the settings, and quit, each as a request upward.
RowLayout {
    id: footer

    signal openMainWindowRequested()
    signal openSettingsRequested()
    signal quitRequested()

    objectName: "menuBarPanel.footer"
    spacing: 8

    PanelIconButton {
        objectName: "menuBarPanel.openMain"
        systemImage: "macwindow"
        help: Texts.t("打开主窗口")
        onClicked: footer.openMainWindowRequested()
    }
    PanelIconButton {
        objectName: "menuBarPanel.openSettings"
        systemImage: "gearshape"
        help: Texts.t("设置")
        onClicked: footer.openSettingsRequested()
    }
    Item {
        Layout.fillWidth: true
    }
    PanelIconButton {
        objectName: "menuBarPanel.quit"
        systemImage: "power"
        help: Texts.t("退出 Corvane")
        onClicked: footer.quitRequested()
    }
}
