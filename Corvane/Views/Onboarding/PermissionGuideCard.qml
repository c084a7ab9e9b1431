import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane

// The overview's banner that asks for access to the protected places outside the guide.
// The page decides whether it shows (OnboardingModel.showsPermissionCard); the card only
// re-checks or puts itself away for good, through the guide's presenter. Only "重新检测" takes
// the skin's colour.
Item {
    id: card

    required property OnboardingModel model
    readonly property alias presenter: presenter
    readonly property color orange: Skin.palette.fixed.onboardingOrange

    objectName: "permissionGuideCard"

    OnboardingPresenter {
        id: presenter
        model: card.model
    }
    implicitHeight: row.implicitHeight + 22

    // The border is centred on the ground's outline.
    SkinSurface {
        anchors.fill: parent
        anchors.margins: -1
        inset: 1
        shape: SkinSurface.ContinuousRect
        radius: 10
        fills: [Qt.alpha(card.orange, 0.055)]
        stroke: Qt.alpha(card.orange, 0.18)
        strokeWidth: 1
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 11
        spacing: 10

        SkinSurface {
            implicitWidth: 34
            implicitHeight: 34
            shape: SkinSurface.ContinuousRect
            radius: 8
            fills: [Qt.alpha(card.orange, 0.1)]
            SkinSymbol {
                anchors.centerIn: parent
                name: "lock.shield.fill"
                size: 16
                color: card.orange
            }
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Text {
                text: Texts.t("无法读取主文件夹")
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.running
                font.weight: Font.DemiBold
                color: Skin.palette.label
            }
            Text {
                text: Texts.t("缓存、邮件附件、浏览器记录与废纸篓都在这里。")
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.small
                color: Skin.palette.secondaryLabel
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Item {
            Layout.minimumWidth: 8
        }
        // No settings pane grants this access on Linux, so there is nothing to open.
        OnboardingTextButton {
            objectName: "permissionGuideCard.open"
            visible: card.presenter.hasAccessSettingsPane
            text: Texts.t("去授权")
            pixelSize: Skin.style.size.small
            weight: Font.DemiBold
            textColor: "white"
            leftPadding: 10
            rightPadding: 10
            implicitHeight: 26
            background: SkinSurface {
                shape: SkinSurface.ContinuousRect
                radius: 6
                fills: [card.orange]
            }
        }
        OnboardingTextButton {
            objectName: "permissionGuideCard.recheck"
            text: Texts.t("重新检测")
            pixelSize: Skin.style.size.small
            textColor: Skin.palette.accent
            onClicked: card.presenter.recheck()
        }
        T.AbstractButton {
            id: dismiss
            objectName: "permissionGuideCard.dismiss"
            implicitWidth: 20
            implicitHeight: 20
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: Texts.t("稍后")
            onClicked: card.presenter.dismissPermissionCard()
            contentItem: Item {
                SkinSymbol {
                    anchors.centerIn: parent
                    name: "xmark"
                    size: 9
                    color: Skin.palette.secondaryLabel
                    opacity: dismiss.pressed ? 0.6 : 1
                }
            }
            SkinToolTip {
                visible: dismiss.hovered
                text: Texts.t("稍后")
            }
            SkinFocusRing {
                control: dismiss
            }
        }
    }
}
