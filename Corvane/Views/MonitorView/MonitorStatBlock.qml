import QtQuick
import QtQuick.Layouts
import Corvane

// A figure over its label: the card statistics (28 bold), rates and totals (20 semibold).
ColumnLayout {
    id: block

    property string value
    property string label
    property real valueSize: Skin.style.display.figureLarge
    property bool large: valueSize >= Skin.style.display.figureLarge
    // Totals shrink to fit their column instead of eliding.
    property bool fits: false

    spacing: 2

    Text {
        objectName: "monitorStatBlock.value"
        text: block.value
        textFormat: Text.PlainText
        font.family: Fonts.rounded
        font.pixelSize: block.valueSize
        font.weight: block.large ? Font.Bold : Font.DemiBold
        color: Skin.palette.label
        maximumLineCount: 1
        fontSizeMode: block.fits ? Text.HorizontalFit : Text.FixedSize
        minimumPixelSize: Math.round(block.valueSize * 0.7)
        Layout.fillWidth: block.fits
    }
    Text {
        text: block.label
        textFormat: Text.PlainText
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.text.caption.size
        font.weight: Skin.style.text.caption.weight
        color: Skin.palette.secondaryLabel
    }
}
