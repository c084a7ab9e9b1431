import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane

// One skin's card: its miniature, name and description. The shapes and colours depend only
// on the card's skin and whether it is selected.
T.AbstractButton {
    id: card

    required property string skin
    property bool selected: false
    // The row of cards whose single Tab stop the card shares; it holds the focus ring. The
    // card alone is a Tab stop of its own.
    property Item keys: card

    signal chosen()

    readonly property color accent: SkinKit.paletteOf(skin, Skin.dark).accent

    objectName: "skinCard." + skin
    // Reached through the row's arrows; a click chooses without taking the focus.
    focusPolicy: keys !== card ? Qt.NoFocus : Qt.StrongFocus
    padding: 12
    implicitWidth: 10
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    Accessible.role: Accessible.RadioButton
    Accessible.name: SkinKit.skinTitle(skin)
    Accessible.checked: selected
    onClicked: chosen()
    Keys.onSpacePressed: chosen()
    Keys.onReturnPressed: chosen()
    Keys.onEnterPressed: chosen()

    background: SkinSurface {
        shape: SkinSurface.ContinuousRect
        radius: 12
        fills: [card.selected ? SkinKit.fade(card.accent, 0.1) : SkinKit.fade(Skin.palette.label, 0.03)]
        stroke: card.selected ? card.accent : SkinKit.fade(Skin.palette.label, 0.08)
        strokeWidth: card.selected ? 2 : 1
        strokeInside: true
    }

    contentItem: ColumnLayout {
        spacing: 10

        Item {
            Layout.fillWidth: true
            implicitHeight: 118
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: "transparent"
                clip: true
                SkinMiniature {
                    anchors.fill: parent
                    radius: parent.radius
                    skin: card.skin
                }
            }
            SkinSurface {
                anchors.fill: parent
                shape: SkinSurface.ContinuousRect
                radius: 8
                stroke: SkinKit.fade(card.accent, 0.28)
                strokeWidth: 0.8
                strokeInside: true
            }
            SkinSymbol {
                objectName: "skinCard.check"
                visible: card.selected
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 7
                name: "checkmark.circle.fill"
                size: 17
                color: card.accent
            }
        }
        Text {
            text: SkinKit.skinTitle(card.skin)
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.section
            font.weight: Font.DemiBold
            color: Skin.palette.label
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
        Text {
            text: SkinKit.skinSummary(card.skin)
            wrapMode: Text.Wrap
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.running
            color: Skin.palette.secondaryLabel
            Layout.fillWidth: true
        }
    }
    SkinFocusRing {
        control: card.keys
        current: card.activeFocus
    }
}
