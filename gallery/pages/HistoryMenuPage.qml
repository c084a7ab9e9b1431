import QtQuick
import Corvane
import CorvaneTestKit

// The history page with two records ticked and the action menu of a record open.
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
        const rows = view.presenter.records
        view.presenter.toggleRecord(rows.get(0).recordId)
        view.presenter.toggleRecord(rows.get(1).recordId)
        view.presenter.openRecordActions(rows.get(1).recordId)
    }
}
