import QtQuick
import QtQuick.Layouts
import Corvane

// The volume card: what keeps the snapshots, their count and the read / refresh button.
SkinCard {
    id: card

    property TimeMachinePagePresenter presenter
    property color accent
    property SpotlightDress dress

    objectName: "timeMachineView.volumeCard"
    cornerRadius: 14
    padding: 18

    contentItem: RowLayout {
        spacing: 14
        SkinSymbol {
            implicitWidth: size
            implicitHeight: size
            size: Skin.style.text.body.size
            name: "internaldrive"
            color: card.accent
        }
        ColumnLayout {
            spacing: 3
            Text {
                text: Texts.t("启动数据卷")
                font.family: card.dress.pageFamily
                font.pixelSize: Skin.style.text.headline.size
                font.weight: Skin.style.text.headline.weight
                color: Skin.palette.label
            }
            Text {
                objectName: "timeMachineView.volumeCaption"
                visible: text.length > 0
                text: card.presenter.volumeCaption
                textFormat: Text.PlainText
                font.family: card.dress.pageFamily
                font.pixelSize: Skin.style.text.caption.size
                color: Skin.palette.secondaryLabel
            }
        }
        Item { Layout.fillWidth: true }
        SkinSpinner {
            objectName: "timeMachineView.busy"
            visible: card.presenter.isBusy
            running: visible
            implicitWidth: 18
            implicitHeight: 18
        }
        Text {
            objectName: "timeMachineView.count"
            text: card.presenter.countText
            font.family: card.dress.pageFamily
            font.pixelSize: Skin.style.text.callout.size
            color: Skin.palette.secondaryLabel
        }
        SkinButton {
            objectName: "timeMachineView.read"
            text: card.presenter.readButtonTitle
            enabled: !card.presenter.isBusy
            onClicked: card.presenter.refresh()
        }
    }
}
