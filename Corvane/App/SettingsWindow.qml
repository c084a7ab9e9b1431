import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The settings window ("Settings"): the skin and the general switches. It follows the
// chosen skin while open.
ApplicationWindow {
    id: window

    required property AppShell shell
    readonly property AppSettings settings: shell.settings

    objectName: "Settings"
    title: Texts.t("设置")
    Skin.skin: settings.appSkin
    color: Skin.palette.pageBackground
    width: 560
    height: 640
    minimumWidth: 480
    minimumHeight: 420
    visible: false

    component SectionTitle: Text {
        font.family: Skin.style.fonts.label
        font.pixelSize: Skin.style.size.callout
        font.weight: Font.DemiBold
        color: Skin.palette.label
        Layout.topMargin: 8
    }
    component Note: Text {
        font.family: Fonts.sans
        font.pixelSize: Skin.style.size.footnote
        color: Skin.palette.secondaryLabel
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    component SettingSwitch: SkinSwitch {
        Layout.fillWidth: true
    }

    ThemedPageBackground {
        anchors.fill: parent
    }

    Shortcut {
        sequence: "Esc"
        onActivated: window.close()
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            x: 24
            width: Math.min(560, scroll.availableWidth) - 48
            spacing: 10

            Item { implicitHeight: 12 }

            SectionTitle { text: Texts.t("皮肤") }
            Repeater {
                model: SkinKit.skins()
                delegate: AbstractButton {
                    id: choice
                    required property string modelData
                    readonly property bool chosen: window.settings.appSkin === modelData
                    objectName: "settings.skin." + modelData
                    Layout.fillWidth: true
                    implicitHeight: choiceColumn.implicitHeight + 16
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: SkinKit.skinTitle(modelData)
                    Accessible.checked: chosen
                    onClicked: window.settings.appSkin = modelData

                    background: Rectangle {
                        radius: Skin.style.isClassic ? 8 : Skin.style.controlRadius
                        color: choice.chosen ? SkinKit.fade(Skin.palette.accent, 0.16)
                             : choice.hovered ? SkinKit.fade(Skin.palette.label, 0.05) : "transparent"
                        border.width: choice.chosen ? 1 : 0
                        border.color: SkinKit.fade(Skin.palette.accent, 0.6)
                    }
                    contentItem: RowLayout {
                        spacing: 10
                        Item {
                            implicitWidth: 16
                            implicitHeight: 16
                            Layout.leftMargin: 8
                            SkinSymbol {
                                visible: choice.chosen
                                anchors.fill: parent
                                name: "checkmark.circle.fill"
                                size: 16
                                color: Skin.palette.accent
                            }
                            Rectangle {
                                visible: !choice.chosen
                                anchors.fill: parent
                                anchors.margins: 1.5
                                radius: width / 2
                                color: "transparent"
                                border.width: 1.2
                                border.color: Skin.palette.tertiaryLabel
                            }
                        }
                        ColumnLayout {
                            id: choiceColumn
                            spacing: 2
                            Layout.fillWidth: true
                            Text {
                                text: SkinKit.skinTitle(choice.modelData)
                                font.family: Fonts.sans
                                font.pixelSize: Skin.style.size.callout
                                font.weight: Font.Medium
                                color: Skin.palette.label
                            }
                            Note { text: SkinKit.skinSummary(choice.modelData) }
                        }
                    }
                }
            }

            SectionTitle { text: Texts.t("通用") }
            SettingSwitch {
                objectName: "settings.menuBarOnly"
                text: Texts.t("仅在系统托盘运行（隐藏任务栏图标）")
                checked: window.settings.menuBarOnly
                onToggled: window.settings.menuBarOnly = checked
            }
            Note { text: Texts.t("开启后关闭主窗口，应用仍驻留在系统托盘，可随时打开面板或扫描。") }
            SettingSwitch {
                objectName: "settings.launchAtLogin"
                text: Texts.t("登录时启动（常驻系统托盘）")
                checked: window.settings.launchAtLogin
                onToggled: window.settings.launchAtLogin = checked
            }
            Note { text: Texts.t("开机登录后直接驻留系统托盘，不主动打开主窗口。") }
            Text {
                objectName: "settings.launchAtLoginError"
                visible: window.settings.launchAtLoginError.length > 0
                text: Texts.f("!! 注册登录项失败：%@", [window.settings.launchAtLoginError])
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.caption
                color: Skin.palette.orange
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            Item { implicitHeight: 16 }
        }
    }
}
