import QtQuick
import QtQuick.Layouts
import Corvane

// The question before every destructive action: a card centred over the presenting view on a
// dimmed backdrop, in the current skin. Place it over the whole presenting view; it shows
// while `isPresented` is true and never hides itself.
//
//   SkinConfirmDialog {
//       anchors.fill: parent
//       isPresented: page.confirming
//       title: "移到废纸篓？"; message: "…"; confirmTitle: "移到废纸篓"; destructive: true
//       onCancel: page.confirming = false
//       onConfirm: { page.confirming = false; model.clean() }
//   }
//
// It opens with the focus on its default button (the confirm button, else cancel); Tab moves
// between the two and never leaves the card. Cancel: a click on the backdrop, the cancel button, Escape, or Return on
// the cancel button. Confirm: the confirm button or Return on it. Each gesture reports once.
Item {
    id: dialog

    property bool isPresented: false
    property string title
    property string message
    property string confirmTitle
    property bool destructive: false
    // False when there is nothing to confirm: only the cancel button shows, and Return cancels.
    property bool showsConfirm: true

    readonly property bool console: !Skin.style.isClassic
    readonly property SkinPalette colors: Skin.palette
    readonly property color signalColor: destructive ? colors.red : colors.accent
    readonly property string bannerText: destructive ? "◢ CORVANE // CONFIRM.DESTRUCTIVE" : "◢ CORVANE // CONFIRM"
    readonly property string cancelText: SkinKit.localized(console ? "[CANCEL] 取消" : "取消")
    readonly property string confirmText: (console ? "[EXECUTE] " : "") + confirmTitle
    readonly property alias card: card

    signal cancel()
    signal confirm()

    objectName: "skinConfirmDialog"
    z: 100
    visible: isPresented || opacity > 0
    enabled: isPresented
    opacity: isPresented ? 1 : 0

    Behavior on opacity {
        NumberAnimation { duration: 150; easing.type: Easing.InOutQuad }
    }

    // Focus moves into the card while the dialog shows and goes back where it was after.
    property Item returnFocusTo: null
    onIsPresentedChanged: {
        if (isPresented) {
            const current = Window.activeFocusItem
            returnFocusTo = current && !isInside(current) ? current : null
            focusDefault()
            return
        }
        // Disabling the dialog may already have dropped the focus; hand it back unless the
        // page moved it elsewhere meanwhile.
        const current = Window.activeFocusItem
        const lost = current === null || current === Window.contentItem || isInside(current)
        if (returnFocusTo && lost)
            returnFocusTo.forceActiveFocus(Qt.PopupFocusReason)
        else if (card.activeFocus)
            card.focus = false
        returnFocusTo = null
    }

    function isInside(item) {
        for (let p = item; p; p = p.parent)
            if (p === dialog)
                return true
        return false
    }
    Component.onCompleted: {
        if (isPresented)
            focusDefault()
    }
    onShowsConfirmChanged: if (isPresented) focusDefault()

    function focusDefault() {
        (showsConfirm ? confirmButton : cancelButton).forceActiveFocus(Qt.PopupFocusReason)
    }

    // One shortcut per key, live only while presented: a key press reports exactly once,
    // wherever the focus is in the window.
    Shortcut {
        enabled: dialog.isPresented && dialog.visible
        sequences: ["Escape"]
        onActivated: dialog.cancel()
    }
    Shortcut {
        enabled: dialog.isPresented && dialog.visible
        sequences: ["Return", "Enter"]
        onActivated: dialog.showsConfirm && !cancelButton.activeFocus ? dialog.confirm() : dialog.cancel()
    }

    // The dimmed backdrop takes every click, hover and wheel turn meant for the view behind.
    Rectangle {
        objectName: "confirmBackdrop"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.45)

        MouseArea {
            objectName: "confirmBackdropArea"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onClicked: dialog.cancel()
            onWheel: wheel => wheel.accepted = true
        }
    }

    // Drop shadow of the card.
    SkinSurface {
        x: card.x - 40
        y: card.y - 40
        width: card.width + 80
        height: card.height + 80
        inset: 40
        shape: SkinSurface.RoundedRect
        radius: 12
        shadows: [{ color: Qt.rgba(0, 0, 0, 0.35), radius: 24, x: 0, y: 8 }]
    }

    FocusScope {
        id: card

        objectName: "confirmCard"
        anchors.centerIn: parent
        width: 440
        height: content.implicitHeight + 36

        // Clicks on the card stay on the card.
        MouseArea {
            objectName: "confirmCardArea"
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        // Background: the classic panel colour, or the skin's page background without hazard.
        Rectangle {
            anchors.fill: parent
            visible: !dialog.console
            radius: 12
            color: dialog.colors.panelBackground
        }
        ThemedPageBackground {
            anchors.fill: parent
            visible: dialog.console
            showsHazard: false
            cornerRadius: 12
        }
        // Border inside the edge, in the skin's glow (clear under classic).
        SkinSurface {
            anchors.fill: parent
            shape: SkinSurface.RoundedRect
            radius: 12
            stroke: dialog.colors.glow
            strokeWidth: 1
            strokeInside: true
        }
        HUDCorners {
            objectName: "confirmBrackets"
            anchors.fill: parent
            visible: dialog.console
            inset: 5
            clipRadius: 12
            lineWidth: 1.2
            color: SkinKit.fade(dialog.colors.accent, 0.65)
        }

        ColumnLayout {
            id: content
            x: 18
            y: 18
            width: card.width - 36
            spacing: 12

            Text {
                objectName: "confirmBanner"
                visible: dialog.console
                text: SkinKit.localized(dialog.bannerText)
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.tag
                font.bold: true
                font.letterSpacing: 0.8
                color: dialog.signalColor
            }

            RowLayout {
                spacing: 8
                Layout.fillWidth: true

                SkinSymbol {
                    objectName: "confirmSymbol"
                    name: dialog.destructive ? "exclamationmark.triangle.fill" : "questionmark.circle"
                    color: dialog.signalColor
                    // The card's own font: the desktop's body text.
                    size: Skin.style.text.body.size
                    Layout.alignment: Qt.AlignVCenter
                }
                Text {
                    objectName: "confirmTitle"
                    text: dialog.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Skin.style.dialogTitleFont
                    font.pixelSize: Skin.style.size.cardTitle
                    font.bold: true
                    color: dialog.colors.label
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                }
            }

            Text {
                objectName: "confirmMessage"
                text: dialog.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Skin.style.bodyFont
                font.pixelSize: Skin.style.size.secondary
                color: dialog.colors.secondaryLabel
                Layout.fillWidth: true
            }

            RowLayout {
                objectName: "confirmTags"
                visible: dialog.console
                spacing: 8
                Layout.fillWidth: true

                component Tag: Text {
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.fine
                    font.bold: true
                    font.letterSpacing: 0.6
                }

                Tag { text: SkinKit.localized("LOCAL.ONLY"); color: dialog.colors.accent }
                Tag { text: "//"; color: SkinKit.fade(dialog.colors.accent, 0.4) }
                Tag {
                    objectName: "confirmTag"
                    text: SkinKit.localized(dialog.destructive ? "IRREVERSIBLE" : "NO.UPLOAD")
                    color: dialog.colors.secondaryLabel
                }
                Item { Layout.fillWidth: true }
            }

            RowLayout {
                spacing: 8
                Layout.fillWidth: true

                Item { Layout.fillWidth: true }
                SkinButton {
                    id: cancelButton
                    objectName: "confirmCancel"
                    text: dialog.cancelText
                    // Alone on the card, Tab keeps it.
                    KeyNavigation.tab: dialog.showsConfirm ? confirmButton : cancelButton
                    KeyNavigation.backtab: dialog.showsConfirm ? confirmButton : cancelButton
                    onClicked: dialog.cancel()
                }
                SkinButton {
                    id: confirmButton
                    objectName: "confirmConfirm"
                    visible: dialog.showsConfirm
                    KeyNavigation.tab: cancelButton
                    KeyNavigation.backtab: cancelButton
                    text: dialog.confirmText
                    primary: !dialog.destructive
                    danger: dialog.destructive
                    onClicked: dialog.confirm()
                }
            }
        }
    }
}
