pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The guide's third step: a quick or a full first scan, the promise that results are only
// shown, and an illustration of what a scan reports. The choice lives in the model (written
// through the presenter).
Item {
    id: step
    // Takes the focus when the step is shown, so Return moves on.
    readonly property Item defaultButton: continueButton

    required property OnboardingGuide guide
    readonly property OnboardingPresenter presenter: guide.presenter

    objectName: "onboardingScan"

    OnboardingPane {
        id: textColumn
        edge: "leading"
        width: parent.width - preview.width
        height: parent.height
        fills: [step.guide.columnWhite]

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 30
            spacing: 13

            Text {
                objectName: "onboardingScan.title"
                text: Texts.t("开始第一次扫描")
                textFormat: Text.PlainText
                font.family: step.guide.titleFont
                font.pixelSize: Skin.style.display.figure
                font.bold: true
                color: step.guide.primaryText
            }
            Text {
                text: Texts.t("先看看能回收多少空间，再逐项决定。")
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.running
                color: step.guide.secondaryText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            // Each choice says only what its scan does: the quick one leaves out the duplicate
            // search, app leftovers and the user's folder rules, and nothing else.
            ColumnLayout {
                spacing: 8
                Layout.fillWidth: true
                // One group of radio choices: the arrows move to the other choice and choose it.
                OnboardingScanChoice {
                    id: quickChoice
                    objectName: "onboardingScan.quick"
                    guide: step.guide
                    text: Texts.t("快速扫描")
                    subtitle: Texts.t("内置清理规则与大文件")
                    selected: step.presenter.quickScan
                    onClicked: step.presenter.quickScan = true
                    Layout.fillWidth: true
                    Keys.onDownPressed: fullChoice.choose()
                    Keys.onRightPressed: fullChoice.choose()
                }
                OnboardingScanChoice {
                    id: fullChoice
                    objectName: "onboardingScan.full"
                    guide: step.guide
                    text: Texts.t("完整扫描")
                    subtitle: Texts.t("另查应用残留、自定义文件夹与设置的重复文件夹")
                    selected: !step.presenter.quickScan
                    onClicked: step.presenter.quickScan = false
                    Layout.fillWidth: true
                    Keys.onUpPressed: quickChoice.choose()
                    Keys.onLeftPressed: quickChoice.choose()
                }
            }
            Row {
                spacing: 5
                SkinSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark.circle.fill"
                    size: 9
                    color: step.guide.green
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Texts.t("扫描结果只会展示，不会自动删除")
                    textFormat: Text.PlainText
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.small
                    color: step.guide.secondaryText
                }
            }
            Item {
                Layout.fillHeight: true
                Layout.minimumHeight: 8
            }
            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                OnboardingTextButton {
                    objectName: "onboardingScan.overview"
                    text: Texts.t("先看看总览")
                    pixelSize: Skin.style.size.secondary
                    textColor: step.guide.secondaryText
                    onClicked: step.guide.finishWithoutScan()
                }
                Item { Layout.fillWidth: true }
                SkinButton {
                    id: continueButton
                    objectName: "onboardingScan.continue"
                    primary: true
                    text: Texts.t("继续")
                    onClicked: step.presenter.advance()
                }
            }
        }
    }

    // A fixed illustration: it measures nothing.
    OnboardingPane {
        id: preview
        objectName: "onboardingScan.preview"
        edge: "trailing"
        x: textColumn.width
        width: 280
        height: parent.height
        fills: [step.guide.dark ? SkinKit.fade(Skin.palette.fixed.white, 0.035) : Skin.palette.fixed.onboardingMist]

        Column {
            anchors.centerIn: parent
            width: parent.width - 40
            spacing: 12

            Item {
                width: parent.width
                height: previewTitle.implicitHeight
                Text {
                    id: previewTitle
                    text: Texts.t("扫描预览")
                    textFormat: Text.PlainText
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.secondary
                    font.bold: true
                    color: step.guide.primaryText
                }
                Text {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: Texts.t("示意")
                    textFormat: Text.PlainText
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.tag
                    color: step.guide.secondaryText
                }
            }
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 138
                height: 138
                // The track: a 12-point line centred on the ring's outline.
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -6
                    radius: width / 2
                    color: "transparent"
                    border.width: 12
                    border.color: step.guide.tint(step.guide.accent, 0.1)
                }
                // The start of the arc: a round dot on the track at its top.
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: -6
                    width: 12
                    height: 12
                    radius: 6
                    color: step.guide.accent
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 3
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "—"
                        font.family: Fonts.rounded
                        font.pixelSize: Skin.style.display.figure
                        font.bold: true
                        color: step.guide.secondaryText
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: Texts.t("扫描后显示")
                        textFormat: Text.PlainText
                        font.family: Fonts.sans
                        font.pixelSize: Skin.style.size.tag
                        color: step.guide.secondaryText
                    }
                }
            }
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 7
                Repeater {
                    model: [[step.guide.accent, "缓存"], [step.guide.sky, "日志"], [step.guide.orange, "废纸篓"]]
                    delegate: Item {
                        id: stat
                        required property var modelData
                        width: 190
                        height: statTitle.implicitHeight
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 6
                            height: 6
                            radius: 3
                            color: stat.modelData[0]
                        }
                        Text {
                            id: statTitle
                            x: 12
                            text: Texts.t(stat.modelData[1])
                            textFormat: Text.PlainText
                            font.family: Fonts.sans
                            font.pixelSize: Skin.style.size.small
                            color: step.guide.secondaryText
                        }
                        Text {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: Texts.t("扫描后统计")
                            textFormat: Text.PlainText
                            font.family: Fonts.sans
                            font.pixelSize: Skin.style.size.tag
                            color: step.guide.secondaryText
                        }
                    }
                }
            }
        }
    }
}
