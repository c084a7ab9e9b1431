import QtQuick
import QtQuick.Layouts
import Corvane

// A section card of the scan rules page: the header (number tag, titled symbol, optional
// add button) over the section's items; console skins add corner brackets.
SkinCard {
    id: section

    property string number
    property string title
    property string symbol
    // Empty: no add button.
    property string addTitle
    property real itemSpacing: 9
    default property alias content: column.data

    signal addClicked()

    cornerRadius: 12
    frostedTone: "cool"

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: Item {
        // qmllint enable deferred-property-id
        implicitHeight: column.implicitHeight + 28
        ColumnLayout {
            id: column
            x: 14
            y: 14
            width: parent.width - 28
            spacing: section.itemSpacing

            RowLayout {
                spacing: 7
                Layout.fillWidth: true
                Text {
                    visible: Skin.style.console
                    text: section.number
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.small
                    font.bold: true
                    color: SkinKit.fade(Skin.palette.accent, 0.7)
                }
                SkinSymbol {
                    name: section.symbol
                    size: 15
                    color: Skin.palette.label
                }
                Text {
                    text: Texts.t(section.title)
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.cardTitle
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                }
                Item { Layout.fillWidth: true }
                SkinButton {
                    objectName: section.objectName + ".add"
                    visible: section.addTitle.length > 0
                    text: Texts.t(section.addTitle)
                    onClicked: section.addClicked()
                }
            }
        }
    }

    HUDCorners {
        visible: Skin.style.console
        anchors.fill: parent
        z: 2
        inset: 4
        lineWidth: 0.9
        color: SkinKit.fade(Skin.palette.accent, 0.42)
    }
}
