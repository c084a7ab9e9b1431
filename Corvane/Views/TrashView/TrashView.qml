import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The Trash page: what lies in the user's Trash, and its permanent deletion, chosen entries
// or all of them, each after a confirmation. Entries the user may not delete go through the
// authorization sheet. The page owns its Trash model unless one is given; every text and
// state comes from the presenter, every change of the Trash from the model.
Item {
    id: page

    // The Trash model given to the page; without one, the page makes its own when it is built.
    property TrashModel model: null
    property TrashModel ownModel: null
    readonly property TrashModel trashModel: model ? model : ownModel
    property bool scansOnAppear: true

    readonly property alias presenter: presenter
    readonly property alias sheetPopup: sheetPopup
    readonly property alias confirmDialog: confirmDialog
    readonly property alias confirmAlert: confirmAlert
    readonly property bool sheetShown: presenter.hasSession

    objectName: "trashView"

    Component {
        id: ownModelComponent
        TrashModel {
            objectName: "trashView.ownModel"
        }
    }

    TrashPagePresenter {
        id: presenter
        model: page.trashModel
        scansOnAppear: page.scansOnAppear
        pageWidth: page.width
    }

    Component.onCompleted: {
        if (!model)
            ownModel = ownModelComponent.createObject(page)
        presenter.appear()
    }
    Component.onDestruction: presenter.disappear()
    onVisibleChanged: if (!visible) presenter.disappear()

    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive && page.visible)
                presenter.becameActive()
        }
    }

    ThemedPageBackground {
        anchors.fill: parent
        showsHazard: true
    }

    ColumnLayout {
        id: content
        objectName: "trashView.content"
        anchors.fill: parent
        anchors.margins: Skin.style.page.formMargin
        spacing: 14
        enabled: !page.sheetShown
        clip: true

        TrashPageHeader {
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
            onSelectAll: page.trashModel.selectAll()
            onClearSelection: page.trashModel.clearSelection()
        }
        TrashListCard {
            visible: presenter.section === "list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            rows: page.trashModel ? page.trashModel.items : null
            isWide: presenter.isWide
            busy: presenter.isBusy
            onToggled: id => page.trashModel.toggleSelection(id)
            onReveal: path => presenter.reveal(path)
        }

        TrashMessageSlot {
            visible: presenter.showsMessageSlot
            Layout.fillWidth: true
            presenter: presenter
            message: page.trashModel ? page.trashModel.lastMessage : ""
            isError: page.trashModel ? page.trashModel.lastMessageIsError : false
            onReviewAuthorization: page.trashModel.reviewAuthorization()
            onRevealFailed: presenter.revealFailedDeletions()
        }

        TrashActionBar {
            Layout.fillWidth: true
            presenter: presenter
            onDeleteSelection: page.trashModel.requestDeleteSelection()
            onEmptyTrash: page.trashModel.requestEmptyTrash()
            onAuthorize: page.trashModel.reviewAuthorization()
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
        onCancel: page.trashModel.cancelPendingAction()
        onConfirm: page.trashModel.confirmPendingAction()
    }
    TrashConfirmAlert {
        id: confirmAlert
        presented: presenter.confirmationShown && Skin.style.confirmationStyle === SkinStyle.DesktopDesign
        title: presenter.confirmationTitle
        message: presenter.confirmationMessage
        confirmTitle: presenter.confirmationButton
        onCancelled: page.trashModel.cancelPendingAction()
        onConfirmed: page.trashModel.confirmPendingAction()
    }

    Popup {
        id: sheetPopup
        objectName: "trashView.sheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        dim: true
        padding: 0
        closePolicy: Popup.NoAutoClose
        visible: page.sheetShown
        background: Item {}
        contentItem: Loader {
            active: sheetPopup.visible
            focus: true
            sourceComponent: TrashAuthorizationSheet {
                model: page.trashModel
                viewport: Qt.size(page.width, page.height)
                Component.onCompleted: forceActiveFocus()
            }
        }
    }
}
