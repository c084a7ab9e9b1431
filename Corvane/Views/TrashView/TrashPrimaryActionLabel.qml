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
    Text {
        objectName: "trashPrimaryActionLabel.title"
        anchors.verticalCenter: parent.verticalCenter
        height: 20
        verticalAlignment: Text.AlignVCenter
        text: label.title
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.size.running
        font.weight: Font.DemiBold
        color: label.enabled ? "white" : Skin.palette.secondaryLabel
        Accessible.ignored: true
    }
}
