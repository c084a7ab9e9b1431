import QtQuick
import Corvane

// What the search is doing or found when there is no list to show.
SkinCard {
    id: card

    required property DuplicatePagePresenter presenter
    property string fontFamily: Fonts.sans

    objectName: "duplicateFilesView.stateCard"
    cornerRadius: 10
    frostedTone: "cool"

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: Item {
        // qmllint enable deferred-property-id
        implicitHeight: Math.max(160, column.implicitHeight + 36)
        Column {
            id: column
            x: 18
            y: 18
            width: parent.width - 36
            spacing: 14

            SkinSpinner {
                objectName: "duplicateFilesView.stateSpinner"
                visible: card.presenter.stateShowsProgress
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
            Row {
                spacing: 7
                SkinSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: card.presenter.stateSymbol
                    size: 15
                    color: Skin.palette.label
                }
                Text {
                    objectName: "duplicateFilesView.stateLabel"
                    text: card.presenter.stateLabel
                    font.family: card.fontFamily
                    font.pixelSize: Skin.style.size.cardTitle
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                }
            }
            Text {
                objectName: "duplicateFilesView.stateDescription"
                width: parent.width
                text: card.presenter.stateDescription
                wrapMode: Text.Wrap
                font.family: card.fontFamily
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.secondaryLabel
            }
            Rectangle {
                width: parent.width
                height: 1
                color: Skin.palette.separator
            }
            DuplicateNote {
                text: Texts.t("保留文件不参与清理选择")
                fontFamily: card.fontFamily
            }
        }
    }
}
