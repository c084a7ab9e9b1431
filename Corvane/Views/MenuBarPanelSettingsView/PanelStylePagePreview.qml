pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// A still 280 × 168 mock of the standard panel in one style with fixed sample figures. Only
// the skin's accent follows the skin; the rest uses the desktop's text colours and green.
Item {
    id: preview

    property string style: "cards"

    readonly property color accent: Skin.palette.accent
    readonly property color primary: Skin.palette.label
    readonly property color secondary: Skin.palette.secondaryLabel
    readonly property color green: Skin.palette.green

    objectName: "panelStylePagePreview"
    implicitWidth: 280
    implicitHeight: 168
    width: 280
    height: 168

    component MiniBar: Item {
        id: miniBar
        property real fraction
        implicitHeight: 3
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: SkinKit.fade(preview.secondary, 0.14)
        }
        Rectangle {
            height: parent.height
            width: Math.max(parent.width * miniBar.fraction, 2)
            radius: height / 2
            color: SkinKit.fade(preview.accent, 0.8)
        }
    }

    component Mono: Text {
        textFormat: Text.PlainText
        font.family: Fonts.mono
    }

    // No design of its own: the page's.
    component Plain: Text {
        textFormat: Text.PlainText
        font.family: Skin.style.fonts.monospacedPage ? Fonts.mono : Fonts.sans
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6

        // Header.
        RowLayout {
            Layout.fillWidth: true
            spacing: 5
            Rectangle { width: 5; height: 5; radius: 2.5; color: preview.accent }
            Mono { text: "CORVANE"; font.pixelSize: Skin.style.display.miniature; font.weight: Font.Black; color: preview.accent }
            // No font of its own: the page's body text.
            Plain { text: "//"; font.pixelSize: Skin.style.text.body.size; color: SkinKit.fade(preview.secondary, 0.5) }
            Mono {
                objectName: "panelStylePagePreview.kind"
                text: preview.style === "cards" ? "SYS.PANEL" : "PANEL"
                font.pixelSize: Skin.style.display.mockLabel
                font.bold: true
                color: preview.secondary
            }
            Item { Layout.fillWidth: true }
            Mono { text: "LIVE"; font.pixelSize: Skin.style.display.miniatureSmall; font.bold: true; color: preview.green }
            Rectangle { width: 4; height: 4; radius: 2; color: preview.green }
        }

        // Cards body.
        RowLayout {
            Layout.fillWidth: true
            visible: preview.style === "cards"
            spacing: 5
            Repeater {
                model: [
                    { icon: "cpu", label: "CPU", value: "24%", fraction: 0.24 },
                    { icon: "memorychip", label: Texts.t("内存"), value: "61%", fraction: 0.61 },
                    { icon: "internaldrive", label: Texts.t("存储"), value: "47.5G", fraction: 0.78 }
                ]
                delegate: Item {
                    id: miniCard
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: cardColumn.implicitHeight + 10
                    SkinSurface {
                        anchors.fill: parent
                        shape: SkinSurface.ContinuousRect
                        radius: 5
                        fills: [SkinKit.fade(preview.primary, 0.045)]
                    }
                    ColumnLayout {
                        id: cardColumn
                        anchors.fill: parent
                        anchors.margins: 5
                        spacing: 3
                        SkinSymbol { name: miniCard.modelData.icon; size: 8; color: preview.accent }
                        Plain { text: miniCard.modelData.label; font.pixelSize: Skin.style.display.mockLabel; font.weight: Font.DemiBold; color: preview.secondary }
                        Mono { text: miniCard.modelData.value; font.pixelSize: Skin.style.size.secondary; font.bold: true; color: preview.primary }
                        MiniBar { Layout.fillWidth: true; fraction: miniCard.modelData.fraction }
                    }
                }
            }
        }

        // Ring body.
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 2
            Layout.bottomMargin: 2
            visible: preview.style === "ring"
            spacing: 12
            Item {
                Layout.preferredWidth: 58
                Layout.preferredHeight: 58
                // The line is centred on the 58-point circle, half of it outside the frame.
                PanelRing {
                    anchors.fill: parent
                    anchors.margins: -2.5
                    fraction: 0.24
                    color: preview.accent
                    trackColor: SkinKit.fade(preview.secondary, 0.18)
                    lineWidth: 5
                }
                Column {
                    anchors.centerIn: parent
                    Mono { anchors.horizontalCenter: parent.horizontalCenter; text: "24%"; font.pixelSize: Skin.style.size.running; font.bold: true; color: preview.primary }
                    Plain { anchors.horizontalCenter: parent.horizontalCenter; text: "CPU"; font.pixelSize: Skin.style.display.mockCaption; color: preview.secondary }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 7
                Repeater {
                    model: [
                        { label: Texts.t("内存"), value: "61%", fraction: 0.61 },
                        { label: Texts.t("存储"), value: "47.5G", fraction: 0.78 },
                        { label: Texts.t("功耗"), value: "12.4W", fraction: 0.38 }
                    ]
                    delegate: RowLayout {
                        id: sideRow
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 5
                        Plain { Layout.preferredWidth: 24; text: sideRow.modelData.label; font.pixelSize: Skin.style.display.mockLabel; color: preview.secondary }
                        MiniBar { Layout.fillWidth: true; fraction: sideRow.modelData.fraction }
                        Mono { Layout.preferredWidth: 30; horizontalAlignment: Text.AlignRight; text: sideRow.modelData.value; font.pixelSize: Skin.style.display.mockLabel; font.weight: Font.DemiBold; color: preview.primary }
                    }
                }
            }
        }

        // List body.
        ColumnLayout {
            Layout.fillWidth: true
            visible: preview.style === "list"
            spacing: 4
            Repeater {
                model: [
                    { icon: "cpu", label: "CPU", value: "24%", fraction: 0.24 },
                    { icon: "memorychip", label: Texts.t("内存"), value: "9.8 / 16 GB", fraction: 0.61 },
                    { icon: "internaldrive", label: Texts.t("存储"), value: "47.5 / 494 GB", fraction: 0.78 }
                ]
                delegate: RowLayout {
                    id: listRow
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    Layout.bottomMargin: 2
                    spacing: 5
                    Item {
                        Layout.preferredWidth: 10
                        implicitHeight: 8
                        SkinSymbol { anchors.centerIn: parent; name: listRow.modelData.icon; size: 7; color: preview.accent }
                    }
                    Plain { Layout.preferredWidth: 34; text: listRow.modelData.label; font.pixelSize: Skin.style.display.miniature; font.weight: Font.Medium; color: preview.primary }
                    MiniBar { Layout.fillWidth: true; fraction: listRow.modelData.fraction }
                    Mono { text: listRow.modelData.value; font.pixelSize: Skin.style.display.mockLabel; color: preview.secondary }
                }
            }
        }

        // Compact body.
        Row {
            visible: preview.style === "compact"
            spacing: 5
            Repeater {
                model: [["CPU", "24%"], ["MEM", "61%"], ["DISK", "47.5G"], ["PWR", "12.4W"]]
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    implicitWidth: chipRow.implicitWidth + 10
                    implicitHeight: chipRow.implicitHeight + 6
                    width: implicitWidth
                    height: implicitHeight
                    radius: height / 2
                    color: SkinKit.fade(preview.primary, 0.06)
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 3
                        Mono { anchors.verticalCenter: parent.verticalCenter; text: chip.modelData[0]; font.pixelSize: Skin.style.display.miniatureSmall; font.weight: Font.DemiBold; color: preview.secondary }
                        Mono { anchors.verticalCenter: parent.verticalCenter; text: chip.modelData[1]; font.pixelSize: Skin.style.display.miniature; font.bold: true; color: preview.primary }
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }

        // Traffic row.
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            SkinSymbol { name: "arrow.down"; size: 6; color: preview.green }
            Mono { text: "1.2 MB/s"; font.pixelSize: Skin.style.display.miniature; font.weight: Font.DemiBold; color: preview.green }
            SkinSymbol { name: "arrow.up"; size: 6; color: preview.accent }
            Mono { text: "240 KB/s"; font.pixelSize: Skin.style.display.miniature; font.weight: Font.DemiBold; color: preview.accent }
            Item { Layout.fillWidth: true }
            PanelSparkline {
                Layout.preferredWidth: 62
                Layout.preferredHeight: 16
                levels: [0.8, 0.55, 0.72, 0.38, 0.6, 0.25, 0.44, 0.32]
                color: SkinKit.fade(preview.accent, 0.75)
                lineWidth: 1.2
            }
        }
    }
}
