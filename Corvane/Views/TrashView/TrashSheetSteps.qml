import QtQuick
import QtQuick.Layouts
import Corvane

// The three steps of an authorized deletion; steps before `current` are done.
RowLayout {
    id: strip

    property int current: 0

    spacing: 7
    Accessible.role: Accessible.StaticText
    Accessible.name: Texts.t("核对范围") + ", " + Texts.t("系统授权") + ", " + Texts.t("彻底删除")

    component Step: Row {
        id: step
        property int index
        property string title
        // The strip's current step.
        property int current
        readonly property color tint: current >= index ? Skin.palette.accent : Skin.palette.secondaryLabel
        spacing: 5
        Accessible.ignored: true
        Item {
            width: 19
            height: 19
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: SkinKit.fade(step.tint, 0.1)
            }
            SkinSymbol {
                visible: step.index < step.current
                anchors.centerIn: parent
                width: 9
                height: 9
                size: 9
                name: "checkmark"
                color: step.tint
            }
            Text {
                visible: step.index >= step.current
                Accessible.ignored: true
                anchors.centerIn: parent
                text: step.index + 1
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.small
                font.weight: Font.Medium
                color: step.tint
            }
        }
        Text {
            Accessible.ignored: true
            anchors.verticalCenter: parent.verticalCenter
            text: step.title
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.secondary
            color: step.tint
        }
    }
    component Connector: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Skin.palette.glow.a > 0 ? Skin.palette.glow : Skin.palette.separator
    }

    Step { objectName: "trashSheet.step1"; current: strip.current; index: 0; title: Texts.t("核对范围") }
    Connector {}
    Step { objectName: "trashSheet.step2"; current: strip.current; index: 1; title: Texts.t("系统授权") }
    Connector {}
    Step { objectName: "trashSheet.step3"; current: strip.current; index: 2; title: Texts.t("彻底删除") }
}
