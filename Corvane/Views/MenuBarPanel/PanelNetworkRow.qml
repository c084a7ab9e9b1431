pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The network row: download and upload rates in the network tint, and a "详情" link that
// asks for the main window.
RowLayout {
    id: row

    required property MonitorModel monitor

    readonly property color tint: PanelTints.metric("network", Skin.palette, false)
    readonly property string family: Skin.style.fonts.monospacedPage ? Fonts.mono : Fonts.sans

    signal openMainWindowRequested()

    objectName: "panelNetworkRow"
    spacing: 0

    Row {
        spacing: 14

        Repeater {
            model: [
                { symbol: "arrow.down", rate: row.monitor ? row.monitor.downloadRate : 0, name: "download" },
                { symbol: "arrow.up", rate: row.monitor ? row.monitor.uploadRate : 0, name: "upload" }
            ]

            delegate: Row {
                required property var modelData
                spacing: 3

                SkinSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: parent.modelData.symbol
                    size: Skin.style.text.callout.size
                    color: row.tint
                }
                Text {
                    objectName: "panelNetworkRow." + parent.modelData.name
                    text: PanelKit.rate(parent.modelData.rate)
                    textFormat: Text.PlainText
                    font.family: row.family
                    font.pixelSize: Skin.style.text.callout.size
                    font.weight: Skin.style.text.callout.weight
                    color: row.tint
                }
            }
        }
    }

    Item { Layout.fillWidth: true }

    AbstractButton {
        id: details
        objectName: "panelNetworkRow.details"
        implicitWidth: contentItem.implicitWidth
        implicitHeight: contentItem.implicitHeight
        hoverEnabled: true
        onClicked: row.openMainWindowRequested()

        contentItem: Text {
            text: Texts.t("详情")
            textFormat: Text.PlainText
            font.family: row.family
            font.pixelSize: Skin.style.text.caption.size
            font.weight: Skin.style.text.caption.weight
            font.underline: details.hovered
            color: Skin.palette.accent
        }
        SkinFocusRing {
            control: details
        }
    }
}
