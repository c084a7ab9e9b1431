import QtQuick
import QtQuick.Layouts
import Corvane

// The standard panel: header, low-storage note, metrics, VPN row, module list, quick scan
// and footer, 14 from every edge and 12 apart, on the skin's panel backdrop.
Item {
    id: standard

    required property AppShell shell
    required property MenuBarPanelModel model

    readonly property string fontFamily: Fonts.family(model.monospaced ? "monospaced" : "default")
    readonly property var metricParts: ({
        cards: "PanelCardsMetrics",
        ring: "PanelRingMetrics",
        list: "PanelListMetrics",
        compact: "PanelCompactMetrics"
    })

    objectName: "menuBarPanel.standard"
    implicitHeight: column.implicitHeight + 28

    // Classic: the themed page in the light appearance, the window's own colour in the dark.
    ThemedPageBackground {
        anchors.fill: parent
        visible: Skin.style.isClassic && !Skin.dark
    }
    MenuBarPanelPart {
        id: backdrop
        anchors.fill: parent
        name: Skin.style.isClassic ? "" : "PanelSkinBackdrop"
    }
    Rectangle {
        anchors.fill: parent
        visible: !Skin.style.isClassic && !backdrop.item
        color: Skin.palette.panelBackground
    }

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 12

        MenuBarPanelHeader {
            model: standard.model
            fontFamily: standard.fontFamily
            Layout.fillWidth: true
        }

        MenuBarLowStorageNote {
            visible: standard.model.showsLowStorageNote
            text: standard.model.lowStorageText
            fontFamily: standard.fontFamily
            Layout.fillWidth: true
        }

        MenuBarPanelPart {
            objectName: "menuBarPanel.metrics"
            name: standard.model.showsMetrics ? standard.metricParts[standard.model.panelStyle] : ""
            visible: active
            properties: ({
                shell: standard.shell,
                monitor: standard.shell.monitor,
                settings: standard.shell.settings
            })
            Layout.fillWidth: true
        }

        MenuBarPanelPart {
            objectName: "menuBarPanel.vpn"
            name: standard.model.showsVPNRow ? "VPNStatusRow" : ""
            visible: active
            properties: ({ monitor: standard.shell.monitor })
            Layout.fillWidth: true
        }

        MenuBarPanelPart {
            objectName: "menuBarPanel.modules"
            name: "PanelModuleList"
            visible: active
            properties: ({
                monitor: standard.shell.monitor,
                settings: standard.shell.settings,
                modules: standard.model.extraModules
            })
            Layout.fillWidth: true
        }

        Rectangle {
            implicitHeight: 1
            color: Skin.palette.separator
            Layout.fillWidth: true
        }

        Loader {
            objectName: "menuBarPanel.quickScan"
            sourceComponent: Skin.style.isClassic ? classicScan : skinnedScan
            Layout.fillWidth: true
        }

        MenuBarPanelFooter {
            shell: standard.shell
            Layout.fillWidth: true
        }
    }

    Component {
        id: classicScan
        MenuBarClassicQuickScan {
            model: standard.model
        }
    }
    Component {
        id: skinnedScan
        MenuBarSkinnedQuickScan {
            model: standard.model
            fontFamily: standard.fontFamily
        }
    }
}
