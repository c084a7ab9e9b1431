import QtQuick
import Corvane
import CorvaneTestKit

// The history page without any clean.
Item {
    ShellPreview {
        id: preview
    }

    HistoryView {
        anchors.fill: parent
        historyModel: preview.shell.historyModel
        cleanController: preview.shell.cleanController
    }
}
