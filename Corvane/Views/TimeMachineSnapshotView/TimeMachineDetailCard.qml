pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The detail card of the chosen snapshot: its fields, the size note, its identifiers
// (folded), the deletion note and the delete button.
SkinCard {
    id: card

    property TimeMachinePagePresenter presenter
    property SpotlightDress dress
    property bool showsIdentity: false

    objectName: "timeMachineView.detail"
    cornerRadius: 14
    padding: 18

    // The rows' ids make the content immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 18
        Text {
            text: Texts.t("快照详情")
            font.family: card.dress.pageFamily
            font.pixelSize: Skin.style.text.headline.size
            font.weight: Skin.style.text.headline.weight
            color: Skin.palette.label
        }
        Repeater {
            model: {
                if (!card.presenter.hasSelection)
                    return []
                const fields = [
                    [Texts.t("创建时间"), card.presenter.createdText],
                    [Texts.t("所在卷"), card.presenter.volumeText],
                    [Texts.t("类型"), Texts.t("snapper 本地快照")]
                ]
                if (card.presenter.descriptionText.length > 0)
                    fields.push([Texts.t("描述"), card.presenter.descriptionText])
                fields.push([Texts.t("独占大小"), card.presenter.sizeText])
                return fields
            }
            delegate: ColumnLayout {
                id: field
                required property var modelData
                Layout.fillWidth: true
                spacing: 4
                Text {
                    text: field.modelData[0]
                    font.family: card.dress.pageFamily
                    font.pixelSize: Skin.style.text.caption.size
                    color: Skin.palette.secondaryLabel
                }
                TextEdit {
                    Layout.fillWidth: true
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    text: field.modelData[1]
                    font.family: card.dress.pageFamily
                    font.pixelSize: Skin.style.text.callout.size
                    color: Skin.palette.label
                }
            }
        }
        Text {
            objectName: "timeMachineView.sizeNote"
            Layout.fillWidth: true
            visible: card.presenter.hasSelection
            wrapMode: Text.Wrap
            text: card.presenter.sizeNote
            font.family: card.dress.pageFamily
            font.pixelSize: Skin.style.text.caption.size
            color: Skin.palette.secondaryLabel
        }
        ColumnLayout {
            Layout.fillWidth: true
            visible: card.presenter.hasSelection
            spacing: 8
            Text {
                objectName: "timeMachineView.identityToggle"
                text: (card.showsIdentity ? "▾ " : "▸ ") + Texts.t("快照标识")
                font.family: card.dress.pageFamily
                font.pixelSize: Skin.style.text.caption.size
                color: Skin.palette.label
                Accessible.role: Accessible.Button
                Accessible.name: Texts.t("快照标识")
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: card.showsIdentity = !card.showsIdentity
                }
            }
            // One selectable line each, 8 apart.
            ColumnLayout {
                objectName: "timeMachineView.identity"
                Layout.fillWidth: true
                visible: card.showsIdentity
                spacing: 8
                Repeater {
                    model: card.presenter.identityLines
                    delegate: TextEdit {
                        required property string modelData
                        Layout.fillWidth: true
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        textFormat: TextEdit.PlainText
                        text: modelData
                        font.family: Fonts.mono
                        font.pixelSize: Skin.style.text.caption.size
                        color: Skin.palette.label
                    }
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            visible: card.presenter.hasSelection
            implicitHeight: 1
            color: Skin.palette.separator
        }
        Text {
            objectName: "timeMachineView.deletionNote"
            Layout.fillWidth: true
            visible: card.presenter.hasSelection
            wrapMode: Text.Wrap
            text: card.presenter.deletionNote
            font.family: card.dress.pageFamily
            font.pixelSize: Skin.style.text.caption.size
            color: Skin.palette.secondaryLabel
        }
        SkinButton {
            objectName: "timeMachineView.delete"
            visible: card.presenter.hasSelection
            symbol: "trash"
            text: Texts.t("删除此快照")
            enabled: card.presenter.deleteEnabled
            onClicked: card.presenter.requestDeletion()
        }
    }
}
