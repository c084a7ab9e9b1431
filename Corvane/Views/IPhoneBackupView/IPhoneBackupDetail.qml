import QtQuick
import QtQuick.Layouts
import Corvane

// The chosen backup: device and encryption, size and share, last backup, identifier and
// folder with copy buttons, the warnings, and the two actions. It only asks; the page
// confirms the move.
ColumnLayout {
    id: detail

    property IPhoneBackupPagePresenter presenter
    property IPhoneBackupDress dress
    property color accent
    property color panelFill
    readonly property string family: dress ? dress.pageFamily : Fonts.sans

    objectName: "iphoneBackupView.detail"
    spacing: 14

    Text {
        objectName: "iphoneBackupView.detailPrompt"
        visible: !detail.presenter.hasSelection
        text: Texts.t("选择一份备份查看详情")
        textFormat: Text.PlainText
        font.family: detail.family
        font.pixelSize: Skin.style.size.emphasis
        color: Skin.palette.secondaryLabel
    }

    ColumnLayout {
        visible: detail.presenter.hasSelection
        spacing: 14
        Layout.fillWidth: true

        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Text {
                    objectName: "iphoneBackupView.detailName"
                    Layout.fillWidth: true
                    text: detail.presenter.detailName
                    textFormat: Text.PlainText
                    font.family: detail.family
                    font.pixelSize: Skin.style.display.chipFigure
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                    wrapMode: Text.Wrap
                }
                Text {
                    Layout.fillWidth: true
                    text: detail.presenter.detailModelLine
                    textFormat: Text.PlainText
                    font.family: detail.family
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                }
            }
            Rectangle {
                readonly property color tone: detail.presenter.detailEncrypted ? Skin.palette.green : Skin.palette.orange
                Layout.alignment: Qt.AlignTop
                implicitWidth: encryption.implicitWidth + 14
                implicitHeight: encryption.implicitHeight + 6
                radius: height / 2
                color: SkinKit.fade(tone, 0.12)
                Text {
                    id: encryption
                    anchors.centerIn: parent
                    text: detail.presenter.detailEncrypted ? Texts.t("已加密") : Texts.t("未加密")
                    textFormat: Text.PlainText
                    font.family: detail.family
                    font.pixelSize: Skin.style.size.small
                    font.weight: Font.DemiBold
                    color: parent.tone
                }
            }
        }

        ColumnLayout {
            spacing: 4
            RowLayout {
                spacing: 8
                Text {
                    objectName: "iphoneBackupView.detailSize"
                    Layout.alignment: Qt.AlignBaseline
                    text: detail.presenter.detailSizeText
                    textFormat: Text.PlainText
                    font.family: Fonts.rounded
                    font.pixelSize: Skin.style.display.aboutTitle
                    font.bold: true
                    color: Skin.palette.label
                }
                Rectangle {
                    visible: detail.presenter.showsDetailShare
                    // On the size figure's baseline.
                    Layout.alignment: Qt.AlignBaseline
                    baselineOffset: share.y + share.baselineOffset
                    implicitWidth: share.implicitWidth + 14
                    implicitHeight: share.implicitHeight + 6
                    radius: height / 2
                    color: detail.panelFill
                    Text {
                        id: share
                        anchors.centerIn: parent
                        text: detail.presenter.detailShareText
                        textFormat: Text.PlainText
                        font.family: detail.family
                        font.pixelSize: Skin.style.size.secondary
                        font.weight: Font.Medium
                        color: Skin.palette.secondaryLabel
                    }
                }
            }
            Text {
                text: Texts.t("备份大小")
                textFormat: Text.PlainText
                font.family: detail.family
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Skin.palette.separator
        }

        ColumnLayout {
            spacing: 10
            Layout.fillWidth: true
            IPhoneBackupInfoRow {
                label: Texts.t("最近备份")
                value: detail.presenter.detailDateText
                family: detail.family
            }
            IPhoneBackupInfoRow {
                label: Texts.t("设备标识")
                value: detail.presenter.detailShortID
                family: detail.family
                copyField: "udid"
                copied: detail.presenter.copiedField === "udid"
                onCopyRequested: detail.presenter.copyIdentifier()
            }
            IPhoneBackupInfoRow {
                label: Texts.t("路径")
                value: detail.presenter.detailPathText
                family: Fonts.mono
                copyField: "path"
                copied: detail.presenter.copiedField === "path"
                onCopyRequested: detail.presenter.copyPath()
            }
        }

        IPhoneBackupWarning {
            objectName: "iphoneBackupView.unencryptedWarning"
            visible: detail.presenter.showsUnencryptedWarning
            Layout.fillWidth: true
            title: Texts.t("未加密备份")
            explanation: Texts.t("这个备份没有加密。任何能读取备份目录的人都可以查看其中的数据；建议删除并重新创建加密备份。")
            family: detail.family
        }
        IPhoneBackupWarning {
            objectName: "iphoneBackupView.staleWarning"
            visible: detail.presenter.showsStaleWarning
            Layout.fillWidth: true
            title: Texts.f("最近备份超过 %lld 天", [30])
            explanation: Texts.t("建议连接设备并创建新备份；旧备份仍可保留。")
            family: detail.family
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            IPhoneBackupActionButton {
                id: revealButton
                objectName: "iphoneBackupView.reveal"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                family: detail.family
                classicStyle: detail.dress ? detail.dress.roundedActions : false
                text: Texts.t("文件管理器")
                symbol: "folder"
                onClicked: detail.presenter.reveal()
                HoverHandler {
                    id: revealHover
                }
                SkinToolTip {
                    visible: revealHover.hovered
                    text: Texts.t("在文件管理器中显示")
                }
            }
            IPhoneBackupActionButton {
                objectName: "iphoneBackupView.trash"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                family: detail.family
                classicStyle: detail.dress ? detail.dress.roundedActions : false
                danger: true
                text: Texts.t("移到废纸篓")
                symbol: "trash"
                enabled: detail.presenter.trashEnabled
                onClicked: detail.presenter.requestTrash()
            }
        }

        Text {
            Layout.fillWidth: true
            text: Texts.t("移到废纸篓后可在删除历史中恢复；清空废纸篓后无法恢复。")
            textFormat: Text.PlainText
            font.family: detail.family
            font.pixelSize: Skin.style.size.secondary
            color: Skin.palette.secondaryLabel
            wrapMode: Text.Wrap
        }
    }
}
