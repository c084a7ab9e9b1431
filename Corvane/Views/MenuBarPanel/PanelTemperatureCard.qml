import QtQuick
import QtQuick.Layouts
import Corvane

// The CPU temperature card: header and bar in the temperature's colour, the status word
// coloured too.
Item {
    id: card

    required property MonitorModel monitor

    readonly property var celsius: monitor ? monitor.cpuTemperature : undefined
    readonly property color tint: PanelTints.temperature(celsius, Skin.palette)

    objectName: "panelTemperatureCard"
    implicitWidth: column.implicitWidth + 20
    implicitHeight: column.implicitHeight + 20

    PanelCardBackground {
        anchors.fill: parent
        cornerRadius: 10
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6

        PanelMetricHeader {
            Layout.fillWidth: true
            icon: "thermometer.medium"
            tint: card.tint
            title: Texts.t("CPU 温度")
            value: PanelTexts.temperature(card.celsius)
            detail: PanelKit.temperatureStatus(card.celsius)
            detailColor: card.tint
        }

        PanelBar {
            Layout.fillWidth: true
            value: PanelKit.temperatureFraction(card.celsius)
            tint: card.tint
        }
    }
}
