import QtQuick
import Corvane
import CorvaneTestKit

// The Spotlight page over scripted calls in the given state (see SpotlightPreview).
Item {
    id: root

    property string spotlightState: "ready"

    SpotlightPreview {
        id: preview
        state: root.spotlightState
    }

    SpotlightCleanupView {
        anchors.fill: parent
        keptModel: preview.model
        cleanController: null
        loadsOnAppear: false
    }
}
