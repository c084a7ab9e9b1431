import QtQuick
import QtQuick.Layouts
import Corvane

// The drop-down panel's content: 300 wide, as tall as its content up to `maxHeight`, taller
// content scrolling without scroll bars. Under the cards style the cyberpunk and eva skins
// show their own panels; every other case shows the standard panel.
Item {
    id: panel

    required property AppShell shell
    // The screen's available height; negative without a screen.
    property real screenHeight: -1

    readonly property alias model: panelModel
    readonly property real maxHeight: panelModel.maxPanelHeight(screenHeight)
    readonly property real contentHeight: body.implicitHeight

    objectName: "menuBarPanel"
    implicitWidth: 300
    implicitHeight: Math.min(contentHeight, maxHeight)
    width: implicitWidth
    height: implicitHeight

    MenuBarPanelModel {
        id: panelModel
        monitor: panel.shell.monitor
        settings: panel.shell.settings
        scanModel: panel.shell.scanController
        skinStyle: Skin.style
    }

    Component.onCompleted: panelModel.start()

    Flickable {
        id: flick
        objectName: "menuBarPanel.scroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: body.implicitHeight
        interactive: panel.contentHeight > panel.maxHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Item {
            id: body
            width: flick.width
            implicitHeight: skinned.item ? skinned.item.implicitHeight : standard.implicitHeight

            Loader {
                id: skinned
                objectName: "menuBarPanel.skinned"
                width: parent.width
                active: panelModel.variant !== "standard"
                sourceComponent: panelModel.variant === "eva" ? evaPanel : cyberpunkPanel
            }

            MenuBarStandardPanel {
                id: standard
                width: parent.width
                visible: !skinned.item
                shell: panel.shell
                model: panelModel
            }
        }
    }

    Component {
        id: cyberpunkPanel
        CyberpunkPanel {
            shell: panel.shell
            monitor: panel.shell.monitor
            settings: panel.shell.settings
            scanModel: panel.shell.scanController
        }
    }
    Component {
        id: evaPanel
        EVAPanel {
            shell: panel.shell
            monitor: panel.shell.monitor
            settings: panel.shell.settings
            scanModel: panel.shell.scanController
        }
    }
}
