pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The main area without results: the introduction before the first scan, the progress card
// while a scan has found nothing yet, and the card of a scan that found nothing to clean.
Item {
    id: card

    required property AIToolsPagePresenter presenter
    required property AIToolsDress dress

    readonly property string state: presenter.mainState

    objectName: "aiToolsView.stateCard"

    ColumnLayout {
        objectName: "aiToolsView.intro"
        visible: card.state === "intro"
        anchors.centerIn: parent
        width: parent.width - 56
        spacing: 13

        SkinSurface {
            implicitWidth: 56
            implicitHeight: 56
            shape: SkinSurface.ContinuousRect
            radius: 16
            fills: [SkinKit.fade(Skin.palette.accent, 0.09)]
            Layout.alignment: Qt.AlignHCenter
            SkinSymbol {
                anchors.centerIn: parent
                width: size
                height: size
                size: Skin.style.display.stepTitle
                name: "sparkles"
                color: Skin.palette.accent
            }
        }
        Text {
            text: Texts.t("整理缓存，保留你的工作")
            textFormat: Text.PlainText
            font.family: card.dress.headingFamily
            font.pixelSize: Skin.style.size.prominent
            font.weight: Font.DemiBold
            color: Skin.palette.label
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            text: Texts.t("检查三款 AI 工具的缓存、更新下载和旧诊断日志，扫描完成后由你决定清理内容。")
            textFormat: Text.PlainText
            font.family: card.dress.pageFamily
            font.pixelSize: Skin.style.size.running
            color: Skin.palette.secondaryLabel
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.maximumWidth: 380
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignHCenter
        }
        Row {
            spacing: 12
            Layout.alignment: Qt.AlignHCenter
            Repeater {
                model: [["Codex", "chevron.left.forwardslash.chevron.right"], ["Claude", "asterisk"],
                    ["DeepSeek Harness", "waveform.path.ecg"]]
                delegate: Row {
                    id: toolLabel
                    required property var modelData
                    spacing: 4
                    SkinSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        width: size
                        height: size
                        size: Skin.style.size.secondary
                        name: toolLabel.modelData[1]
                        color: Skin.palette.secondaryLabel
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: toolLabel.modelData[0]
                        textFormat: Text.PlainText
                        font.family: card.dress.pageFamily
                        font.pixelSize: Skin.style.size.secondary
                        color: Skin.palette.secondaryLabel
                    }
                }
            }
        }
        SkinButton {
            objectName: "aiToolsView.introScan"
            primary: true
            text: Texts.t("扫描 AI 工具")
            symbol: "arrow.clockwise"
            onClicked: card.presenter.startScan()
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            text: Texts.t("不会读取会话或聊天正文；运行中的工具会被跳过。")
            textFormat: Text.PlainText
            font.family: card.dress.pageFamily
            font.pixelSize: Skin.style.size.secondary
            color: Skin.palette.secondaryLabel
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.maximumWidth: 380
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignHCenter
        }
    }

    ColumnLayout {
        objectName: "aiToolsView.scanning"
        visible: card.state === "scanning"
        anchors.centerIn: parent
        width: parent.width - 60
        spacing: 12

        SkinSpinner {
            running: card.state === "scanning"
            implicitWidth: 32
            implicitHeight: 32
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            text: card.presenter.progressTitle
            textFormat: Text.PlainText
            font.family: card.dress.pageFamily
            font.pixelSize: Skin.style.size.cardTitle
            font.weight: Font.DemiBold
            color: Skin.palette.label
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            text: card.presenter.visitedText
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.secondary
            color: Skin.palette.secondaryLabel
            Layout.alignment: Qt.AlignHCenter
        }
        SkinButton {
            objectName: "aiToolsView.cancelScan"
            text: Texts.t("取消扫描")
            onClicked: card.presenter.cancelScan()
            Layout.alignment: Qt.AlignHCenter
        }
    }

    ColumnLayout {
        objectName: "aiToolsView.empty"
        visible: card.state === "empty"
        anchors.centerIn: parent
        width: parent.width - 60
        spacing: 12

        SkinSurface {
            implicitWidth: 54
            implicitHeight: 54
            shape: SkinSurface.ContinuousRect
            radius: 15
            fills: [SkinKit.fade(Skin.palette.green, 0.09)]
            Layout.alignment: Qt.AlignHCenter
            SkinSymbol {
                anchors.centerIn: parent
                width: size
                height: size
                size: Skin.style.display.stepTitle
                name: "checkmark.seal"
                color: Skin.palette.green
            }
        }
        Text {
            text: Texts.t("没有发现可清理的缓存或旧日志")
            textFormat: Text.PlainText
            font.family: card.dress.headingFamily
            font.pixelSize: Skin.style.display.chipFigure
            font.weight: Font.DemiBold
            color: Skin.palette.label
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            text: Texts.t("已检查的工具都保留了会话、配置与工作成果。退出相关工具后可以重新扫描。")
            textFormat: Text.PlainText
            font.family: card.dress.pageFamily
            font.pixelSize: Skin.style.size.running
            color: Skin.palette.secondaryLabel
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.maximumWidth: 390
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignHCenter
        }
        SkinButton {
            objectName: "aiToolsView.rescan"
            text: Texts.t("重新扫描")
            symbol: "arrow.clockwise"
            onClicked: card.presenter.startScan()
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
