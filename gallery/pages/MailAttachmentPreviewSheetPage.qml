import QtQuick
import Corvane
import CorvaneTestKit

// The preview sheet of one attachment (a file that is not on this machine: its facts).
Item {
    id: root

    implicitHeight: 560

    MailAttachmentsPreview {
        id: preview
        state: "list"
    }
    MailAttachmentsPagePresenter {
        id: presenter
        model: preview.model
        Component.onCompleted: presenter.showPreview("7a1e0000-0000-4000-8000-000000000003")
    }
    MailAttachmentPreviewSheet {
        anchors.fill: parent
        presenter: presenter
        dress: SpotlightSkin.dress(Skin.style)
        consoleConfirmation: Skin.style.confirmationStyle === SkinStyle.ConsoleDesign
    }
}
