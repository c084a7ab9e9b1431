import QtQuick
import QtQuick.Layouts
import Corvane

// One section of the detail pane: a heading with its symbol over the section's content,
// with a divider along its top edge.
ColumnLayout {
    id: section

    property string heading
    property string symbol
    required property AIToolsDress dress
    default property alias content: body.data

    spacing: 0

    // Laid over the top edge: the section keeps a point less of its top padding for it.
    SkinDivider {
        Layout.fillWidth: true
    }
    ColumnLayout {
        id: body
        spacing: 7
        Layout.fillWidth: true
        Layout.margins: 14
        Layout.topMargin: 13

        RowLayout {
            spacing: 5
            SkinSymbol {
                implicitWidth: size
                implicitHeight: size
                size: Skin.style.size.small
                name: section.symbol
                color: Skin.palette.label
            }
            Text {
                text: section.heading
                textFormat: Text.PlainText
                font.family: section.dress.pageFamily
                font.pixelSize: Skin.style.size.small
                font.weight: Font.DemiBold
                color: Skin.palette.label
            }
        }
    }
}
