import QtQuick
import QtQuick.Layouts
import Corvane
import CorvaneTestKit

// A skin's own panel (`design`: a SkinStyle panel design with a panel of its own) over fixture
// readings: every module with a
// connected VPN (left), and a low disk with no CPU, temperature or power reading and a
// disconnected VPN with kept totals (right).
Item {
    id: sample

    property int design: SkinStyle.NeonPanel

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

            delegate: SkinnedPanel {
                required property var modelData
                Layout.preferredWidth: 340
                Layout.alignment: Qt.AlignTop
                look: SkinnedPanelLooks.look(sample.design)
                monitor: modelData
                settings: preview.shell.settings
                scanModel: preview.shell.scanController
            }
        }
    }
}
