import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The quick scan of a skinned panel: the start or cancel button beside the scan line.
RowLayout {
    id: row

    required property SkinnedPanelLook look
    property ScanController scanModel: null
    property AppSettings settings: null

    readonly property bool scanning: scanModel ? scanModel.isScanning : false

    spacing: 10

    AbstractButton {
        objectName: row.look.name + ".scan"
        enabled: row.scanning || (row.scanModel !== null && row.scanModel.ruleCount > 0)
        opacity: enabled ? 1 : 0.45
        implicitWidth: contentItem.implicitWidth + row.look.scanButtonPadding
        implicitHeight: contentItem.implicitHeight + 14
        onClicked: PanelKit.toggleQuickScan(row.scanModel, row.settings)
        // Cut corners with a glow around them, or a rectangle outlined in the accent, the
        // line centred on the edge; the surface reaches past the button to hold either.
        background: Item {
            SkinSurface {
                readonly property bool cutShape: row.look.scanButtonCut > 0
                anchors.fill: parent
                anchors.margins: -inset
                inset: cutShape ? 6 : 1
                shape: cutShape ? SkinSurface.Chamfer : SkinSurface.Rectangle
                cut: row.look.scanButtonCut
                fills: [row.look.scanButtonFill]
                stroke: cutShape ? "transparent" : row.look.accent
                strokeWidth: cutShape ? 0 : 1
                shadows: cutShape ? [{ color: SkinKit.fade(row.look.scanButtonFill, 0.5), radius: 6, x: 0, y: 0 }] : []
            }
        }
        contentItem: Item {
            // Sized by its row, not by childrenRect: the row is centred in this item, so its
            // place would feed back into the size.
            implicitWidth: children[0].implicitWidth
            implicitHeight: children[0].implicitHeight
            Row {
                anchors.centerIn: parent
                spacing: 6
                SkinSymbol { anchors.verticalCenter: parent.verticalCenter; name: row.scanning ? "stop.fill" : "play.fill"; size: 10; color: "black" }
                SkinnedPanelText {
                    objectName: row.look.name + ".scanTitle"
                    text: row.scanning ? Texts.t("取消扫描") : Texts.t(row.look.startLabel)
                    font.pixelSize: Skin.style.size.running
                    font.bold: true
                    color: "black"
                }
            }
        }
        SkinFocusRing {}
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 1
        SkinnedPanelText {
            visible: row.look.scanKicker.length > 0
            text: row.look.scanKicker
            font.pixelSize: Skin.style.size.fine
            font.bold: true
            color: row.look.accent
        }
        SkinnedPanelText {
            objectName: row.look.name + ".scanStatus"
            Layout.fillWidth: true
            text: row.scanModel ? PanelKit.scanStatus(row.look.wording, row.scanning, row.scanModel.hasProgress,
                                                        row.scanModel.currentRuleTitle, row.scanModel.lastScanDate,
                                                        row.scanModel.itemCount, row.scanModel.totalBytes)
                                  : row.look.idleStatus
            font.pixelSize: Skin.style.size.tag
            color: row.look.dim
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
