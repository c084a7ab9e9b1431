import QtQuick
import Corvane
import CorvaneTestKit

// The history page after a restore was refused: the history could no longer be written, so
// nothing moved and the page says why above the list.
Item {
    ShellPreview {
        id: preview
        content: "junk"
    }

    HistorySample {
        id: sample
        cleanController: preview.shell.cleanController
        home: preview.home
        trashFolder: preview.trashFolder
    }

    HistoryView {
        id: view
        anchors.fill: parent
        historyModel: preview.shell.historyModel
        cleanController: preview.shell.cleanController
    }

    Component.onCompleted: {
        sample.fill()
        view.presenter.appear()
        preview.blockHistory()
        view.presenter.restoreWholeOperation()
    }
}
