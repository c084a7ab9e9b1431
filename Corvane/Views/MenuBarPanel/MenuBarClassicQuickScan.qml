import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The classic quick scan: the start button (or the progress card while scanning), then the
// hint before a first scan or the last scan's time, size and count.
ColumnLayout {
    id: scan

    required property MenuBarPanelModel model

    objectName: "menuBarPanel.classicScan"
    spacing: 12

    // Slot 1, not scanning: the gradient start button.
    ClassicPanelScanButton {
        id: start
        objectName: "menuBarPanel.start"
        visible: !scan.model.isScanning
        enabled: scan.model.canStartScan
        text: scan.model.classicStartTitle
        Layout.fillWidth: true
        onClicked: scan.model.startQuickScan()

        contentItem: RowLayout {
            spacing: 9

            Rectangle {
                implicitWidth: 26
                implicitHeight: 26
                radius: 7
                // The desktop's text colour, not the button's label colour.
                color: SkinKit.fade(Skin.palette.label, 0.1)
                SkinSymbol {
                    anchors.centerIn: parent
                    name: "viewfinder"
                    size: 14
                    color: start.labelColor
                }
            }
            Text {
                objectName: "menuBarPanel.start.title"
                text: start.text
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.emphasis
                font.weight: Font.Medium
                color: start.labelColor
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            SkinSymbol {
                name: "arrow.right"
                size: 12
                color: SkinKit.fade(start.labelColor, 0.8)
            }
        }
    }

    // Slot 1, scanning: the progress card and the rule line.
    ColumnLayout {
        visible: scan.model.isScanning
        spacing: 8
        Layout.fillWidth: true

        Rectangle {
            radius: 11
            color: SkinKit.fade(Skin.palette.accent, 0.08)
            implicitHeight: card.implicitHeight + 22
            Layout.fillWidth: true

            RowLayout {
                id: card
                x: 11
                y: 11
                width: parent.width - 22
                spacing: 12

                ColumnLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    RowLayout {
                        spacing: 4
                        Text {
                            text: Texts.t("正在扫描…")
                            textFormat: Text.PlainText
                            font.family: Fonts.sans
                            font.pixelSize: Skin.style.size.running
                            font.weight: Font.Medium
                            color: Skin.palette.label
                        }
                        Item {
                            Layout.fillWidth: true
                            Layout.minimumWidth: 4
                        }
                        Text {
                            objectName: "menuBarPanel.percent"
                            visible: scan.model.hasFraction
                            text: scan.model.percentText
                            textFormat: Text.PlainText
                            font.family: Fonts.sans
                            font.pixelSize: Skin.style.size.running
                            font.weight: Font.Medium
                            color: Skin.palette.label
                        }
                    }
                    // Without a fraction the scan's progress is unknown: a small spinner.
                    SkinSpinner {
                        objectName: "menuBarPanel.spinner"
                        visible: !scan.model.hasFraction
                        running: visible
                        color: Skin.palette.secondaryLabel
                        implicitWidth: 16
                        implicitHeight: 16
                    }
                    SkinProgressBar {
                        objectName: "menuBarPanel.progress"
                        visible: scan.model.hasFraction
                        value: scan.model.fraction
                        total: 1
                        tint: Skin.palette.accent
                        Layout.fillWidth: true
                    }
                }
                Button {
                    id: cancelButton
                    objectName: "menuBarPanel.cancel"
                    text: Texts.t("取消")
                    font.pixelSize: Skin.style.size.secondary
                    onClicked: scan.model.cancelScan()
                    SkinToolTip {
                        visible: cancelButton.hovered
                        text: Texts.t("取消扫描")
                    }
                    SkinFocusRing {
                        control: cancelButton
                    }
                }
            }
        }
        Text {
            objectName: "menuBarPanel.ruleLine"
            text: scan.model.classicRuleLine
            textFormat: Text.PlainText
            font.family: Fonts.sans
            font.pixelSize: Skin.style.text.caption2.size
            font.weight: Skin.style.text.caption2.weight
            color: Skin.palette.secondaryLabel
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    // Slot 2: the hint before a first scan.
    Row {
        visible: !scan.model.hasLastScan && !scan.model.isScanning
        spacing: 4
        Layout.alignment: Qt.AlignHCenter
        SkinSymbol {
            name: "clock"
            size: Skin.style.text.caption2.size
            color: Skin.palette.secondaryLabel
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "menuBarPanel.hint"
            text: scan.model.classicHint
            textFormat: Text.PlainText
            font.family: Fonts.sans
            font.pixelSize: Skin.style.text.caption2.size
            font.weight: Skin.style.text.caption2.weight
            color: Skin.palette.secondaryLabel
        }
    }

    // Slot 2: the last scan, with its totals while no scan runs.
    RowLayout {
        visible: scan.model.hasLastScan
        spacing: 14
        Layout.fillWidth: true
        Layout.leftMargin: 3
        Layout.rightMargin: 3

        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Row {
                spacing: 4
                SkinSymbol {
                    name: "clock"
                    size: 10.5
                    color: Skin.palette.secondaryLabel
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: Texts.t("上次扫描")
                    textFormat: Text.PlainText
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.display.lastScanLabel
                    color: Skin.palette.secondaryLabel
                }
            }
            Text {
                objectName: "menuBarPanel.lastScan"
                text: scan.model.lastScanText
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.running
                font.weight: Font.Medium
                color: Skin.palette.label

                HoverHandler {
                    id: lastScanHover
                }
                SkinToolTip {
                    visible: lastScanHover.hovered
                    text: scan.model.lastScanTooltip
                }
            }
        }
        Item {
            visible: !scan.model.isScanning
            implicitWidth: totals.implicitWidth + 14
            implicitHeight: totals.implicitHeight
            Rectangle {
                width: 1
                height: parent.height
                color: SkinKit.fade(Skin.palette.label, 0.08)
            }
            ColumnLayout {
                id: totals
                x: 14
                spacing: 2
                Text {
                    objectName: "menuBarPanel.totalBytes"
                    text: scan.model.bytesText
                    textFormat: Text.PlainText
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.display.chipFigure
                    font.weight: Font.Medium
                    color: Skin.palette.label
                    Layout.alignment: Qt.AlignRight
                }
                Text {
                    objectName: "menuBarPanel.count"
                    text: scan.model.countText
                    textFormat: Text.PlainText
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.text.caption2.size
                    font.weight: Skin.style.text.caption2.weight
                    color: Skin.palette.secondaryLabel
                    Layout.alignment: Qt.AlignRight
                }
            }
        }
    }
}
