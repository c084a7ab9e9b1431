pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The guide's first step: the brand panel and what the application promises.
Item {
    id: step
    // Takes the focus when the step is shown, so Return moves on.
    readonly property Item defaultButton: startButton

    required property OnboardingGuide guide

    objectName: "onboardingWelcome"

    OnboardingPane {
        id: brand
        objectName: "onboardingWelcome.brand"
        edge: "leading"
        width: 300
        height: parent.height
        fills: [{ stops: [0, Skin.palette.fixed.onboardingDeep, 0.5, Skin.palette.fixed.onboardingBlue,
                          1, Skin.palette.fixed.onboardingTeal],
                  direction: SkinSurface.Diagonal }]

        Repeater {
            model: [[300, 0.11], [225, 0.08], [150, 0.06]]
            // The line is centred on the circle's outline.
            delegate: Rectangle {
                required property var modelData
                anchors.centerIn: parent
                width: modelData[0] + 1
                height: width
                radius: width / 2
                color: "transparent"
                border.width: 1
                border.color: SkinKit.fade(Skin.palette.fixed.white, modelData[1])
            }
        }

        Column {
            anchors.centerIn: parent
            spacing: 16

            // The application's icon, its shadow cast by the icon's own tile.
            Item {
                objectName: "onboardingWelcome.icon"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 106
                height: 106
                SkinSurface {
                    anchors.fill: parent
                    anchors.margins: -40
                    inset: 40 + parent.width * 16 / 256
                    shape: SkinSurface.ContinuousRect
                    radius: parent.width * 52 / 256
                    shadows: [{ color: SkinKit.fade(Skin.palette.fixed.black, 0.3), radius: 18, x: 0, y: 9 }]
                }
                Image {
                    anchors.fill: parent
                    source: "qrc:/app/corvane.svg"
                    sourceSize.width: 212
                    sourceSize.height: 212
                    fillMode: Image.Stretch
                    smooth: true
                    mipmap: true
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "CORVANE"
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.section
                font.weight: Font.Black
                font.letterSpacing: 2.2
                color: "white"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Texts.t("清单式 Linux 清理")
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.secondary
                color: SkinKit.fade(Skin.palette.fixed.white, 0.68)
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 4
                spacing: 5
                SkinSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "lock.fill"
                    size: 8
                    color: SkinKit.fade(Skin.palette.fixed.white, 0.58)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Texts.t("本地处理")
                    textFormat: Text.PlainText
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.tag
                    font.weight: Font.DemiBold
                    color: SkinKit.fade(Skin.palette.fixed.white, 0.58)
                }
            }
        }
    }

    OnboardingPane {
        edge: "trailing"
        x: brand.width
        width: parent.width - brand.width
        height: parent.height
        fills: [step.guide.columnWhite]

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 32
            spacing: 14

            Text {
                objectName: "onboardingWelcome.title"
                text: Texts.t("先认识一下 Corvane")
                textFormat: Text.PlainText
                font.family: step.guide.titleFont
                font.pixelSize: Skin.style.display.welcomeTitle
                font.bold: true
                color: step.guide.primaryText
            }
            Text {
                text: Texts.t("不是一键加速，而是一份你能看懂、能核对、能反悔的清理清单。")
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.emphasis
                color: step.guide.secondaryText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Column {
                topPadding: 4
                spacing: 8
                Repeater {
                    model: [
                        ["magnifyingglass", "本机扫描", "文件路径不上传，也不上云"],
                        ["arrow.uturn.backward", "默认可恢复", "废纸篓保留 30 天，可找回"],
                        ["checkmark.shield", "逐项确认", "风险、来源、后果都写清楚"],
                    ]
                    delegate: OnboardingFeatureRow {
                        required property var modelData
                        guide: step.guide
                        symbol: modelData[0]
                        title: Texts.t(modelData[1])
                        subtitle: Texts.t(modelData[2])
                    }
                }
            }
            Item {
                Layout.fillHeight: true
                Layout.minimumHeight: 10
            }
            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                OnboardingTextButton {
                    objectName: "onboardingWelcome.overview"
                    text: Texts.t("先看看总览")
                    pixelSize: Skin.style.size.running
                    textColor: step.guide.secondaryText
                    onClicked: step.guide.finishWithoutScan()
                }
                Item { Layout.fillWidth: true }
                SkinButton {
                    id: startButton
                    objectName: "onboardingWelcome.start"
                    large: true
                    primary: true
                    text: Texts.t("开始设置")
                    onClicked: step.guide.presenter.advance()
                }
            }
        }
    }
}
