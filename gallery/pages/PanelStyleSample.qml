import QtQuick
import QtQuick.Layouts
import Corvane
import CorvaneTestKit

// The standard panel's metric section in one style over fixture readings, side by side:
// every module with a VPN and the trends module (left), and a low disk without CPU,
// temperature or power readings (right), each on the skin's panel backdrop.
Item {
    id: sample

    property string style: "cards"

    implicitHeight: row.implicitHeight + 40

    ShellPreview { id: preview }

    PanelMonitorSample {
        id: readings
        Component.onCompleted: fill()
    }

    PanelMonitorSample {
        id: missing
        hasCPU: false
        temperature: -1
        power: -1
        vpnConnected: false
        vpnReceived: 0
        vpnSent: 0
        storageAvailable: 8000000000
        diskAlertGB: 20
        Component.onCompleted: fill()
    }

    Component.onCompleted: preview.shell.settings.menuBarMonitorModules =
        ["storage", "memory", "cpu", "network", "power", "vpn", "trends"]

    Rectangle {
        anchors.fill: parent
        color: Skin.palette.windowBackground
    }

    RowLayout {
        id: row
        x: 20
        y: 20
        width: sample.width - 40
        spacing: 20

        Repeater {
            model: [readings.monitor, missing.monitor]

            delegate: Item {
                id: panel
                required property var modelData
                Layout.preferredWidth: 340
                Layout.alignment: Qt.AlignTop
                implicitHeight: column.implicitHeight + 28

                PanelSkinBackdrop {
                    anchors.fill: parent
                    visible: !Skin.style.isClassic
                    skin: Skin.skin
                }

                ColumnLayout {
                    id: column
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 12

                    // The metric part the standard panel shows for this style.
                    Loader {
                        Layout.fillWidth: true
                        sourceComponent: ({ cards: cardsPart, ring: ringPart, list: listPart,
                                            compact: compactPart })[sample.style]
                    }
                    VPNStatusRow {
                        Layout.fillWidth: true
                        monitor: panel.modelData
                    }
                    PanelModuleList {
                        Layout.fillWidth: true
                        monitor: panel.modelData
                        settings: preview.shell.settings
                    }
                }

                Component {
                    id: cardsPart
                    PanelCardsMetrics {
                        monitor: panel.modelData
                        settings: preview.shell.settings
                        scanModel: preview.shell.scanController
                    }
                }
                Component {
                    id: ringPart
                    PanelRingMetrics {
                        monitor: panel.modelData
                        settings: preview.shell.settings
                        scanModel: preview.shell.scanController
                    }
                }
                Component {
                    id: listPart
                    PanelListMetrics {
                        monitor: panel.modelData
                        settings: preview.shell.settings
                        scanModel: preview.shell.scanController
                    }
                }
                Component {
                    id: compactPart
                    PanelCompactMetrics {
                        monitor: panel.modelData
                        settings: preview.shell.settings
                        scanModel: preview.shell.scanController
                    }
                }
            }
        }
    }
}
