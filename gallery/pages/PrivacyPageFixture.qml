import QtQuick
import Corvane
import CorvaneTestKit

// The privacy page over sample traces in the given state, with the preview sheet open on a
// sample reading when `previewState` names one (see PrivacyPreview).
Item {
    id: root

    property string privacyState: "groups"
    property string previewState: ""

    PrivacyPreview {
        id: preview
        state: root.privacyState
        preview: root.previewState
    }

    PrivacyView {
        anchors.fill: parent
        pageModel: preview.models
        cleanController: null
        scansOnAppear: false
    }
}
