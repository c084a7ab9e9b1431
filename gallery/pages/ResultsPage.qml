import QtQuick
import Corvane
import CorvaneTestKit

// The results page over the junk fixture: a few hundred found items, the first group
// collapsed, the second group selected and one of its items focused.
Item {
    id: root

    ShellPreview {
        id: preview
        content: "junk"
    }

    ResultsView {
        id: view
        anchors.fill: parent
        scanController: preview.shell.scanController
        cleanController: preview.shell.cleanController
        resultsState: preview.shell.resultsState
        settings: preview.shell.settings
    }

    function firstKey(prefix, from) {
        const rows = view.presenter.rows
        for (let row = from; row < rows.count; ++row) {
            if (rows.key(row).startsWith(prefix))
                return row
        }
        return -1
    }

    Component.onCompleted: {
        preview.scanNow()
        const presenter = view.presenter
        const rows = presenter.rows
        const first = firstKey("g:", 0)
        if (first < 0)
            return
        presenter.toggleGroupCollapsed(rows.key(first).substring(2))
        const second = firstKey("g:", first + 1)
        if (second < 0)
            return
        presenter.toggleGroupSelection(rows.key(second).substring(2))
        const item = firstKey("i:", second + 2)
        if (item >= 0)
            presenter.focusItem(rows.key(item).substring(2))
    }
}
