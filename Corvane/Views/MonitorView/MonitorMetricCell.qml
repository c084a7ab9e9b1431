import QtQuick
import QtQuick.Layouts
import Corvane

// One cell of the monitor page's card grid: the metric card, filling the row's height, and
// the panel switch of its module below it. The card's body goes in as children.
ColumnLayout {
    id: cell

    required property string module
    required property AppSettings settings
    property alias title: card.title
    property alias symbol: card.symbol
    property alias tint: card.tint
    property alias status: card.status
    default property alias body: card.body

    objectName: "monitorView.card." + module
    spacing: 8
    Layout.fillWidth: true
    Layout.fillHeight: true
    Layout.preferredWidth: 1
    Layout.minimumWidth: 10

    MetricCard {
        id: card
        Layout.fillWidth: true
        Layout.fillHeight: true
    }

    MonitorCardSwitch {
        module: cell.module
        settings: cell.settings
    }
}
