import QtQuick
import QtQuick.Layouts
import Corvane

// The power card of a skinned panel: label, the draw and what the reading measures.
Item {
    id: card

    required property SkinnedPanelLook look
    property string value
    // What the reading measures (battery, processor package) or a dash.
    property string sourceTag

    readonly property int rowAlignment: look.baselineRows ? Qt.AlignBaseline : 0

    implicitHeight: powerRow.implicitHeight + 2 * card.look.powerPadding.y
    SkinnedPanelFrame {
        anchors.fill: parent
        look: card.look
        strength: card.look.powerStroke
        cut: card.look.cardCut
    }
    RowLayout {
        id: powerRow
        anchors.fill: parent
        anchors.leftMargin: card.look.powerPadding.x
        anchors.rightMargin: card.look.powerPadding.x
        anchors.topMargin: card.look.powerPadding.y
        anchors.bottomMargin: card.look.powerPadding.y
        spacing: card.look.powerSpacing
        SkinnedPanelText {
            Layout.alignment: card.rowAlignment
            text: card.look.powerLabel
            font.pixelSize: Skin.style.size.tag
            font.bold: true
            color: card.look.label
        }
        Item { Layout.fillWidth: true; visible: card.look.valuesTrailing }
        SkinGlowText {
            objectName: card.look.name + ".powerValue"
            Layout.alignment: card.rowAlignment
            text: card.value
            pixelSize: card.look.powerValueSize
            color: card.look.powerTint
            glowOpacity: card.look.powerGlowOpacity
        }
        SkinnedPanelText {
            Layout.alignment: card.rowAlignment
            visible: card.look.powerUnit.length > 0
            text: card.look.powerUnit
            font.pixelSize: Skin.style.size.tag
            font.bold: true
            color: card.look.dim
        }
        Item { Layout.fillWidth: true; visible: !card.look.valuesTrailing }
        SkinnedPanelText {
            Layout.alignment: card.rowAlignment
            text: card.sourceTag
            font.pixelSize: Skin.style.size.fine
            color: card.look.dim
        }
    }
}
