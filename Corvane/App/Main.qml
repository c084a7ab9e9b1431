import QtQuick
import QtQuick.Window

Window {
    id: window
    objectName: "main"
    width: 1080
    height: 700
    minimumWidth: 1000
    minimumHeight: 660
    visible: true
    title: "Corvane"
}
