import QtQuick
import Corvane

// What the preview shows when it cannot draw a file: its symbol, name and facts.
Item {
    id: facts

    required property QuickLookFile file
    // Why the file is not shown (a preview that cannot play it), in words; shown first.
    property string reason

    objectName: "quickLookFacts"

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        spacing: 10

        SkinSymbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: facts.reason.length > 0 ? "exclamationmark.triangle" : facts.file.symbol
            size: 56
            color: Skin.palette.secondaryLabel
        }
        Text {
            objectName: "quickLookFacts.reason"
            width: parent.width
            visible: facts.reason.length > 0
            horizontalAlignment: Text.AlignHCenter
            text: facts.reason
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.running
            font.weight: Font.DemiBold
            color: Skin.palette.orange
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: facts.file.name
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.section
            font.weight: Font.DemiBold
            color: Skin.palette.label
        }
        Text {
            objectName: "quickLookFacts.facts"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: facts.file.factsText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.running
            color: Skin.palette.secondaryLabel
        }
        Text {
            width: parent.width
            visible: facts.file.mimeName.length > 0
            horizontalAlignment: Text.AlignHCenter
            text: facts.file.mimeName
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            color: Skin.palette.tertiaryLabel
        }
    }
}
