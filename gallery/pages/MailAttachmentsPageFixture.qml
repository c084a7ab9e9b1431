import QtQuick
import Corvane
import CorvaneTestKit

// The Mail attachments page in the given state (see MailAttachmentsPreview).
Item {
    id: root

    property string mailState: "list"
    property int filter: 0

    MailAttachmentsPreview {
        id: preview
        state: root.mailState
    }

    MailAttachmentsView {
        id: view
        anchors.fill: parent
        pageModel: preview.model
        cleanController: null
        scansOnAppear: false
        Component.onCompleted: view.presenter.filter = root.filter
    }
}
