import QtQuick
import QtQuick.Layouts
import Corvane

// Stand-in for the monitor's modules view until the monitor page lands: the same inputs,
// one small card per chosen extra module with its name. Delete this folder when the real
// views arrive.
ColumnLayout {
    id: view

    property MonitorModel model: null
    property AppSettings settings: null
    property var modules: []
    property bool compact: false

    objectName: "monitorModulesView"
    spacing: 8
    visible: modules.length > 0

    Repeater {
        model: view.modules

        delegate: Item {
            required property string modelData
            Layout.fillWidth: true
            implicitHeight: 34

            PanelCardBackground {
                anchors.fill: parent
                cornerRadius: 8
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                x: 10
                text: parent.modelData
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.caption
                color: Skin.palette.secondaryLabel
            }
        }
    }
}
