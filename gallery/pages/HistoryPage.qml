import QtQuick
import Corvane
import CorvaneTestKit

// The operation history page over a prepared history: a partly failed run with records in
// the Trash, an expiring run, an uninstall and a restored run.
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
        Component.onCompleted: fill()
    }

    HistoryView {
        anchors.fill: parent
        historyModel: preview.shell.historyModel
        cleanController: preview.shell.cleanController
    }
}
