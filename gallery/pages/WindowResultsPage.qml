import QtQuick
import CorvaneTestKit

// The main window on the results page after a scan of the junk fixture, one item focused.
Item {
    ShellPreview {
        id: preview
        content: "junk"
    }

    GalleryWindowFrame {
        id: frame
        anchors.fill: parent
        shell: preview.shell
        section: "clean"
    }

    Component.onCompleted: {
        preview.scanNow()
        const page = frame.rootView.page.item
        if (!page || !page.presenter)
            return
        const rows = page.presenter.rows
        for (let row = 0; row < rows.count; ++row) {
            const key = rows.key(row)
            if (key.startsWith("i:")) {
                page.presenter.focusItem(key.substring(2))
                break
            }
        }
    }
}
