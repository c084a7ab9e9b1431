import QtQuick
import Corvane

// The results page over the junk fixture: a few hundred found items, the second group
// collapsed, the third row's item focused and one group selected.
Item {
    id: root

    ShellPreview {
        id: preview
        content: "junk"
    }

    ResultsView {
        id: view
        anchors.fill: parent
        scanModel: preview.shell.scanModel
        settings: preview.shell.settings
        shell: preview.shell
    }

    Component.onCompleted: {
        preview.scanNow()
        const rows = view.presenter.rows
        let groups = 0
        for (let row = 0; row < rows.count; ++row) {
            const key = rows.key(row)
            if (key.startsWith("g:") && ++groups === 2) {
                view.presenter.toggleGroupSelection(key.substring(2))
                view.presenter.toggleGroupCollapsed(key.substring(2))
                break
            }
        }
        for (let row = 0; row < rows.count; ++row) {
            const key = rows.key(row)
            if (key.startsWith("i:") && row >= 3) {
                view.presenter.focusItem(key.substring(2))
                break
            }
        }
    }
}
