import QtQuick
import QtQuick.Layouts
import Corvane

// The standard panel: header, low-storage note, metrics, VPN row, module list, quick scan
// and footer, 14 from every edge and 12 apart, on the skin's panel backdrop. The footer's and
// the metrics' window actions go upward as requests.
Item {
    id: standard

    required property MonitorModel monitor
    required property AppSettings settings
    required property MenuBarPanelModel model

    signal openMainWindowRequested()
    signal openSettingsRequested()
    signal quitRequested()

    readonly property string fontFamily: Skin.style.fonts.page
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
        visible: Skin.style.panelDesign === SkinStyle.PlainPanel && !Skin.dark
    }
    Loader {
        anchors.fill: parent
        active: Skin.style.panelDesign !== SkinStyle.PlainPanel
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
            // Unbound for the Loader, as the parts below.
            // qmllint disable unqualified
            sourceComponent: VPNStatusRow {
                monitor: standard.monitor
            }
            // qmllint enable unqualified
            Layout.fillWidth: true
        }

        PanelModuleList {
            objectName: "menuBarPanel.modules"
            monitor: standard.monitor
            settings: standard.settings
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
            sourceComponent: Skin.style.panelDesign === SkinStyle.PlainPanel ? classicScan : skinnedScan
            Layout.fillWidth: true
        }

        MenuBarPanelFooter {
            Layout.fillWidth: true
            onOpenMainWindowRequested: standard.openMainWindowRequested()
            onOpenSettingsRequested: standard.openSettingsRequested()
            onQuitRequested: standard.quitRequested()
        }
    }

    // Qt 6.4's Loader refuses bound components ("Cannot instantiate bound component outside its
    // creation context"), so these stay unbound and the lint cannot follow the id they read.
    // qmllint disable unqualified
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
            monitor: standard.monitor
            settings: standard.settings
            onOpenMainWindowRequested: standard.openMainWindowRequested()
        }
    }
    Component {
        id: ringMetrics
        PanelRingMetrics {
            monitor: standard.monitor
            settings: standard.settings
            onOpenMainWindowRequested: standard.openMainWindowRequested()
        }
    }
    Component {
        id: listMetrics
        PanelListMetrics {
            monitor: standard.monitor
            settings: standard.settings
            onOpenMainWindowRequested: standard.openMainWindowRequested()
        }
    }
    Component {
        id: compactMetrics
        PanelCompactMetrics {
            monitor: standard.monitor
            settings: standard.settings
            onOpenMainWindowRequested: standard.openMainWindowRequested()
        }
    }
    // qmllint enable unqualified
}
