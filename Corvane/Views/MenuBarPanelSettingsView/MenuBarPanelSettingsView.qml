pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The menu-bar panel page: four style cards with a mock of each layout (a tap makes that
// style the panel's at once), a note on the skinned panels, and the module switches.
Item {
    id: page

    required property AppSettings settings

    readonly property string family: Skin.style.fonts.monospacedPage ? Fonts.mono : Fonts.sans
    readonly property string chosen: settings ? settings.panelStyle : "cards"

    // Writes the style also when it is already the chosen one.
    function select(style) {
        page.settings.panelStyle = style
    }

    objectName: "menuBarPanelSettingsView"

    ThemedPageBackground {
        anchors.fill: parent
        showsHazard: true
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        ColumnLayout {
            width: Math.min(scroll.availableWidth, 900)
            spacing: 18

            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 24
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                spacing: 4

                Text {
                    objectName: "menuBarPanelSettingsView.title"
                    text: Texts.t("托盘面板")
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.title
                    font.pixelSize: Skin.style.page.titleSize
                    font.bold: true
                    color: Skin.palette.label
                }
                Text {
                    Layout.fillWidth: true
                    text: Texts.t("选择点击托盘图标后展开的面板排版。")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: page.family
                    font.pixelSize: Skin.style.size.section
                    color: Skin.palette.secondaryLabel
                }
            }

            GridLayout {
                objectName: "menuBarPanelSettingsView.grid"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                columns: 2
                columnSpacing: 16
                rowSpacing: 16

                Repeater {
                    model: PanelKit.styles()

                    delegate: PanelStyleCard {
                        required property string modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 10
                        Layout.alignment: Qt.AlignVCenter
                        style: modelData
                        selected: page.chosen === modelData
                        onClicked: page.select(modelData)
                    }
                }
            }

            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                text: Texts.t("切换后立即生效；赛博朋克 / 同步终端皮肤会使用专属面板，默认皮肤、机械皮肤与共鸣协议沿用这里的四种排版。")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: page.family
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
            }

            MonitorModuleControls {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.bottomMargin: 24
                settings: page.settings
            }
        }
    }
}
