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
        cards: cardsMetrics,
        ring: ringMetrics,
        list: listMetrics,
        compact: compactMetrics
    })

    objectName: "menuBarPanel.standard"
    implicitHeight: column.implicitHeight + 28

    // Classic: the themed page in the light appearance, the window's own colour in the dark.
    ThemedPageBackground {
        anchors.fill: parent
        visible: Skin.style.isClassic && !Skin.dark
    }
    Loader {
        anchors.fill: parent
        active: !Skin.style.isClassic
        sourceComponent: PanelSkinBackdrop {}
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

        Loader {
            objectName: "menuBarPanel.metrics"
            active: standard.model.showsMetrics
            visible: active
            sourceComponent: standard.metricParts[standard.model.panelStyle] ?? null
            Layout.fillWidth: true
        }

        Loader {
            objectName: "menuBarPanel.vpn"
            active: standard.model.showsVPNRow
            visible: active
            sourceComponent: VPNStatusRow {
                monitor: standard.shell.monitor
            }
            Layout.fillWidth: true
        }

        PanelModuleList {
            objectName: "menuBarPanel.modules"
            monitor: standard.shell.monitor
            settings: standard.shell.settings
            modules: standard.model.extraModules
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
    Component {
        id: cardsMetrics
        PanelCardsMetrics {
            shell: standard.shell
            monitor: standard.shell.monitor
            settings: standard.shell.settings
        }
    }
    Component {
        id: ringMetrics
        PanelRingMetrics {
            shell: standard.shell
            monitor: standard.shell.monitor
            settings: standard.shell.settings
        }
    }
    Component {
        id: listMetrics
        PanelListMetrics {
            shell: standard.shell
            monitor: standard.shell.monitor
            settings: standard.shell.settings
        }
    }
    Component {
        id: compactMetrics
        PanelCompactMetrics {
            shell: standard.shell
            monitor: standard.shell.monitor
            settings: standard.shell.settings
        }
    }
}
