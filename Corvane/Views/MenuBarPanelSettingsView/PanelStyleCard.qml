import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// One style card of the panel-style page: the style's mock in a faint box (a check badge
// when chosen), its title and description; the whole card is the button.
AbstractButton {
    id: card

    required property string style
    property bool selected: false

    readonly property string family: Skin.style.fonts.monospacedPage ? Fonts.mono : Fonts.sans

    objectName: "panelStyleCard." + style
    implicitHeight: contentItem.implicitHeight + 28
    hoverEnabled: true
    Accessible.role: Accessible.RadioButton
    Accessible.name: PanelKit.styleTitle(style)
    Accessible.checked: selected
    Accessible.checkable: true

    background: SkinSurface {
        shape: SkinSurface.ContinuousRect
        radius: 12
        fills: [card.selected ? SkinKit.fade(Skin.palette.accent, 0.10) : SkinKit.fade(Skin.palette.label, 0.03)]
        stroke: card.selected ? Skin.palette.accent : SkinKit.fade(Skin.palette.label, 0.08)
        strokeWidth: card.selected ? 2 : 1
        strokeInside: true
    }

    contentItem: Item {
        implicitHeight: childrenRect.height
        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 14
            spacing: 10

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 168
                clip: true

                SkinSurface {
                    anchors.fill: parent
                    shape: SkinSurface.ContinuousRect
                    radius: 9
                    fills: [SkinKit.fade(Skin.palette.label, 0.04)]
                }

                PanelStylePagePreview {
                    anchors.centerIn: parent
                    style: card.style
                }

                SkinSymbol {
                    objectName: "panelStyleCard.check"
                    visible: card.selected
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 8
                    name: "checkmark.circle.fill"
                    size: 17
                    color: Skin.palette.accent
                }
            }

            Text {
                text: PanelKit.styleTitle(card.style)
                textFormat: Text.PlainText
                font.family: card.family
                font.pixelSize: Skin.style.size.section
                font.weight: Font.DemiBold
                color: Skin.palette.label
            }

            Text {
                Layout.fillWidth: true
                text: PanelKit.styleSubtitle(card.style)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: card.family
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.secondaryLabel
            }
        }
    }
    SkinFocusRing {
        control: card
    }
}
