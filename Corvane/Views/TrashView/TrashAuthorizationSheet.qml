import QtQuick
import QtQuick.Layouts
import Corvane

// The authorization session of the Trash model, stage by stage: review the entries, the run
// (the system's authorization, the helper's deletion) and its outcome. Everything shown
// comes from the model's session; the sheet keeps only whether its diagnostics are open.
// The administrator password is asked for by the system's own dialog, never here.
ConsoleSheetChrome {
    id: sheet

    property TrashModel model
    property size viewport: Qt.size(820, 640)
    property bool showsDiagnostics: false

    readonly property alias presenter: presenter
    readonly property TrashDress dress: TrashSkin.dress(Skin.style)
    readonly property SkinPalette colors: Skin.palette

    objectName: "trashSheet"
    showsHazard: false
    implicitWidth: presenter.sheetWidth
    implicitHeight: presenter.sheetHeight
    focus: true
    Keys.onEscapePressed: presenter.handleExit()

    function tint(name) {
        switch (name) {
        case "accent": return colors.accent
        case "green": return colors.green
        case "orange": return colors.orange
        }
        return colors.secondaryLabel
    }

    TrashSheetPresenter {
        id: presenter
        model: sheet.model
        viewportWidth: sheet.viewport.width
        viewportHeight: sheet.viewport.height
    }

    contentItem: Item {
        ColumnLayout {
            visible: presenter.hasSession
            anchors.fill: parent
            anchors.margins: 22
            spacing: 16

            // Header
            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: presenter.headline + " " + presenter.explanation
                Item {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 42
                    implicitHeight: 42
                    Accessible.ignored: true
                    SkinSurface {
                        anchors.fill: parent
                        shape: Skin.style.controlShape
                        radius: Skin.style.controlRadius
                        cut: Skin.style.controlCut
                        fills: [SkinKit.fade(sheet.tint(presenter.headerTint), 0.09)]
                    }
                    SkinSymbol {
                        anchors.centerIn: parent
                        width: 21
                        height: 21
                        size: 21
                        name: presenter.headerSymbol
                        color: sheet.tint(presenter.headerTint)
                    }
                }
                ColumnLayout {
                    spacing: 5
                    Layout.fillWidth: true
                    Text {
                        objectName: "trashSheet.headline"
                        Accessible.ignored: true
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: presenter.headline
                        font.family: Skin.style.fonts.title
                        font.pixelSize: Skin.style.size.prominent
                        font.weight: Font.DemiBold
                        color: sheet.colors.label
                    }
                    Text {
                        objectName: "trashSheet.explanation"
                        Accessible.ignored: true
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: presenter.explanation
                        font.family: Skin.style.fonts.page
                        font.pixelSize: Skin.style.size.running
                        color: sheet.colors.secondaryLabel
                    }
                }
            }

            TrashSheetSteps {
                objectName: "trashSheet.steps"
                Layout.fillWidth: true
                current: presenter.currentStep
            }

            TrashSheetBody {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 0
                presenter: sheet.presenter
                dress: sheet.dress
                showsDiagnostics: sheet.showsDiagnostics
                sheetFocused: sheet.activeFocus
                tintOf: sheet.tint
                onDiagnosticsToggled: sheet.showsDiagnostics = !sheet.showsDiagnostics
            }

            // Footer
            ColumnLayout {
                spacing: 12
                Layout.fillWidth: true
                RowLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    SkinSymbol {
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 11
                        implicitHeight: 11
                        size: 11
                        name: "lock.shield"
                        color: sheet.colors.secondaryLabel
                    }
                    Text {
                        objectName: "trashSheet.footnote"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: presenter.footnote
                        font.family: Skin.style.fonts.page
                        font.pixelSize: Skin.style.size.secondary
                        color: sheet.colors.secondaryLabel
                    }
                }
                SkinDivider { Layout.fillWidth: true }
                RowLayout {
                    spacing: 10
                    Layout.fillWidth: true

                    TrashUtilityButton {
                        objectName: "trashSheet.cancel"
                        visible: presenter.buttonRow === "review"
                        text: Texts.t("取消")
                        onClicked: presenter.dismiss()
                    }
                    TrashUtilityButton {
                        objectName: "trashSheet.reveal"
                        visible: presenter.buttonRow === "revealAndDone"
                        text: Texts.t("在文件管理器中显示")
                        symbol: "folder"
                        onClicked: presenter.revealRemaining()
                    }
                    Item { Layout.fillWidth: true }
                    TrashActionButton {
                        objectName: "trashSheet.start"
                        visible: presenter.buttonRow === "review"
                        primary: true
                        symbol: "lock.shield"
                        text: presenter.primaryTitle
                        onClicked: presenter.start()
                        Keys.onReturnPressed: presenter.start()
                    }
                    TrashUtilityButton {
                        objectName: "trashSheet.cancelRun"
                        visible: presenter.buttonRow === "cancelRun"
                        text: Texts.t("取消本次操作")
                        onClicked: presenter.cancelRunning()
                    }
                    Text {
                        visible: presenter.buttonRow === "deleting"
                        text: Texts.t("正在彻底删除…")
                        font.family: Skin.style.fonts.page
                        font.pixelSize: Skin.style.size.running
                        color: sheet.colors.secondaryLabel
                    }
                    SkinButton {
                        objectName: "trashSheet.done"
                        visible: presenter.buttonRow === "revealAndDone" || presenter.buttonRow === "done"
                        primary: true
                        text: Texts.t("完成")
                        onClicked: presenter.dismiss()
                        onVisibleChanged: if (visible) sheet.focusDone(this)
                    }
                }
            }
        }
    }

    // Return presses a focused button; elsewhere it answers with the sheet's default.
    Keys.onReturnPressed: {
        if (sheetKeys.pressButton(sheet.Window.activeFocusItem))
            return
        if (presenter.buttonRow === "review")
            presenter.start()
        else if (presenter.buttonRow === "revealAndDone" || presenter.buttonRow === "done")
            presenter.dismiss()
    }
    KeyboardFocus {
        id: sheetKeys
    }

    // The run's outcome takes away the buttons that held the keys (批准辅助服务, 取消本次操作):
    // they go on to 完成 at once, in the same turn, so that the next key finds them there. The
    // run's buttons are named, as they may hide only after 完成 shows.
    readonly property var runButtons: ["trashSheet.start", "trashSheet.approveHelper", "trashSheet.cancelRun"]
    function focusDone(done: Item) {
        const holder = sheet.Window.activeFocusItem
        let inside = false
        for (let item = holder; item && !inside; item = item.parent)
            inside = item === sheet
        if (holder !== null && !inside)
            return
        if (holder === null || sheet.runButtons.indexOf(holder.objectName) >= 0 || sheetKeys.isStranded(holder))
            done.forceActiveFocus(Qt.OtherFocusReason)
    }
}
