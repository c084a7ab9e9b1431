import QtQuick
import QtQuick.Templates as T
import Corvane

// One first-scan choice: a radio mark, a title and what that scan covers.
T.AbstractButton {
    id: control

    required property OnboardingGuide guide
    property string subtitle
    property bool selected: false

    focusPolicy: Qt.StrongFocus
    checkable: false
    implicitHeight: content.implicitHeight + 20
    implicitWidth: content.implicitWidth + 24
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checked: selected

    // The border is centred on the ground's outline.
    background: Item {
        SkinSurface {
            anchors.fill: parent
            anchors.margins: -1
            inset: 1
            shape: SkinSurface.ContinuousRect
            radius: 8
            fills: [control.selected ? control.guide.tint(control.guide.accent, 0.06) : control.guide.rowFill]
            stroke: control.selected ? control.guide.tint(control.guide.accent, 0.3) : "transparent"
            strokeWidth: 1
        }
    }

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: Item {
        // qmllint enable deferred-property-id
        implicitHeight: content.implicitHeight
        Row {
            id: content
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 9
            SkinSymbol {
                objectName: "scanChoice.mark"
                anchors.verticalCenter: parent.verticalCenter
                name: control.selected ? "largecircle.fill.circle" : "circle"
                size: 12
                color: control.selected ? control.guide.accent : control.guide.secondaryText
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    text: control.text
                    textFormat: Text.PlainText
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.running
                    font.weight: Font.DemiBold
                    color: control.guide.primaryText
                }
                Text {
                    text: control.subtitle
                    textFormat: Text.PlainText
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.small
                    color: control.guide.secondaryText
                }
            }
        }
    }

    // Takes the focus from the arrow keys and is chosen, as radio buttons are.
    function choose() {
        forceActiveFocus(Qt.TabFocusReason)
        clicked()
    }

    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    SkinFocusRing {
        control: control
    }
}
