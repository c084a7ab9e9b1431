pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The VPN card of a skinned panel: link state, interface and reset over the totals, rates and
// start time, or TUNNEL OFFLINE without totals.
Item {
    id: card

    required property SkinnedPanelLook look
    property MonitorModel monitor: null
    // PanelKit.vpn of the monitor's readings.
    required property var vpn

    readonly property bool connected: monitor ? monitor.vpnConnected : false

    // A total, either one text with its arrow or (split) the arrow apart from the amount.
    component Total: Row {
        id: total
        property bool split: false
        property string name
        property string arrow
        property string amount
        property color tint
        SkinnedPanelText {
            objectName: total.split ? "" : card.look.name + "." + total.name
            visible: !total.split
            text: total.arrow + " " + total.amount
            font.pixelSize: Skin.style.size.secondary
            font.weight: Font.DemiBold
            color: total.tint
        }
        SkinnedPanelText {
            visible: total.split
            text: total.arrow
            font.pixelSize: Skin.style.size.secondary
            font.weight: Font.DemiBold
            color: total.tint
        }
        SkinnedPanelText {
            objectName: total.split ? card.look.name + "." + total.name : ""
            visible: total.split
            text: total.amount + " "
            font.pixelSize: Skin.style.size.secondary
            font.weight: Font.DemiBold
            color: card.look.text
        }
    }

    implicitHeight: vpnColumn.implicitHeight + 2 * card.look.vpnPadding
    SkinnedPanelFrame {
        anchors.fill: parent
        look: card.look
        tint: card.look.vpnFrameFollowsLink ? (card.connected ? card.look.ok : card.look.dim) : card.look.accent
        strength: card.look.vpnStroke
        cut: card.look.cardCut
    }
    ColumnLayout {
        id: vpnColumn
        anchors.fill: parent
        anchors.margins: card.look.vpnPadding
        spacing: card.look.vpnSpacing

        SkinnedTitleBar {
            Layout.fillWidth: true
            look: card.look
            spacing: card.look.vpnHeaderSpacing
            SkinnedPanelText { text: card.look.vpnLabel; font.pixelSize: Skin.style.size.tag; font.bold: true; color: card.look.label }
            Text {
                visible: card.look.titleSlashes
                text: "//"
                textFormat: Text.PlainText
                // No font of its own: the body text's.
                font.pixelSize: Skin.style.text.body.size
                color: SkinKit.fade(card.look.accent, 0.5)
            }
            SkinnedGlowDot {
                Layout.leftMargin: card.look.vpnDotMargin
                color: card.connected ? card.look.ok : card.look.dim
                glow: card.connected ? card.look.vpnDotGlow : 0
            }
            SkinnedPanelText {
                objectName: card.look.name + ".vpnState"
                text: card.connected ? card.look.linkedState : "NO LINK"
                font.pixelSize: card.look.vpnDetailSize
                font.bold: true
                color: card.connected ? card.look.ok : card.look.dim
            }
            SkinnedPanelText {
                visible: card.connected
                text: card.vpn.firstInterface
                font.pixelSize: card.look.vpnDetailSize
                color: card.look.interfaceColor
            }
            Item { Layout.fillWidth: true }
            SkinnedLinkButton {
                objectName: card.look.name + ".vpnReset"
                visible: card.vpn.showsDetails
                text: Texts.t(card.look.resetLabel)
                tint: card.look.linkTint
                pixelSize: card.look.vpnDetailSize
                bold: card.look.resetBold
                onClicked: card.monitor.resetVPNStatistics()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            visible: card.look.vpnRule
            implicitHeight: 1
            color: SkinKit.fade(card.look.accent, 0.15)
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: card.look.vpnBodyPadding.x
            Layout.rightMargin: card.look.vpnBodyPadding.x
            Layout.topMargin: card.look.vpnBodyPadding.y
            Layout.bottomMargin: card.look.vpnBodyPadding.y
            spacing: card.look.vpnBodySpacing

            RowLayout {
                Layout.fillWidth: true
                visible: card.vpn.showsDetails
                spacing: card.look.splitTotals ? 0 : 5
                Total {
                    split: card.look.splitTotals
                    name: "vpnReceived"
                    arrow: "↓"
                    amount: card.vpn.receivedShort
                    tint: card.look.ok
                }
                Item { visible: card.look.splitTotals; implicitWidth: 14 }
                Total {
                    split: card.look.splitTotals
                    name: "vpnSent"
                    arrow: "↑"
                    amount: card.vpn.sentShort
                    tint: card.look.uploadTotalTint
                }
                Item { Layout.fillWidth: true }
                SkinnedPanelText {
                    text: card.connected ? card.vpn.rateLine : "ARCHIVE"
                    font.pixelSize: Skin.style.size.tag
                    color: card.look.dim
                }
            }
            RowLayout {
                Layout.fillWidth: true
                visible: card.vpn.showsDetails
                SkinnedPanelText {
                    visible: card.vpn.startedAt.length > 0
                    text: "T SINCE " + card.vpn.startedAt
                    font.pixelSize: Skin.style.size.fine
                    color: card.look.dim
                }
                Item { Layout.fillWidth: true }
                SkinnedPanelText {
                    text: card.connected ? card.look.flowText : "ARCHIVE // KEPT"
                    font.pixelSize: Skin.style.size.fine
                    color: card.connected ? SkinKit.fade(card.look.ok, 0.8) : card.look.dim
                }
            }
            SkinnedPanelText {
                objectName: card.look.name + ".vpnOffline"
                visible: !card.vpn.showsDetails
                text: "TUNNEL OFFLINE"
                font.pixelSize: Skin.style.size.small
                color: card.look.dim
            }
        }
    }
}
