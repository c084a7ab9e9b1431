import QtQuick
import Corvane

// The label of the Trash page's primary buttons: the symbol, then the title in 12-pt
// semibold, white when enabled and secondary when not; one line 20 high, read as one
// element named by the title. The symbol takes the button's colour.
Row {
    id: label

    property string title
    property string symbol
    property color symbolColor: "white"

    spacing: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: title

    SkinSymbol {
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 12
        size: 12
        name: label.symbol
        color: label.symbolColor
        Accessible.ignored: true
    }
    // One line 20 high, as wide as the text (whole pixels), with the drawn glyphs (not the
    // font's ascent and descent) centred in its height.
    Item {
        objectName: "trashPrimaryActionLabel.line"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.ceil(Math.max(titleText.implicitWidth, glyphs.tightBoundingRect.x + glyphs.tightBoundingRect.width))
        height: 20
        Accessible.ignored: true

        TextMetrics {
            id: glyphs
            text: titleText.text
            font: titleText.font
        }
        Text {
            id: titleText
            objectName: "trashPrimaryActionLabel.title"
            // The baseline sits where the glyphs' middle falls on the line's middle.
            y: parent.height / 2 - (glyphs.tightBoundingRect.y + glyphs.tightBoundingRect.height / 2) - baselineOffset
            text: label.title
            textFormat: Text.PlainText
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.running
            font.weight: Font.DemiBold
            color: label.enabled ? "white" : Skin.palette.secondaryLabel
            Accessible.ignored: true
        }
    }
}
