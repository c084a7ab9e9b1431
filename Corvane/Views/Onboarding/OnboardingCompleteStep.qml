import QtQuick
import QtQuick.Layouts
import Corvane

// The guide's last step: ready, two promises and the access state, and the first scan.
OnboardingPane {
    id: step
    // Takes the focus when the step is shown, so Return moves on.
    readonly property Item defaultButton: startButton

    required property OnboardingGuide guide
    readonly property OnboardingPresenter presenter: guide.presenter

    objectName: "onboardingComplete"
    edge: "both"
    fills: [guide.columnWhite]

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 30
        spacing: 12

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 10
        }
        Item {
            objectName: "onboardingComplete.badge"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 92
            implicitHeight: 92
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: step.guide.tint(step.guide.green, 0.1)
            }
            // The outline is centred on the disc's edge.
            Rectangle {
                anchors.fill: parent
                anchors.margins: -0.5
                radius: width / 2
                color: "transparent"
                border.width: 1
                border.color: step.guide.tint(step.guide.green, 0.25)
            }
            SkinSymbol {
                anchors.centerIn: parent
                name: "checkmark"
                size: 34
                color: step.guide.green
            }
        }
        Text {
            objectName: "onboardingComplete.title"
            Layout.alignment: Qt.AlignHCenter
            text: Texts.t("已经准备好了")
            textFormat: Text.PlainText
            font.family: step.guide.titleFont
            font.pixelSize: Skin.style.display.figureLarge
            font.bold: true
            color: step.guide.primaryText
        }
        Text {
            Layout.fillWidth: true
            text: Texts.t("现在可以开始第一次扫描，所有结果都会先展示，再逐项确认。")
            textFormat: Text.PlainText
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.running
            color: step.guide.secondaryText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            Layout.fillWidth: true
            Layout.maximumWidth: 360
            spacing: 7
            OnboardingSummaryRow {
                guide: step.guide
                symbol: "checkmark.circle.fill"
                symbolColor: step.guide.green
                title: Texts.t("本机扫描")
                value: Texts.t("不上传路径")
            }
            OnboardingSummaryRow {
                guide: step.guide
                symbol: "arrow.uturn.backward.circle.fill"
                symbolColor: step.guide.accent
                title: Texts.t("30 天恢复")
                value: Texts.t("废纸篓保留")
            }
            OnboardingSummaryRow {
                objectName: "onboardingComplete.access"
                guide: step.guide
                symbol: "lock.shield.fill"
                symbolColor: step.presenter.accessGranted ? step.guide.green : step.guide.orange
                title: Texts.t("主文件夹访问")
                value: step.presenter.accessSummary
            }
        }
        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 8
        }
        SkinButton {
            id: startButton
            objectName: "onboardingComplete.start"
            large: true
            Layout.alignment: Qt.AlignHCenter
            primary: true
            text: Texts.t("开始第一次扫描")
            onClicked: step.guide.finishAndScan()
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: Texts.t("之后可在设置里重新查看权限状态")
            textFormat: Text.PlainText
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.small
            color: step.guide.secondaryText
        }
    }
}
