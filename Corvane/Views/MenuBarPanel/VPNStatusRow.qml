pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The VPN card: a header line (state, interfaces, reset link) and, while connected or with
// totals kept, the totals table and the start of the statistics period. The reset link
// starts a new statistics period at once.
Item {
    id: row

    required property MonitorModel monitor

    readonly property var vpn: monitor ? PanelKit.vpn(monitor.vpnConnected, monitor.vpnInterfaces, monitor.vpnReceived,
                                                      monitor.vpnSent, monitor.vpnDownloadRate, monitor.vpnUploadRate,
                                                      monitor.vpnStartedAt)
                                       : PanelKit.vpn(false, [], 0, 0, 0, 0, undefined)
    readonly property bool connected: monitor ? monitor.vpnConnected : false
    readonly property color stateColor: connected ? Skin.palette.green : Skin.palette.secondaryLabel
    readonly property string family: Skin.style.fonts.monospacedPage ? Fonts.mono : Fonts.sans

    objectName: "vpnStatusRow"
    implicitHeight: column.implicitHeight + 18
    implicitWidth: column.implicitWidth + 20

    PanelCardBackground {
        anchors.fill: parent
        cornerRadius: 8
    }

    component Caption: Text {
        textFormat: Text.PlainText
        font.family: row.family
        font.pixelSize: Skin.style.text.caption.size
        font.weight: Skin.style.text.caption.weight
        color: Skin.palette.label
    }

    component Caption2: Caption {
        font.pixelSize: Skin.style.text.caption2.size
        font.weight: Skin.style.text.caption2.weight
    }

    // The table's figures.
    component Figure: Caption {
        font.pixelSize: Skin.style.text.callout.size
        font.weight: Skin.style.text.callout.weight
        Layout.alignment: Qt.AlignRight
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 9
        anchors.bottomMargin: 9
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            SkinSymbol { name: "lock.shield"; size: Skin.style.text.caption.size; color: row.stateColor }
            Caption { text: "VPN"; color: Skin.palette.secondaryLabel }
            Rectangle { width: 6; height: 6; radius: 3; color: row.stateColor }
            Caption { objectName: "vpnStatusRow.status"; text: row.vpn.status }
            Caption2 {
                objectName: "vpnStatusRow.interfaces"
                visible: row.vpn.interfaceSummary.length > 0
                text: "· " + row.vpn.interfaceSummary
                color: Skin.palette.secondaryLabel
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            Item { Layout.fillWidth: true; visible: row.vpn.interfaceSummary.length === 0 }

            AbstractButton {
                id: reset
                objectName: "vpnStatusRow.reset"
                visible: row.vpn.showsDetails
                hoverEnabled: true
                implicitWidth: contentItem.implicitWidth
                implicitHeight: contentItem.implicitHeight
                onClicked: row.monitor.resetVPNStatistics()
                contentItem: Caption2 {
                    text: Texts.t("清除统计")
                    color: Skin.palette.accent
                    font.underline: reset.hovered
                }
                SkinToolTip {
                    visible: reset.hovered
                    text: Texts.t("把当前 VPN 流量记为新的统计起点")
                }
                SkinFocusRing {
                    control: reset
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            visible: row.vpn.showsDetails
            implicitHeight: 1
            color: Skin.palette.separator
        }

        GridLayout {
            objectName: "vpnStatusRow.table"
            visible: row.vpn.showsDetails
            Layout.fillWidth: true
            columns: 3
            columnSpacing: 10
            rowSpacing: 5

            Item { implicitWidth: 1; implicitHeight: 1 }
            Caption2 { text: Texts.t("累计"); color: Skin.palette.secondaryLabel; Layout.alignment: Qt.AlignRight; Layout.fillWidth: true; horizontalAlignment: Text.AlignRight }
            Caption2 { text: Texts.t("当前"); color: Skin.palette.secondaryLabel; Layout.alignment: Qt.AlignRight }

            Row {
                spacing: 4
                SkinSymbol { anchors.verticalCenter: parent.verticalCenter; name: "arrow.down"; size: Skin.style.text.caption.size; color: Skin.palette.label }
                Caption { text: Texts.t("下载") }
            }
            Figure { objectName: "vpnStatusRow.received"; text: row.vpn.received }
            Figure { objectName: "vpnStatusRow.downloadRate"; text: row.vpn.downloadRate }

            Row {
                spacing: 4
                SkinSymbol { anchors.verticalCenter: parent.verticalCenter; name: "arrow.up"; size: Skin.style.text.caption.size; color: Skin.palette.label }
                Caption { text: Texts.t("上传") }
            }
            Figure { objectName: "vpnStatusRow.sent"; text: row.vpn.sent }
            Figure { objectName: "vpnStatusRow.uploadRate"; text: row.vpn.uploadRate }
        }

        Rectangle {
            Layout.fillWidth: true
            visible: row.vpn.showsDetails
            implicitHeight: 1
            color: Skin.palette.separator
        }

        Caption2 {
            objectName: "vpnStatusRow.startedAt"
            visible: row.vpn.showsDetails && row.vpn.startedAt.length > 0
            text: Texts.f("统计自 %@", [row.vpn.startedAt])
            color: Skin.palette.secondaryLabel
        }
    }
}
