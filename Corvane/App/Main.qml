import QtQuick
import QtQuick.Window

Window {
    id: window

    required property QtObject settings
    required property int ruleCount
    required property string ruleLoadError

    objectName: "main"
    width: 1080
    height: 700
    minimumWidth: 1000
    minimumHeight: 660
    visible: true
    title: "Corvane"

    StartupSummary {
        anchors.fill: parent
        settings: window.settings
        ruleCount: window.ruleCount
        ruleLoadError: window.ruleLoadError
    }
}
