import QtQuick
import QtQuick.Layouts
import Corvane

// One card of the cards layout: a header and, unless `showsBar` is off, a usage bar, padded
// 10 on the panel's card background.
Item {
    id: card

    property string icon
    property color tint
    property string title
    property string value
    property string detail
    property real fraction: 0
    property bool showsBar: true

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
            icon: card.icon
            tint: card.tint
            title: card.title
            value: card.value
            detail: card.detail
        }

        PanelBar {
            Layout.fillWidth: true
            visible: card.showsBar
            value: card.fraction
            tint: card.tint
        }
    }
}
