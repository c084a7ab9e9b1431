import QtQuick
import QtQuick.Layouts
import Corvane

// The counts of the filtered list, select all / none, and the kind filter.
SkinCard {
    id: card

    property MailAttachmentsPagePresenter presenter
    property SpotlightDress dress

    objectName: "mailAttachmentsView.toolbar"
    cornerRadius: 12
    padding: 14

    contentItem: ColumnLayout {
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "mailAttachmentsView.count"
                    text: card.presenter.countText
                    font.family: card.dress.pageFamily
                    font.pixelSize: Skin.style.text.callout.size
                    font.weight: Font.Medium
                    color: Skin.palette.label
                }
                Text {
                    objectName: "mailAttachmentsView.summary"
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    text: card.presenter.summaryText
                    font.family: card.dress.pageFamily
                    font.pixelSize: Skin.style.text.caption.size
                    color: Skin.palette.secondaryLabel
                }
            }
            SkinButton {
                objectName: "mailAttachmentsView.selectAll"
                text: Texts.t("全选")
                enabled: card.presenter.selectAllEnabled
                onClicked: card.presenter.selectAll()
            }
            SkinButton {
                objectName: "mailAttachmentsView.selectNone"
                text: Texts.t("取消全选")
                enabled: card.presenter.selectNoneEnabled
                onClicked: card.presenter.selectNone()
            }
        }
        SkinSegmentedControl {
            objectName: "mailAttachmentsView.filter"
            Layout.fillWidth: true
            label: Texts.t("类型")
            options: [0, 1, 2, 3, 4]
            selection: card.presenter.filter
            titleFor: option => card.presenter.filterTitles[option]
            onActivated: option => card.presenter.filter = option
        }
    }
}
