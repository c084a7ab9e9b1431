import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// Below the list: the notice about entries that need administrator rights, else the outcome
// of the last deletion (green, or red with the failures and the file manager hint).
Item {
    id: slot

    property TrashPagePresenter presenter
    property string message
    property bool isError: false

    readonly property TrashDress dress: TrashSkin.dress(Skin.style)
    readonly property bool showsNotice: presenter && presenter.showsAuthorizationNotice

    signal reviewAuthorization()
    signal revealFailed()

    objectName: "trashView.messageSlot"
    implicitHeight: showsNotice ? notice.implicitHeight + 24 : box.implicitHeight + 20

    SkinSurface {
        anchors.fill: parent
        shape: slot.dress.cardShape
        radius: slot.dress.cardRadius
        cut: slot.dress.cut
        fills: [SkinKit.fade(slot.showsNotice ? Skin.palette.orange : slot.isError ? Skin.palette.red : Skin.palette.green,
                             slot.showsNotice ? 0.06 : 0.07)]
    }

    RowLayout {
        id: notice
        objectName: "trashView.authorizationNotice"
        visible: slot.showsNotice
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 11
        SkinSymbol {
            implicitWidth: 19
            implicitHeight: 19
            size: 19
            name: "lock.shield"
            color: Skin.palette.orange
        }
        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            Text {
                objectName: "trashView.authorizationNoticeTitle"
                text: slot.presenter ? slot.presenter.authorizationNoticeTitle : ""
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                font.weight: Font.Medium
                color: Skin.palette.label
            }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: slot.presenter ? slot.presenter.authorizationNoticeDetail : ""
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
            }
        }
        TrashUtilityButton {
            objectName: "trashView.reviewAuthorization"
            visible: slot.presenter && slot.presenter.showsReviewButton
            compact: true
            text: Texts.t("查看待授权项目")
            enabled: slot.presenter && !slot.presenter.isBusy
            onClicked: slot.reviewAuthorization()
        }
    }

    ColumnLayout {
        id: box
        visible: !slot.showsNotice
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: slot.isError ? 40 : 18
            ScrollBar.vertical.policy: contentHeight > height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            TextEdit {
                objectName: "trashView.message"
                width: box.width - 12
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: slot.message
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                color: slot.isError ? Skin.palette.red : Skin.palette.green
            }
        }
        RowLayout {
            visible: slot.presenter && slot.presenter.showsFinderHint
            Layout.fillWidth: true
            spacing: 12
            Text {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Texts.t("若提示没有访问许可，请在文件管理器中删除，并按系统提示授权。")
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
            }
            TrashUtilityButton {
                objectName: "trashView.revealFailed"
                compact: true
                text: Texts.t("在文件管理器中显示")
                symbol: "folder"
                enabled: slot.presenter && !slot.presenter.isBusy
                onClicked: slot.revealFailed()
            }
        }
    }
}
