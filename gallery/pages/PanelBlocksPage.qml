import QtQuick
import QtQuick.Layouts
import Corvane

// The panel's building blocks on its backdrop: bars (plain, warning and out of range),
// chips, icon buttons, the scan buttons and the secondary button.
GalleryPageFrame {
    Item {
        Layout.fillWidth: true
        implicitHeight: blocks.implicitHeight + 28

        PanelSkinBackdrop {
            anchors.fill: parent
            visible: !Skin.style.isClassic
            skin: Skin.skin
        }

        ColumnLayout {
            id: blocks
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 12

            Item {
                Layout.fillWidth: true
                implicitHeight: bars.implicitHeight + 20
                PanelCardBackground { anchors.fill: parent; cornerRadius: 10 }
                ColumnLayout {
                    id: bars
                    x: 10; y: 10
                    width: parent.width - 20
                    spacing: 8
                    PanelBar { Layout.fillWidth: true; value: 0.42 }
                    PanelBar { Layout.fillWidth: true; value: 0.8; tint: Skin.palette.orange }
                    PanelBar { Layout.fillWidth: true; value: -0.2 }
                    PanelBar { Layout.fillWidth: true; value: 1.7; tint: Skin.palette.green }
                }
            }

            RowLayout {
                spacing: 8
                Item {
                    implicitWidth: chipText.implicitWidth + 16
                    implicitHeight: chipText.implicitHeight + 10
                    PanelChipBackground { anchors.fill: parent }
                    Text { id: chipText; anchors.centerIn: parent; text: "38%"; color: Skin.palette.label; font.pixelSize: 11 }
                }
                PanelIconButton { systemImage: "macwindow"; help: "打开主窗口" }
                PanelIconButton { systemImage: "gearshape"; help: "设置" }
                PanelIconButton { systemImage: "power"; help: "退出 Corvane" }
                PanelScanButton { visible: !Skin.style.isClassic; title: Texts.t("快速扫描") }
                PanelScanButton { visible: !Skin.style.isClassic; title: Texts.t("快速扫描"); enabled: false }
            }

            ClassicPanelScanButton {
                visible: Skin.style.isClassic
                Layout.fillWidth: true
                text: Texts.t("快速扫描")
            }
            ClassicPanelScanButton {
                visible: Skin.style.isClassic
                Layout.fillWidth: true
                text: Texts.t("快速扫描")
                enabled: false
            }
        }
    }
}
