import QtQuick
import Corvane
import CorvaneTestKit

// The extensions page over its fixture in one state, with an optional search typed in.
Item {
    id: fixture

    property string extensionsState: "list"
    property string query
    property var expanded: []

    implicitHeight: page.implicitHeight

    ExtensionsPreview {
        id: preview
        state: fixture.extensionsState
    }

    ExtensionsView {
        id: page
        anchors.fill: parent
        pageModel: preview.model
        scansOnAppear: false
        Component.onCompleted: {
            if (fixture.query.length > 0)
                presenter.query = fixture.query
            for (const id of fixture.expanded)
                presenter.toggleExpanded(id)
        }
    }
}
