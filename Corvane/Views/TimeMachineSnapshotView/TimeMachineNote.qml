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

    spacing: 8

    SkinSymbol {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 2
        implicitWidth: size
        implicitHeight: size
        size: note.headline ? Skin.style.size.cardTitle : Skin.style.size.emphasis
        name: note.symbol
        color: note.tint
    }
    Text {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: note.text
        font.family: SpotlightSkin.dress(Skin.style).pageFamily
        font.pixelSize: note.headline ? Skin.style.size.cardTitle : Skin.style.size.emphasis
        font.weight: note.headline ? Font.DemiBold : Font.Normal
        color: note.tint
    }
}
