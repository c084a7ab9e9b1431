import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The Trash page: what lies in the user's Trash, and its permanent deletion, chosen entries
// or all of them, each after a confirmation. Entries the user may not delete go through the
// authorization sheet. The window keeps the Trash model; the page talks to its presenter
// only, which hands it every text and state and passes its requests on to the model.
Item {
    id: page

    required property TrashModel keptModel
    property bool scansOnAppear: true

    readonly property alias presenter: presenter
    readonly property alias sheetPopup: sheetPopup
    readonly property alias confirmDialog: confirmDialog
    readonly property alias confirmAlert: confirmAlert
    readonly property bool sheetShown: presenter.hasSession

    objectName: "trashView"

    TrashPagePresenter {
        id: presenter
        model: page.keptModel
        scansOnAppear: page.scansOnAppear
        pageWidth: page.width
    }

    Component.onCompleted: presenter.appear()

    // A deletion ends with its own button disabled: the keyboard goes on to the list, or to
    // the folder button once the Trash is empty, instead of to no control. While the sheet is
    // up the keys are its own (the page behind it is disabled, and would drop them); they come
    // back to the page when it closes.
    readonly property bool busy: presenter.isBusy
    // Qt 6.4's qmllint sees Qt.callLater as a plain value, not as a method.
    // qmllint disable type
    onBusyChanged: if (!busy) Qt.callLater(page.keepKeyboardFocus)
    onSheetShownChanged: if (!sheetShown) Qt.callLater(page.keepKeyboardFocus)
    // qmllint enable type
    function keepKeyboardFocus() {
        if (!page.visible || page.sheetShown || !keys.isStranded(page.Window.activeFocusItem))
            return
        if (listCard.visible && listCard.list.count > 0)
            listCard.list.forceActiveFocus(Qt.TabFocusReason)
        else
            pageHeader.focusFolderButton()
    }
    KeyboardFocus {
        id: keys
    }
    Component.onDestruction: presenter.disappear()
    onVisibleChanged: if (!visible) presenter.disappear()

    Connections {
        target: Qt.application
        function onStateChanged() {
            // Qt 6.4's qmllint types Qt.application as the core application, which has no state.
            // qmllint disable type
            const active = Qt.application.state === Qt.ApplicationActive
            // qmllint enable type
            if (active && page.visible)
                presenter.becameActive()
        }
    }

    ThemedPageBackground {
        anchors.fill: parent
        showsHazard: true
    }

    // What overflows the page at its smallest is cut off a little outside the content, so the
    // focus rings of the controls at its edges stay whole.
    Item {
        id: contentClip
        readonly property real ringRoom: Math.min(8, Skin.style.page.formMargin)
        anchors.fill: parent
        anchors.margins: Skin.style.page.formMargin - ringRoom
        clip: true

        ColumnLayout {
            id: content
            objectName: "trashView.content"
            anchors.fill: parent
            anchors.margins: contentClip.ringRoom
            spacing: 14
            enabled: !page.sheetShown

            TrashPageHeader {
                id: pageHeader
                Layout.fillWidth: true
                showsSubtitle: presenter.showsSubtitle
                onOpenTrashFolder: presenter.openTrashFolder()
            }

            TrashStatePanel {
                visible: presenter.section !== "list"
                Layout.fillWidth: true
                Layout.fillHeight: true
                kind: presenter.section === "list" ? "empty" : presenter.section
                onOpenTrashFolder: presenter.openTrashFolder()
            }

            TrashSummaryCard {
                visible: presenter.showsSummary
                Layout.fillWidth: true
                totalBytesText: presenter.totalBytesText
                itemCountText: presenter.itemCountText
            }
            TrashCautionNote {
                visible: presenter.showsSummary
                Layout.fillWidth: true
            }
            TrashListHeader {
                visible: presenter.section === "list"
                Layout.fillWidth: true
                selectAllEnabled: presenter.selectAllEnabled
                clearEnabled: presenter.clearSelectionEnabled
                onSelectAll: presenter.selectAll()
                onClearSelection: presenter.clearSelection()
            }
            TrashListCard {
                id: listCard
                visible: presenter.section === "list"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 0
                rows: presenter.rows
                isWide: presenter.isWide
                busy: presenter.isBusy
                onToggled: id => presenter.toggle(id)
                onReveal: path => presenter.reveal(path)
            }

            TrashMessageSlot {
                visible: presenter.showsMessageSlot
                Layout.fillWidth: true
                presenter: presenter
                message: presenter.message
                isError: presenter.messageIsError
                onReviewAuthorization: presenter.reviewAuthorization()
                onRevealFailed: presenter.revealFailedDeletions()
            }

            TrashActionBar {
                Layout.fillWidth: true
                presenter: presenter
                onDeleteSelection: presenter.requestDeleteSelection()
                onEmptyTrash: presenter.requestEmptyTrash()
                onAuthorize: presenter.reviewAuthorization()
            }
        }
    }

    // One confirmation at a time; what it deletes was fixed when it was asked for.
    SkinConfirmDialog {
        id: confirmDialog
        objectName: "trashView.confirmDialog"
        anchors.fill: parent
        isPresented: presenter.confirmationShown && Skin.style.confirmationStyle === SkinStyle.ConsoleDesign
        title: presenter.confirmationTitle
        message: presenter.confirmationMessage
        confirmTitle: presenter.confirmationButton
        destructive: true
        onCancel: presenter.cancelPending()
        onConfirm: presenter.confirmPending()
    }
    SkinConfirmAlert {
        id: confirmAlert
        objectName: "trashView.confirmAlert"
        presented: presenter.confirmationShown && Skin.style.confirmationStyle === SkinStyle.DesktopDesign
        title: presenter.confirmationTitle
        message: presenter.confirmationMessage
        confirmTitle: presenter.confirmationButton
        onCancelled: presenter.cancelPending()
        onConfirmed: presenter.confirmPending()
    }

    SkinSheet {
        id: sheetPopup
        objectName: "trashView.sheet"
        // Escape is the sheet's own: it cancels a run, or does nothing once the deletion runs.
        closePolicy: Popup.NoAutoClose
        visible: page.sheetShown
        background: Item {}
        contentItem: Loader {
            active: sheetPopup.visible
            focus: true
            // Qt 6.4's Loader refuses bound components, so this one stays unbound and the lint
            // cannot follow the page's id.
            // qmllint disable unqualified
            sourceComponent: TrashAuthorizationSheet {
                // Qualified: the sheet's own `presenter` would answer a bare name.
                model: page.presenter.model
                viewport: Qt.size(page.width, page.height)
                Component.onCompleted: forceActiveFocus()
            }
            // qmllint enable unqualified
        }
    }
}
