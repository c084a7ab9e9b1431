pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The guide's second step: why access to the protected places matters, the last probe's
// answer, a re-check and the way on with or without access. On Linux the probe answers
// granted unless a sandbox hides the home folder, and there is no settings pane to open.
Item {
    id: step
    // Takes the focus when the step is shown, so Return moves on.
    readonly property Item defaultButton: continueButton

    required property OnboardingGuide guide
    readonly property OnboardingPresenter presenter: guide.presenter
    readonly property bool granted: presenter.accessGranted
    readonly property color stateColor: granted ? guide.green
                                                : presenter.accessDenied ? guide.orange : guide.secondaryText

    objectName: "onboardingPermission"

    OnboardingPane {
        id: panel
        objectName: "onboardingPermission.panel"
        edge: "leading"
        width: 300
        height: parent.height
        fills: [step.guide.dark ? SkinKit.fade(Skin.palette.fixed.white, 0.035) : Skin.palette.fixed.onboardingFrost]

        Repeater {
            model: [[260, 0.14], [195, 0.2]]
            // The line is centred on the circle's outline.
            delegate: Rectangle {
                required property var modelData
                anchors.centerIn: parent
                width: modelData[0] + 1
                height: width
                radius: width / 2
                color: "transparent"
                border.width: 1
                border.color: step.guide.tint(step.guide.orange, modelData[1])
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: 128
            height: 128
            radius: 64
            color: step.guide.tint(step.guide.orange, 0.1)
        }
        SkinSymbol {
            id: panelSymbol
            objectName: "onboardingPermission.panelSymbol"
            anchors.centerIn: parent
            name: step.granted ? "checkmark.shield.fill" : "lock.shield.fill"
            size: 54
            color: step.granted ? step.guide.green : step.guide.orange

            // Once access turns to or from granted, the symbol keeps pulsing.
            SequentialAnimation on opacity {
                id: pulse
                running: false
                loops: Animation.Infinite
                NumberAnimation { to: 0.35; duration: 500; easing.type: Easing.InOutQuad }
                NumberAnimation { to: 1.0; duration: 500; easing.type: Easing.InOutQuad }
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 42
            text: "SYSTEM.ACCESS // LOCAL"
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.fine
            font.bold: true
            color: step.guide.secondaryText
        }
    }

    // The symbol pulses whenever access turns to or from granted.
    onGrantedChanged: {
        if (!guide.reduceMotion)
            pulse.restart()
    }
    Connections {
        target: step.guide
        function onReduceMotionChanged() {
            if (step.guide.reduceMotion) {
                pulse.stop()
                panelSymbol.opacity = 1
            }
        }
    }

    OnboardingPane {
        edge: "trailing"
        x: panel.width
        width: parent.width - panel.width
        height: parent.height
        fills: [step.guide.columnWhite]

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 28
            spacing: 13

            Text {
                objectName: "onboardingPermission.title"
                text: Texts.t("确认主文件夹可读取")
                textFormat: Text.PlainText
                font.family: step.guide.titleFont
                font.pixelSize: Skin.style.display.stepTitle
                font.bold: true
                color: step.guide.primaryText
            }
            Text {
                text: Texts.t("扫描按文件权限读取主文件夹里的缓存、日志、邮件附件、浏览器记录与废纸篓。")
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.secondary
                color: step.guide.secondaryText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            // The state pill.
            Rectangle {
                objectName: "onboardingPermission.pill"
                implicitWidth: pill.implicitWidth + 20
                implicitHeight: pill.implicitHeight + 12
                radius: height / 2
                color: step.guide.tint(step.stateColor, 0.08)
                Row {
                    id: pill
                    anchors.centerIn: parent
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 6
                        height: 6
                        radius: 3
                        color: step.stateColor
                    }
                    Text {
                        objectName: "onboardingPermission.stateTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: step.presenter.accessTitle
                        textFormat: Text.PlainText
                        font.family: Fonts.sans
                        font.pixelSize: Skin.style.size.secondary
                        font.weight: Font.DemiBold
                        color: step.stateColor
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: step.presenter.accessNote !== ""
                        text: "·"
                        font.family: Fonts.sans
                        color: step.guide.secondaryText
                    }
                    Text {
                        objectName: "onboardingPermission.stateNote"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text !== ""
                        text: step.presenter.accessNote
                        textFormat: Text.PlainText
                        font.family: Fonts.sans
                        font.pixelSize: Skin.style.size.small
                        color: step.guide.secondaryText
                    }
                }
            }

            GridLayout {
                columns: 2
                rowSpacing: 7
                columnSpacing: 8
                Layout.fillWidth: true
                Repeater {
                    model: [["internaldrive", "应用缓存"], ["envelope", "邮件附件"],
                            ["globe", "浏览器记录"], ["trash", "废纸篓"]]
                    delegate: SkinSurface {
                        id: item
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.minimumWidth: 10
                        implicitHeight: 30
                        implicitWidth: itemRow.implicitWidth + 18
                        shape: SkinSurface.ContinuousRect
                        radius: 7
                        fills: [step.guide.rowFill]
                        RowLayout {
                            id: itemRow
                            anchors.fill: parent
                            anchors.leftMargin: 9
                            anchors.rightMargin: 9
                            spacing: 6
                            SkinSymbol {
                                name: item.modelData[0]
                                size: 10
                                color: step.guide.accent
                            }
                            Text {
                                text: Texts.t(item.modelData[1])
                                textFormat: Text.PlainText
                                font.family: Fonts.sans
                                font.pixelSize: Skin.style.size.small
                                font.weight: Font.Medium
                                color: step.guide.primaryText
                            }
                            Item { Layout.fillWidth: true }
                            SkinSymbol {
                                objectName: "onboardingPermission.mark"
                                name: step.granted ? "checkmark.circle.fill" : "circle"
                                size: 9
                                color: step.granted ? step.guide.green : step.guide.tint(step.guide.secondaryText, 0.45)
                            }
                        }
                    }
                }
            }

            Text {
                text: Texts.t("读不到的位置会被跳过，扫描、清理和恢复照常可用。")
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.small
                color: step.guide.secondaryText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Text {
                objectName: "onboardingPermission.restartHint"
                visible: step.presenter.showsRestartHint
                text: Texts.t("如果刚授权后状态没有更新，请退出并重新打开 Corvane。")
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.tag
                color: Skin.palette.orange
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Item {
                Layout.fillHeight: true
                Layout.minimumHeight: 8
            }
            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                SkinButton {
                    objectName: "onboardingPermission.recheck"
                    text: Texts.t("重新检测")
                    onClicked: step.presenter.recheck()
                }
                Item { Layout.fillWidth: true }
                OnboardingTextButton {
                    objectName: "onboardingPermission.later"
                    text: Texts.t("稍后")
                    pixelSize: Skin.style.size.secondary
                    textColor: step.guide.secondaryText
                    onClicked: step.presenter.advance()
                }
                SkinButton {
                    id: continueButton
                    objectName: "onboardingPermission.continue"
                    primary: true
                    text: Texts.t("继续")
                    onClicked: step.presenter.advance()
                }
            }
        }
    }
}
