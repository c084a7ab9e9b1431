import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The skinned quick scan: the chamfered start button and a status line, or while scanning
// the cancel button, the current rule and "[LOG]", which shows or hides the scan log. The
// log opens below the row inside the panel (the panel window grows), since a frameless
// panel window cannot show a popover outside itself.
ColumnLayout {
    id: scan

    required property MenuBarPanelModel model
    property string fontFamily: Fonts.mono
    property bool showScanLog: false

    objectName: "menuBarPanel.skinnedScan"
    spacing: 8

    onVisibleChanged: if (!visible) showScanLog = false

    RowLayout {
        spacing: 10
        Layout.fillWidth: true

        PanelScanButton {
            id: start
            objectName: "menuBarPanel.start"
            visible: !scan.model.isScanning
            enabled: scan.model.canStartScan
            title: scan.model.skinnedStartTitle
            onClicked: scan.model.startQuickScan()

            SkinToolTip {
                visible: start.hovered
                text: Texts.t("[EXECUTE] 开始扫描")
            }
        }
        Text {
            objectName: "menuBarPanel.status"
            visible: !scan.model.isScanning
            text: scan.model.skinnedStatus
            textFormat: Text.PlainText
            font.family: scan.fontFamily
            font.pixelSize: Skin.style.text.caption2.size
            font.weight: Skin.style.text.caption2.weight
            color: Skin.palette.secondaryLabel
            elide: Text.ElideRight
            Layout.fillWidth: true
        }

        AbstractButton {
            id: cancel
            objectName: "menuBarPanel.cancel"
            visible: scan.model.isScanning
            hoverEnabled: true
            implicitWidth: contentItem.implicitWidth + 20
            implicitHeight: contentItem.implicitHeight + 10
            onClicked: scan.model.cancelScan()

            // The panel's secondary look: accent label on the panel colour, one look whether
            // pressed or not.
            // The outline is centred on the shape's edge, so the surface reaches a point beyond it.
            background: Item {
                SkinSurface {
                    anchors.fill: parent
                    anchors.margins: -1
                    inset: 1
                    shape: Skin.style.controlShape
                    radius: Skin.style.controlRadius
                    cut: Skin.style.controlCut
                    fills: [Skin.palette.panelBackground]
                    stroke: SkinKit.fade(Skin.palette.accent, 0.45)
                    strokeWidth: 0.8
                }
            }
            contentItem: Row {
                spacing: 5
                SkinSymbol {
                    name: "stop.fill"
                    size: Skin.style.size.secondary
                    color: Skin.palette.accent
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: Texts.t("取消扫描")
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.secondary
                    font.weight: Font.DemiBold
                    color: Skin.palette.accent
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            HoverHandler {
                id: cancelHover
            }
            SkinToolTip {
                visible: cancelHover.hovered
                text: Texts.t("[ABORT] 取消扫描")
            }
            SkinFocusRing {
                control: cancel
            }
        }
        Text {
            objectName: "menuBarPanel.rule"
            visible: scan.model.isScanning
            text: scan.model.skinnedRuleText
            textFormat: Text.PlainText
            font.family: scan.fontFamily
            font.pixelSize: Skin.style.text.caption2.size
            font.weight: Skin.style.text.caption2.weight
            color: Skin.palette.secondaryLabel
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        AbstractButton {
            id: logButton
            objectName: "menuBarPanel.log"
            visible: scan.model.isScanning
            implicitWidth: contentItem.implicitWidth
            implicitHeight: contentItem.implicitHeight
            onClicked: scan.showScanLog = !scan.showScanLog
            contentItem: Text {
                text: Texts.t("[LOG]")
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.tag
                font.bold: true
                color: Skin.palette.accent
            }
            background: null
            SkinFocusRing {
                control: logButton
            }
        }
    }

    Rectangle {
        visible: scan.showScanLog && scan.model.isScanning
        implicitWidth: log.implicitWidth
        implicitHeight: log.implicitHeight
        color: Skin.palette.panelBackground
        border.color: SkinKit.fade(Skin.palette.accent, 0.3)
        Layout.alignment: Qt.AlignRight
        MenuBarScanLog {
            id: log
            model: scan.model
        }
    }
}
