import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane

// An integer setting with bounds and a step. A step from a stored value outside the bounds
// lands inside them; the value shown is the stored one. The owner writes `valueChanged`'s
// value back to the setting.
RowLayout {
    id: row

    property string title
    property int value
    property int lower
    property int upper
    property int step: 1
    // Display text of a value.
    property var valueText: v => String(v)

    signal stepped(int newValue)

    readonly property bool canStepDown: value > lower
    readonly property bool canStepUp: value < upper
    readonly property color accent: Skin.palette.accent
    // The value's text through the owner's function (a call on the property itself is untyped).
    readonly property string shownValue: {
        const textOf = valueText
        return textOf(value)
    }

    function stepDown() {
        if (canStepDown && enabled)
            stepped(SettingsKit.step(value, lower, upper, step, false))
    }
    function stepUp() {
        if (canStepUp && enabled)
            stepped(SettingsKit.step(value, lower, upper, step, true))
    }

    spacing: 10
    opacity: enabled ? 1.0 : 0.45

    component StepButton: T.AbstractButton {
        id: button
        property string face
        implicitWidth: 26
        implicitHeight: 24
        focusPolicy: Qt.StrongFocus
        Accessible.name: face
        Keys.onReturnPressed: button.clicked()
        Keys.onEnterPressed: button.clicked()
        contentItem: Text {
            text: button.face
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.running
            font.bold: true
            color: button.enabled ? Skin.palette.accent : SkinKit.fade(Skin.palette.secondaryLabel, 0.35)
        }
        background: Rectangle {
            color: Skin.style.controlDesign === SkinStyle.DesktopDesign && button.pressed ? SkinKit.fade(Skin.palette.label, 0.1) : "transparent"
        }

        SkinFocusRing {
            control: button
        }
    }

    // Classic: one label "title：value" beside a compact stepper.
    Text {
        objectName: row.objectName + ".label"
        visible: Skin.style.controlDesign === SkinStyle.DesktopDesign
        text: SettingsKit.stepperLabel(Texts.t(row.title), row.shownValue)
        textFormat: Text.PlainText
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.size.emphasis
        font.weight: Font.Medium
        color: Skin.palette.label
    }
    Text {
        visible: Skin.style.controlDesign === SkinStyle.ConsoleDesign
        text: Texts.t(row.title)
        textFormat: Text.PlainText
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.size.running
        font.weight: Font.Medium
        color: Skin.palette.label
    }
    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 8
    }
    Rectangle {
        implicitWidth: box.implicitWidth
        implicitHeight: box.implicitHeight
        color: Skin.style.controlDesign === SkinStyle.DesktopDesign ? Skin.palette.controlBackground : Skin.palette.panelBackground
        radius: Skin.style.controlDesign === SkinStyle.DesktopDesign ? 5 : 0
        border.width: Skin.style.controlDesign === SkinStyle.DesktopDesign ? 1 : 0
        border.color: SkinKit.fade(Skin.palette.label, 0.15)
        // Console: the outline is drawn over the box, centred on its edge.
        Rectangle {
            visible: Skin.style.controlDesign === SkinStyle.ConsoleDesign
            anchors.fill: parent
            anchors.margins: -0.5
            z: 1
            color: "transparent"
            border.width: 1
            border.color: SkinKit.fade(row.accent, 0.35)
        }
        Row {
            id: box
            StepButton {
                objectName: row.objectName + ".minus"
                face: "\u2212"
                enabled: row.canStepDown && row.enabled
                onClicked: row.stepDown()
            }
            Text {
                objectName: row.objectName + ".value"
                visible: Skin.style.controlDesign === SkinStyle.ConsoleDesign
                width: Math.max(92, implicitWidth)
                height: 24
                topPadding: 4
                bottomPadding: 4
                text: row.shownValue
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                font.weight: Font.DemiBold
                color: row.accent
            }
            Rectangle {
                visible: Skin.style.controlDesign === SkinStyle.DesktopDesign
                width: 1
                height: 24
                color: SkinKit.fade(Skin.palette.label, 0.15)
            }
            StepButton {
                objectName: row.objectName + ".plus"
                face: "+"
                enabled: row.canStepUp && row.enabled
                onClicked: row.stepUp()
            }
        }
    }
}
