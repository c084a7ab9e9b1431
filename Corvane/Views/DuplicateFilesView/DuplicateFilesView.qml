import QtQuick
import Corvane

// The duplicates page: the compare folders and the search, the groups of identical files with
// the copies that may go, the protected copies, and the last message and the selection bar
// pinned below. The
// result lives in the shared model; the page keeps only which sheet or alert is shown. The
// list and the bar reach the window's edges; the list sets its column in by the page margin.
SkinFixedPage {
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

    objectName: "duplicateFilesView"
    margin: Skin.style.page.columnsMargin

    DuplicatePagePresenter {
        id: pagePresenter
        model: page.duplicateFiles
        settings: page.settings
    }

    // An action that takes its own control away hands the keyboard on instead of to no
    // control: to 取消 while a search runs; after it, after a clean and after 取消全选, to the
    // control the user wants next (全选 after 取消全选, else the first copy, else the search).
    readonly property bool scanning: pagePresenter.isScanning
    readonly property bool cleaning: pagePresenter.isCleaning
    readonly property bool canClear: pagePresenter.clearSelectionEnabled
    property bool clearedSelection: false
    // Qt 6.4's qmllint sees Qt.callLater as a plain value, not as a method.
    // qmllint disable type
    onScanningChanged: Qt.callLater(page.keepKeyboardFocus)
    onCleaningChanged: if (!cleaning) Qt.callLater(page.keepKeyboardFocus)
    onCanClearChanged: if (!canClear) Qt.callLater(page.keepKeyboardFocus)
    // qmllint enable type
    function keepKeyboardFocus() {
        const cleared = page.clearedSelection
        page.clearedSelection = false
        if (!page.visible || !keys.isStranded(page.Window.activeFocusItem))
            return
        const header = list.headerItem
        const candidates = page.scanning
            ? [header ? list.findNamed(header, "duplicateFilesView.cancelScan") : null]
            : [cleared ? selectionBar.selectAllButton : null, list.firstCopyCheckbox(), selectionBar.selectAllButton,
               header ? list.findNamed(header, "duplicateFilesView.startScan") : null]
        for (const item of candidates) {
            if (item && item.visible && item.enabled) {
                item.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }
    KeyboardFocus {
        id: keys
    }

    function preview(path) {
        previewSerial += 1
        previewPath = path
    }

    DuplicateGroupList {
        id: list
        anchors.top: parent.top
        // The strip stands apart from the list: the list's clipped end (the protected copies'
        // card, often) stops a gap above it instead of running on under it.
        anchors.bottom: messageLine.visible ? messageLine.top : selectionBar.top
        anchors.bottomMargin: messageLine.visible ? 12 : 0
        width: parent.width
        presenter: pagePresenter
        titleSize: page.titleSize
        fontFamily: page.pageFont
        onAddFolders: folderPicker.open()
        onPreview: path => page.preview(path)
        onUnlock: page.showProtectedUnlock = true
    }

    // The list (its header and footer too) follows the keyboard's focus.
    SkinFocusFollower {
        flickable: list
        container: list
        // Scrolled by the keys as by the user: the list stops keeping its top in view.
        onScrolling: list.keepsTop = false
    }

    // The last result or refusal, right above the bar whose buttons caused it.
    DuplicateMessageLine {
        id: messageLine
        anchors.bottom: selectionBar.top
        anchors.bottomMargin: 8
        x: list.margin
        width: list.columnWidth
        visible: pagePresenter.hasMessage
        text: pagePresenter.message
        fontFamily: page.pageFont
    }

    DuplicateSelectionBar {
        id: selectionBar
        anchors.bottom: parent.bottom
        width: parent.width
        presenter: pagePresenter
        onSelectAll: pagePresenter.selectAll()
        onClearSelection: {
            page.clearedSelection = true
            pagePresenter.clearSelection()
        }
        onClean: page.confirmClean = true
    }

    // Qt 6.4's Loader refuses bound components, and the sheets go through one, so this file
    // stays unbound and the lint cannot follow the page's ids inside the sheets.
    overlays: [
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
        },

        DuplicateSheet {
            id: previewSheet
            objectName: "duplicateFilesView.previewSheet"
            presented: page.previewPath.length > 0
            serial: page.previewSerial
            onDismissed: page.previewPath = ""
            // The sheets are built by DuplicateSheet's Loader, which refuses bound components
            // in Qt 6.4; so they stay unbound and the lint cannot follow the page's ids.
            // qmllint disable unqualified
            sheet: Component {
                DuplicateFilePreviewSheet {
                    url: page.previewPath
                    onDismiss: previewSheet.close()
                }
            }
        },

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
            // qmllint enable unqualified
        },

        DuplicateFolderPicker {
            id: folderPicker
            onChosen: paths => pagePresenter.addFolders(paths)
        }
    ]
}
