import QtQuick
import QtQuick.Layouts
import Corvane
import CorvaneTestKit

// A skinned panel (`kind`: "cyberpunk" or "eva") over fixture readings: every module with a
// connected VPN (left), and a low disk with no CPU, temperature or power reading and a
// disconnected VPN with kept totals (right).
Item {
    id: sample

    property string kind: "cyberpunk"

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
        storageAvailable: 8000000000
        diskAlertGB: 20
        Component.onCompleted: fill()
    }

    Rectangle {
        anchors.fill: parent
        color: "#202024"
    }

    RowLayout {
        id: row
        x: 20
        y: 20
        spacing: 20

        Repeater {
            model: [readings.monitor, missing.monitor]

            delegate: Loader {
                id: slot
                required property var modelData
                Layout.preferredWidth: 340
                Layout.alignment: Qt.AlignTop
                sourceComponent: sample.kind === "eva" ? evaPanel : cyberpunkPanel

                Component {
                    id: cyberpunkPanel
                    CyberpunkPanel {
                        monitor: slot.modelData
                        settings: preview.shell.settings
                        scanModel: preview.shell.scanController
                    }
                }
                Component {
                    id: evaPanel
                    EVAPanel {
                        monitor: slot.modelData
                        settings: preview.shell.settings
                        scanModel: preview.shell.scanController
                    }
                }
            }
        }
    }
}
