import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The model's last message, until the user closes it or a new one replaces it.
SkinCard {
    id: banner

    property IPhoneBackupPagePresenter presenter
    property IPhoneBackupDress dress

    objectName: "iphoneBackupView.banner"
    cornerRadius: 12
    leftPadding: 14
    rightPadding: 14
    topPadding: 10
    bottomPadding: 10

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    contentItem: RowLayout { // qmllint disable deferred-property-id
        spacing: 10
        SkinSymbol {
            Layout.preferredWidth: size
            Layout.preferredHeight: size
            size: Skin.style.size.emphasis
            name: "checkmark.circle.fill"
            color: Skin.palette.green
        }
        Text {
            objectName: "iphoneBackupView.bannerText"
            Layout.fillWidth: true
            text: banner.presenter.bannerText
            textFormat: Text.PlainText
            font.family: banner.dress.pageFamily
            font.pixelSize: Skin.style.size.emphasis
            font.weight: Font.Medium
            color: Skin.palette.label
            wrapMode: Text.Wrap
        }
        AbstractButton {
            id: close
            objectName: "iphoneBackupView.closeBanner"
            implicitWidth: 20
            implicitHeight: 20
            focusPolicy: Qt.StrongFocus
            Accessible.name: Texts.t("关闭")
            contentItem: SkinSymbol {
                size: Skin.style.size.secondary
                name: "xmark"
                color: Skin.palette.secondaryLabel
            }
            onClicked: banner.presenter.dismissBanner()
            HoverHandler {
                id: closeHover
            }
            SkinToolTip {
                visible: closeHover.hovered
                text: Texts.t("关闭")
            }
            SkinFocusRing {
                control: close
            }
        }
    }
}
