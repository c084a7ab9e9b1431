import QtQuick
import QtQuick.Layouts
import Corvane

// The bar along the page's bottom: what is ticked, the progress of a running clean, and the
// button that asks for the confirmation.
Rectangle {
    id: bar

    property MailAttachmentsPagePresenter presenter
    property SpotlightDress dress

    objectName: "mailAttachmentsView.actionBar"
    implicitHeight: row.implicitHeight + 24
    color: SkinKit.fade(Skin.palette.panelBackground, 0.96)

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 0.5
        color: Skin.palette.glow
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 12
        Text {
            objectName: "mailAttachmentsView.selection"
            text: bar.presenter.selectionText
            font.family: bar.dress.pageFamily
            font.pixelSize: Skin.style.text.callout.size
            color: Skin.palette.secondaryLabel
        }
        Item { Layout.fillWidth: true }
        SkinProgressBar {
            objectName: "mailAttachmentsView.progress"
            visible: bar.presenter.isCleaning
            Layout.preferredWidth: 160
            value: bar.presenter.cleanProgress
        }
        SkinButton {
            objectName: "mailAttachmentsView.clean"
            primary: true
            text: bar.presenter.cleanTitle
            enabled: bar.presenter.cleanEnabled
            onClicked: bar.presenter.requestClean()
        }
    }
}
