import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// One fact of the detail pane: a label, the value and, for copyable values, a copy button
// that reads "已复制" for a moment after a copy.
RowLayout {
    id: info

    property string label
    property string value
    property string family
    property string copyField
    property bool copied: false

    signal copyRequested

    spacing: 10
    Layout.fillWidth: true

    Text {
        Layout.preferredWidth: 62
        Layout.alignment: Qt.AlignTop
        text: info.label
        textFormat: Text.PlainText
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.size.running
        font.weight: Font.Medium
        color: Skin.palette.secondaryLabel
    }
    // At most two lines, shortened in the middle.
    Text {
        objectName: "iphoneBackupView.infoValue"
        Layout.fillWidth: true
        // The width comes from the row, never from the shortened text.
        Layout.preferredWidth: 0
        text: SkinKit.middleElided(info.value, font, width, 2)
        textFormat: Text.PlainText
        font.family: info.family
        font.pixelSize: Skin.style.size.emphasis
        color: Skin.palette.label
        wrapMode: Text.WrapAnywhere
        maximumLineCount: 2
    }
    AbstractButton {
        id: copyButton
        objectName: "iphoneBackupView.copy." + info.copyField
        visible: info.copyField.length > 0
        // A spacer of at least 6 stands before the button, with the row's spacing on both sides.
        Layout.leftMargin: 16
        Layout.alignment: Qt.AlignTop
        implicitWidth: 18
        implicitHeight: 18
        focusPolicy: Qt.StrongFocus
        Accessible.name: info.copied ? Texts.t("已复制") : Texts.t("复制")
        onClicked: info.copyRequested()
        Keys.onReturnPressed: info.copyRequested()
        contentItem: SkinSymbol {
            size: Skin.style.size.secondary
            name: info.copied ? "checkmark" : "doc.on.doc"
            color: info.copied ? Skin.palette.green : Skin.palette.secondaryLabel
        }
        HoverHandler {
            id: copyHover
        }
        SkinToolTip {
            visible: copyHover.hovered
            text: info.copied ? Texts.t("已复制") : Texts.t("复制")
        }
        SkinFocusRing {
            control: copyButton
        }
    }
}
