import QtQuick
import Corvane
import CorvaneTestKit

// The AI-tools page over a fixture home in the given state (see AIToolsPreview), with the
// tool filter and the scope sheet as given.
Item {
    id: root

    property string aiState: "results"
    property string filter: "all"
    property bool showsScope: false

    AIToolsPreview {
        id: preview
        state: root.aiState
    }

    AIToolsView {
        id: view
        anchors.fill: parent
        keptModel: preview.model
        cleanController: null
        Component.onCompleted: {
            view.presenter.setFilter(root.filter)
            view.presenter.showsScope = root.showsScope
        }
    }
}
