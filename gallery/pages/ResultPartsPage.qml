import QtQuick
import QtQuick.Layouts
import Corvane
import CorvaneTestKit

// The results page's parts on their own: the inspector of a found item, the three empty
// states, the action bar with a selection, the after-clean banner (moved, with failures,
// undone, undo refused), the processing card and the item menu.
GalleryPageFrame {
    id: page

    showsHazard: true

    ShellPreview {
        id: junk
        content: "junk"
    }
    ShellPreview {
        id: untouched
    }
    ShellPreview {
        id: scannedEmpty
    }
    // A history whose undo is refused: its folder cannot be written any more.
    ShellPreview {
        id: refused
        content: "junk"
    }
    HistorySample {
        id: refusedHistory
        cleanController: refused.shell.cleanController
        home: refused.home
        trashFolder: refused.trashFolder
    }

    readonly property ScanController model: junk.shell.scanController
    readonly property ResultsPresenter presenter: junkPresenter

    // The parts reach each preview's models through a presenter, as on the page.
    ResultsPresenter {
        id: junkPresenter
        scanController: junk.shell.scanController
        cleanController: junk.shell.cleanController
        pageState: junk.shell.resultsState
    }
    ResultsPresenter {
        id: untouchedPresenter
        scanController: untouched.shell.scanController
        cleanController: untouched.shell.cleanController
    }
    ResultsPresenter {
        id: refusedPresenter
        scanController: refused.shell.scanController
        cleanController: refused.shell.cleanController
    }
    ResultsPresenter {
        id: scannedEmptyPresenter
        scanController: scannedEmpty.shell.scanController
        cleanController: scannedEmpty.shell.cleanController
    }
    property string inspectedID: ""
    property var menuItem: ({})

    Component.onCompleted: {
        junk.scanNow()
        scannedEmpty.scanNow()
        const items = model.items
        // The inspector shows an item with a consequence, the menu a long path.
        let inspected = -1
        let longest = 0
        for (let i = 0; i < items.count; ++i) {
            const item = items.get(i)
            if (inspected < 0 && item.consequence && item.risk !== "safe")
                inspected = i
            if (item.path.length > items.get(longest).path.length)
                longest = i
        }
        inspectedID = items.get(Math.max(0, inspected)).id
        menuItem = items.get(longest)
        model.setSelected(true, [items.get(0).id, items.get(1).id, inspectedID])

        refusedHistory.fill()
        refused.blockHistory()
        refusedBanner.undo()
    }

    component Panel: Rectangle {
        Layout.fillWidth: true
        color: "transparent"
        border.width: 1
        border.color: Skin.palette.separator
    }

    GalleryCaption { text: "inspector · item menu" }
    RowLayout {
        Layout.fillWidth: true
        spacing: 20

        Panel {
            Layout.fillWidth: false
            Layout.preferredWidth: 260
            Layout.preferredHeight: 560
            color: SkinKit.fade(Skin.palette.label, 0.02)
            ItemInspector {
                anchors.fill: parent
                anchors.margins: 12
                presenter: page.presenter
                itemID: page.inspectedID
            }
        }
        Panel {
            Layout.fillWidth: false
            Layout.preferredWidth: 260
            Layout.preferredHeight: 560
            color: SkinKit.fade(Skin.palette.label, 0.02)
            ItemInspector {
                anchors.fill: parent
                anchors.margins: 12
                presenter: page.presenter
                itemID: ""
            }
        }
        Item {
            Layout.preferredWidth: 280
            Layout.preferredHeight: 560
            Layout.alignment: Qt.AlignTop
            CleanItemContextMenu {
                width: 280
                item: page.menuItem
                presenter: page.presenter
                settings: junk.shell.settings
            }
        }
    }

    GalleryCaption { text: "empty states: no results yet · nothing found · no match" }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Panel {
            Layout.preferredHeight: 230
            ResultsEmptyState {
                anchors.fill: parent
                presenter: untouchedPresenter
                settings: untouched.shell.settings
            }
        }
        Panel {
            Layout.preferredHeight: 230
            ResultsEmptyState {
                anchors.fill: parent
                presenter: scannedEmptyPresenter
                settings: scannedEmpty.shell.settings
            }
        }
        Panel {
            Layout.preferredHeight: 230
            ResultsEmptyState {
                anchors.fill: parent
                presenter: page.presenter
                settings: junk.shell.settings
                noMatch: true
            }
        }
    }

    GalleryCaption { text: "action bar: a selection · nothing found" }
    Panel {
        Layout.preferredHeight: bar.implicitHeight
        ResultsActionBar {
            id: bar
            anchors.fill: parent
            presenter: page.presenter
        }
    }
    Panel {
        Layout.preferredHeight: emptyBar.implicitHeight
        ResultsActionBar {
            id: emptyBar
            anchors.fill: parent
            presenter: untouchedPresenter
        }
    }

    GalleryCaption { text: "after-clean banner: moved · some failed · undone · undo refused" }
    CleanResultBanner {
        Layout.fillWidth: true
        visible: true
        presenter: page.presenter
        operation: ({ id: "a", trashedCount: 3, restoredCount: 0, failedCount: 0, bytes: 1500000,
                      hasTrashedRecords: true })
    }
    CleanResultBanner {
        Layout.fillWidth: true
        visible: true
        presenter: page.presenter
        operation: ({ id: "b", trashedCount: 3, restoredCount: 0, failedCount: 2, bytes: 734003200,
                      hasTrashedRecords: true })
    }
    CleanResultBanner {
        Layout.fillWidth: true
        visible: true
        presenter: page.presenter
        operation: ({ id: "c", trashedCount: 0, restoredCount: 3, failedCount: 0, bytes: 1500000,
                      hasTrashedRecords: false })
    }
    CleanResultBanner {
        id: refusedBanner
        Layout.fillWidth: true
        visible: true
        presenter: refusedPresenter
        operation: refused.shell.cleanController.lastOperation
    }

    GalleryCaption { text: "processing card" }
    Panel {
        Layout.preferredHeight: 220
        ResultsProcessingCard {
            anchors.fill: parent
        }
    }

    // A find the clean leaves alone, as wide as the list column of a 1000 and a 1440 px wide
    // window, and narrower still.
    GalleryCaption { text: "review-only rows: list of a 1000 px window · 1440 px · narrower" }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 12
        Repeater {
            model: [311, 751, 240]
            Panel {
                id: reviewPanel
                required property int modelData
                Layout.fillWidth: false
                Layout.preferredWidth: modelData
                Layout.preferredHeight: reviewRow.implicitHeight
                Layout.alignment: Qt.AlignTop
                ResultItemRow {
                    id: reviewRow
                    width: reviewPanel.modelData
                    title: "film.mov"
                    path: "~/Desktop/Holiday/film.mov"
                    kindSymbol: "doc"
                    indexText: "[001]"
                    risk: "caution"
                    sizeText: "1.2 GB"
                    reviewOnly: true
                    pageFont: Skin.style.fonts.page
                    reviewReason: "位于受保护的位置，仅供查看，清理时不会移动。"
                }
            }
        }
    }
}
