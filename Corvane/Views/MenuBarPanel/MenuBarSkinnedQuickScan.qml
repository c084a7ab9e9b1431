import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The skinned quick scan: the chamfered start button and a status line, or while scanning
// the cancel button, the current rule and "[LOG]", which opens the scan log.
RowLayout {
    id: scan

    required property MenuBarPanelModel model
    property string fontFamily: Fonts.mono
    property bool showScanLog: false

    objectName: "menuBarPanel.skinnedScan"
    spacing: 10

    onVisibleChanged: if (!visible) showScanLog = false

    AbstractButton {
        id: start
        objectName: "menuBarPanel.start"
        visible: !scan.model.isScanning
        enabled: scan.model.canStartScan
        hoverEnabled: true
        implicitWidth: startText.implicitWidth + 28
        implicitHeight: 30
        onClicked: scan.model.startQuickScan()

        background: SkinSurface {
            shape: SkinSurface.Chamfer
            cut: 6
            opacity: start.enabled ? 1 : 0.45
            fills: [SkinKit.fade(Skin.palette.accent, start.hovered ? 0.3 : 0.18)]
            stroke: Skin.palette.accent
            strokeWidth: 1
            strokeInside: true
        }
        contentItem: Text {
            id: startText
            objectName: "menuBarPanel.start.title"
            text: scan.model.skinnedStartTitle
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: scan.fontFamily
            font.pixelSize: 12
            font.bold: true
            color: Skin.palette.accent
        }
        HoverHandler {
            id: startHover
        }
        SkinToolTip {
            visible: startHover.hovered
            text: Texts.t("[EXECUTE] 开始扫描")
        }
    }
    Text {
        objectName: "menuBarPanel.status"
        visible: !scan.model.isScanning
        text: scan.model.skinnedStatus
        textFormat: Text.PlainText
        font.family: scan.fontFamily
        font.pixelSize: Skin.style.size.micro
        color: Skin.palette.secondaryLabel
        elide: Text.ElideRight
        Layout.fillWidth: true
    }

    AbstractButton {
        id: cancel
        objectName: "menuBarPanel.cancel"
        visible: scan.model.isScanning
        hoverEnabled: true
        implicitWidth: cancelRow.implicitWidth + 20
        implicitHeight: 28
        onClicked: scan.model.cancelScan()

        background: SkinSurface {
            shape: SkinSurface.shapeFor(Skin.style.controlShape)
            radius: Skin.style.controlRadius
            cut: Skin.style.controlCut
            fills: [SkinKit.fade(Skin.palette.label, cancel.hovered ? 0.14 : 0.08)]
            stroke: SkinKit.fade(Skin.palette.label, 0.25)
            strokeWidth: 1
            strokeInside: true
        }
        contentItem: Row {
            id: cancelRow
            spacing: 5
            SkinSymbol {
                name: "stop.fill"
                size: 10
                color: Skin.palette.label
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: Texts.t("取消扫描")
                textFormat: Text.PlainText
                font.family: scan.fontFamily
                font.pixelSize: 12
                color: Skin.palette.label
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
    }
    Text {
        objectName: "menuBarPanel.rule"
        visible: scan.model.isScanning
        text: scan.model.skinnedRuleText
        textFormat: Text.PlainText
        font.family: scan.fontFamily
        font.pixelSize: Skin.style.size.micro
        color: Skin.palette.secondaryLabel
        elide: Text.ElideRight
        Layout.fillWidth: true
    }
    AbstractButton {
        id: logButton
        objectName: "menuBarPanel.log"
        visible: scan.model.isScanning
        implicitWidth: logText.implicitWidth
        implicitHeight: logText.implicitHeight
        onClicked: scan.showScanLog = !scan.showScanLog
        contentItem: Text {
            id: logText
            text: Texts.t("[LOG]")
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: 9
            font.bold: true
            color: Skin.palette.accent
        }
        background: null

        Popup {
            objectName: "menuBarPanel.logPopup"
            visible: scan.showScanLog && scan.model.isScanning
            x: logButton.width - width
            y: -height - 6
            padding: 0
            onClosed: scan.showScanLog = false
            contentItem: MenuBarScanLog {
                model: scan.model
            }
            background: Rectangle {
                color: Skin.palette.panelBackground
                border.color: SkinKit.fade(Skin.palette.accent, 0.3)
            }
        }
    }
    Item {
        visible: scan.model.isScanning
        Layout.fillWidth: false
    }
}
