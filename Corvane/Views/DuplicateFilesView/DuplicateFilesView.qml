import QtQuick
import QtQuick.Controls
import Corvane

// The duplicates page: the compare folders and the search, the groups of identical files with
// the copies that may go, the protected copies, and the selection bar pinned below. The
// result lives in the shared model; the page keeps only which sheet or alert is shown.
Item {
    id: page

    required property AppSettings settings
    required property DuplicateFilesModel duplicateFiles

    readonly property alias presenter: pagePresenter
    readonly property alias list: list
    readonly property alias cleanAlert: cleanAlert
    readonly property alias previewSheet: previewSheet
    readonly property alias unlockSheet: unlockSheet
    readonly property alias folderPicker: folderPicker
    readonly property alias selectionBar: selectionBar
    // The file shown in the preview sheet; empty while it is closed.
    property string previewPath: ""
    property bool confirmClean: false
    property bool showProtectedUnlock: false
    // A new preview request for the same file opens the sheet again.
    property int previewSerial: 0

    readonly property string pageFont: Skin.style.fonts.page
    readonly property real columnWidth: Math.max(0, Math.min(list.width, 1040) - 48)

    objectName: "duplicateFilesView"

    DuplicatePagePresenter {
        id: pagePresenter
        model: page.duplicateFiles
        settings: page.settings
    }

    function preview(path) {
        previewSerial += 1
        previewPath = path
    }

    ThemedPageBackground {
        anchors.fill: parent
        showsHazard: true
    }

    ListView {
        id: list
        objectName: "duplicateFilesView.list"
        anchors.top: parent.top
        anchors.bottom: selectionBar.top
        width: parent.width
        clip: true
        spacing: 14
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            id: scrollBar
            policy: ScrollBar.AsNeeded
        }
        // The groups only while the list is the result area.
        model: pagePresenter.resultArea === "groupList" ? pagePresenter.groups : null
        // A new result shows from the top of the page, header included, until the user
        // scrolls (the header's height changes with the result area).
        property bool keepsTop: true
        property bool movingToTop: false
        function showTop() {
            if (!keepsTop)
                return
            movingToTop = true
            contentY = originY
            movingToTop = false
        }
        onModelChanged: {
            keepsTop = true
            Qt.callLater(showTop)
        }
        onOriginYChanged: Qt.callLater(showTop)
        // Scrolling by the user (wheel, drag, scroll bar) lets the page stay where it is; the
        // list's own shifts while the header and the rows settle do not.
        onContentYChanged: {
            if (!movingToTop && (moving || dragging || scrollBar.pressed))
                keepsTop = false
        }
        onMovementStarted: keepsTop = false
        onContentHeightChanged: if (keepsTop) Qt.callLater(showTop)

        header: Item {
            width: list.width
            height: headerColumn.height + 24 + 14
            Column {
                id: headerColumn
                x: 24
                y: 24
                width: page.columnWidth
                spacing: 16

                DuplicatePageHeader {
                    width: parent.width
                    presenter: pagePresenter
                    fontFamily: page.pageFont
                }
                DuplicateFolderCard {
                    width: parent.width
                    presenter: pagePresenter
                    fontFamily: page.pageFont
                    onCancelScan: pagePresenter.cancelScan()
                    onAddFolders: folderPicker.open()
                }
                DuplicateStateCard {
                    width: parent.width
                    visible: pagePresenter.resultArea === "stateCard"
                    presenter: pagePresenter
                    fontFamily: page.pageFont
                }
                DuplicateFailureCard {
                    width: parent.width
                    visible: pagePresenter.resultArea === "failure"
                    text: pagePresenter.failureText
                    fontFamily: page.pageFont
                }
                DuplicateGroupListHeader {
                    width: parent.width
                    visible: pagePresenter.resultArea === "groupList"
                    fontFamily: page.pageFont
                    hasGroups: pagePresenter.groupCount > 0
                }
            }
        }

        delegate: Item {
            id: groupSlot
            required property string keeper
            required property string keeperName
            required property string keeperFolder
            required property int copyCount
            required property double totalBytes
            required property var copies

            width: list.width
            height: card.height
            DuplicateGroupCard {
                id: card
                x: 24
                width: page.columnWidth
                keeper: groupSlot.keeper
                keeperName: groupSlot.keeperName
                copyCount: groupSlot.copyCount
                totalBytes: groupSlot.totalBytes
                copies: groupSlot.copies
                isCleaning: pagePresenter.isCleaning
                fontFamily: page.pageFont
                onToggle: id => pagePresenter.toggle(id)
                onPreview: path => page.preview(path)
            }
        }

        footer: Item {
            width: list.width
            height: footerColumn.height + 24 + 16
            Column {
                id: footerColumn
                x: 24
                y: 16
                width: page.columnWidth
                spacing: 16

                DuplicateProtectedSection {
                    width: parent.width
                    visible: pagePresenter.hasProtected
                    groups: pagePresenter.protectedGroups
                    fontFamily: page.pageFont
                    onUnlock: page.showProtectedUnlock = true
                    onPreview: path => page.preview(path)
                }
                DuplicateMessageLine {
                    width: parent.width
                    visible: pagePresenter.hasMessage
                    text: pagePresenter.message
                    fontFamily: page.pageFont
                }
            }
        }
    }

    DuplicateSelectionBar {
        id: selectionBar
        anchors.bottom: parent.bottom
        width: parent.width
        presenter: pagePresenter
        onSelectAll: pagePresenter.selectAll()
        onClearSelection: pagePresenter.clearSelection()
        onClean: page.confirmClean = true
    }

    SkinConfirmAlert {
        id: cleanAlert
        objectName: "duplicateFilesView.cleanAlert"
        presented: page.confirmClean
        title: Texts.t("确认移除这些重复副本？")
        message: Texts.t("重复副本会移入废纸篓，清空废纸篓前可在「删除历史」恢复。")
        confirmTitle: Texts.t("移入废纸篓")
        confirmIsDefault: true
        answersReturn: true
        restoresFocus: true
        onCancelled: page.confirmClean = false
        onConfirmed: {
            page.confirmClean = false
            pagePresenter.cleanSelected()
        }
    }

    DuplicateSheet {
        id: previewSheet
        objectName: "duplicateFilesView.previewSheet"
        presented: page.previewPath.length > 0
        serial: page.previewSerial
        onDismissed: page.previewPath = ""
        sheet: Component {
            DuplicateFilePreviewSheet {
                url: page.previewPath
                onDismiss: previewSheet.close()
            }
        }
    }

    DuplicateSheet {
        id: unlockSheet
        objectName: "duplicateFilesView.unlockSheet"
        presented: page.showProtectedUnlock
        onDismissed: page.showProtectedUnlock = false
        sheet: Component {
            ProtectedDuplicateUnlockSheet {
                groups: pagePresenter.protectedSnapshot()
                onConfirm: ids => pagePresenter.cleanProtected(ids)
                onDismiss: unlockSheet.close()
            }
        }
    }

    DuplicateFolderPicker {
        id: folderPicker
        onChosen: paths => pagePresenter.addFolders(paths)
    }
}
