import QtQuick
import Corvane
import CorvaneTestKit

// The updates page over its fixture in one state.
Item {
    id: fixture

    property string updatesState: "initial"

    implicitHeight: page.implicitHeight

    UpdatesPreview {
        id: preview
        state: fixture.updatesState
    }

    UpdatesView {
        id: page
        anchors.fill: parent
        pageModel: preview.model
    }
}
