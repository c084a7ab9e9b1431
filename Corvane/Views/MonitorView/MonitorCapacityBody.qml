import QtQuick
import QtQuick.Layouts
import Corvane

// The body of the storage and memory cards: what is free, the total and how full.
ColumnLayout {
    id: body

    property string available
    property string total
    property real fraction
    // The bar's colour under classic; the other skins draw their accent segments.
    property color barTint

    spacing: 4
    Layout.fillWidth: true

    Text {
        objectName: "monitorCapacity.available"
        text: body.available
        textFormat: Text.PlainText
        font.family: Fonts.rounded
        font.pixelSize: Skin.style.display.figureLarge
        font.bold: true
        color: Skin.palette.label
    }
    MonitorCaption {
        objectName: "monitorCapacity.total"
        text: body.total
    }
    SkinProgressBar {
        objectName: "monitorCapacity.bar"
        value: body.fraction
        tint: Skin.style.controlDesign === SkinStyle.DesktopDesign ? body.barTint : undefined
        Layout.fillWidth: true
    }
}
