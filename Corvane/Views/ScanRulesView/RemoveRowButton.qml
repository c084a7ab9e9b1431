import QtQuick
import QtQuick.Templates as T
import Corvane

// The "xmark.circle.fill" remove button of an editor row, without button chrome.
T.AbstractButton {
    id: button

    focusPolicy: Qt.StrongFocus
    implicitWidth: 16
    implicitHeight: 16
    Accessible.name: Texts.t("移除")
    Keys.onSpacePressed: clicked()

    contentItem: SkinSymbol {
        name: "xmark.circle.fill"
        size: Skin.style.text.body.size
        color: button.pressed ? SkinKit.fade(Skin.palette.secondaryLabel, 0.6) : Skin.palette.secondaryLabel
    }
    SkinFocusRing {
        control: button
    }
}
