pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The network card of a skinned panel: the rates beside the label, or on a row of their own
// below it, and a link to the main window.
Item {
    id: card

    required property SkinnedPanelLook look
    property MonitorModel monitor: null

    signal openMainWindowRequested()

    // An arrow and a rate; named only where `shown`, so a test finds the visible one.
    component Rate: Row {
        id: rate
        property bool shown: true
        property string name
        property string symbol
        property color tint
        property real bytesPerSecond: 0
        visible: shown
        spacing: 3
        SkinSymbol { anchors.verticalCenter: parent.verticalCenter; name: rate.symbol; size: 11; color: rate.tint }
        SkinnedPanelText {
            objectName: rate.shown ? card.look.name + "." + rate.name : ""
            text: PanelTexts.compactRate(rate.bytesPerSecond) + "/s"
            font.pixelSize: Skin.style.size.secondary
            font.weight: Font.DemiBold
            color: rate.tint
        }
    }

    implicitHeight: netColumn.implicitHeight + 2 * card.look.networkPadding.y
    SkinnedPanelFrame {
        anchors.fill: parent
        look: card.look
        tint: card.look.networkFrameTint
        strength: 0.22
        cut: card.look.cardCut
    }
    ColumnLayout {
        id: netColumn
        anchors.fill: parent
        anchors.leftMargin: card.look.networkPadding.x
        anchors.rightMargin: card.look.networkPadding.x
        anchors.topMargin: card.look.networkPadding.y
        anchors.bottomMargin: card.look.networkPadding.y
        spacing: 5
        RowLayout {
            Layout.fillWidth: true
            spacing: card.look.networkSpacing
            SkinnedPanelText { text: card.look.networkLabel; font.pixelSize: Skin.style.size.tag; font.bold: true; color: card.look.label }
            Rate {
                shown: card.look.ratesInline
                name: "download"
                symbol: "arrow.down"
                tint: card.look.downloadTint
                bytesPerSecond: card.monitor ? card.monitor.downloadRate : 0
            }
            Rate {
                shown: card.look.ratesInline
                name: "upload"
                symbol: "arrow.up"
                tint: card.look.uploadTint
                bytesPerSecond: card.monitor ? card.monitor.uploadRate : 0
            }
            Item { Layout.fillWidth: true }
            SkinnedLinkButton {
                objectName: card.look.name + ".details"
                text: Texts.t("详情")
                tint: card.look.linkTint
                pixelSize: card.look.linkSize
                onClicked: card.openMainWindowRequested()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            visible: !card.look.ratesInline
            spacing: 12
            Rate {
                shown: !card.look.ratesInline
                name: "download"
                symbol: "arrow.down"
                tint: card.look.downloadTint
                bytesPerSecond: card.monitor ? card.monitor.downloadRate : 0
            }
            Rate {
                shown: !card.look.ratesInline
                name: "upload"
                symbol: "arrow.up"
                tint: card.look.uploadTint
                bytesPerSecond: card.monitor ? card.monitor.uploadRate : 0
            }
            Item { Layout.fillWidth: true }
        }
    }
}
