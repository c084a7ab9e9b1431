import QtQuick
import QtQuick.Layouts
import Corvane

// A label with its symbol: the page's notes, the notice and the empty state's headline.
RowLayout {
    id: note

    property string symbol
    property string text
    property bool headline: false
    property color tint: note.headline ? Skin.palette.label : Skin.palette.secondaryLabel
    // The callout font, the headline font for a headline; the symbol takes the same size.
    property real pixelSize: note.headline ? Skin.style.text.headline.size : Skin.style.text.callout.size

    spacing: 8

    SkinSymbol {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 1
        implicitWidth: size
        implicitHeight: size
        size: note.pixelSize
        name: note.symbol
        color: note.tint
    }
    Text {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: note.text
        font.family: SpotlightSkin.dress(Skin.style).pageFamily
        font.pixelSize: note.pixelSize
        font.weight: note.headline ? Skin.style.text.headline.weight : Font.Normal
        color: note.tint
    }
}
