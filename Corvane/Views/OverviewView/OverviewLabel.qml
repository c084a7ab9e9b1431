import QtQuick
import Corvane

// A symbol and a text side by side, like a platform label; the text wraps when the label is
// narrower than its natural width.
Item {
    id: label

    property string text
    property string symbol
    property color color: "black"
    property color symbolColor: color
    property string family: Fonts.sans
    property real pixelSize: Skin.style.size.running
    property int weight: Font.Normal
    property real spacing: Math.round(pixelSize * 0.45)
    property int maximumLineCount: 1000
    property alias textItem: caption

    readonly property real symbolSize: Math.round(pixelSize * 1.15)

    implicitWidth: (symbol.length > 0 ? symbolSize + spacing : 0) + caption.implicitWidth
    implicitHeight: Math.max(symbol.length > 0 ? symbolSize : 0, caption.height)

    SkinSymbol {
        id: icon
        visible: label.symbol.length > 0
        y: Math.max(0, (caption.firstLineHeight - height) / 2)
        name: label.symbol
        size: label.symbolSize
        width: size
        height: size
        color: label.symbolColor
    }

    Text {
        id: caption
        // The symbol lines up with the first line when the text wraps.
        readonly property real firstLineHeight: lineCount > 0 ? contentHeight / lineCount : height
        x: label.symbol.length > 0 ? label.symbolSize + label.spacing : 0
        width: Math.max(0, label.width - x)
        text: label.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: label.maximumLineCount
        elide: Text.ElideRight
        font.family: label.family
        font.pixelSize: label.pixelSize
        font.weight: label.weight
        color: label.color
    }
}
