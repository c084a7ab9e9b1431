pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane

// The storage overview: the total, the counts, three figures, and each backup's share as a
// segment of a bar with a legend. A segment or legend entry chooses its backup.
SkinCard {
    id: card

    property IPhoneBackupPagePresenter presenter
    property IPhoneBackupDress dress
    property color accent
    property color panelFill
    // The summary and the figures side by side when both fit.
    readonly property bool wide: width - 40 >= summary.implicitWidth + 16 + chips.implicitWidth

    objectName: "iphoneBackupView.overview"
    cornerRadius: 14
    padding: 20

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 16

        GridLayout {
            columns: card.wide ? 3 : 1
            columnSpacing: 16
            rowSpacing: 14
            Layout.fillWidth: true

            ColumnLayout {
                id: summary
                spacing: 4
                RowLayout {
                    spacing: 7
                    Text {
                        text: Texts.t("本地备份总量")
                        textFormat: Text.PlainText
                        font.family: card.dress.pageFamily
                        font.pixelSize: Skin.style.size.running
                        font.weight: Font.Medium
                        color: Skin.palette.secondaryLabel
                    }
                    Rectangle {
                        implicitWidth: localOnly.implicitWidth + 12
                        implicitHeight: localOnly.implicitHeight + 4
                        radius: height / 2
                        color: SkinKit.fade(Skin.palette.green, 0.12)
                        Text {
                            id: localOnly
                            anchors.centerIn: parent
                            text: Texts.t("仅本机")
                            textFormat: Text.PlainText
                            font.family: card.dress.pageFamily
                            font.pixelSize: Skin.style.size.small
                            font.weight: Font.DemiBold
                            color: Skin.palette.green
                        }
                    }
                }
                Text {
                    objectName: "iphoneBackupView.total"
                    text: card.presenter.totalText
                    textFormat: Text.PlainText
                    font.family: Fonts.rounded
                    font.pixelSize: Skin.style.display.backupTotal
                    font.bold: true
                    color: Skin.palette.label
                }
                Text {
                    text: card.presenter.countsText
                    textFormat: Text.PlainText
                    font.family: card.dress.pageFamily
                    font.pixelSize: Skin.style.size.emphasis
                    color: Skin.palette.secondaryLabel
                }
            }
            Item {
                visible: card.wide
                Layout.fillWidth: true
                Layout.minimumWidth: 16
            }
            RowLayout {
                id: chips
                spacing: 10
                IPhoneBackupStatChip {
                    title: Texts.t("最近备份")
                    value: card.presenter.latestText
                    valueColor: Skin.palette.label
                    fill: card.panelFill
                    family: card.dress.pageFamily
                }
                IPhoneBackupStatChip {
                    title: Texts.t("加密")
                    value: card.presenter.encryptedText
                    valueColor: card.presenter.allEncrypted ? Skin.palette.green : Skin.palette.label
                    fill: card.panelFill
                    family: card.dress.pageFamily
                }
                IPhoneBackupStatChip {
                    title: Texts.t("需要留意")
                    value: card.presenter.attentionText
                    valueColor: card.presenter.attentionCount === 0 ? Skin.palette.green : Skin.palette.orange
                    fill: card.panelFill
                    family: card.dress.pageFamily
                }
            }
        }

        Rectangle {
            visible: card.presenter.showsDistribution
            Layout.fillWidth: true
            implicitHeight: 1
            color: Skin.palette.separator
        }

        ColumnLayout {
            id: distribution
            objectName: "iphoneBackupView.distribution"
            visible: card.presenter.showsDistribution
            spacing: 10
            Layout.fillWidth: true

            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: Texts.t("空间占比分布")
                    textFormat: Text.PlainText
                    font.family: card.dress.pageFamily
                    font.pixelSize: Skin.style.size.running
                    font.weight: Font.DemiBold
                    color: Skin.palette.secondaryLabel
                }
                Item {
                    Layout.fillWidth: true
                }
                Text {
                    text: Texts.t("点击分段定位设备")
                    textFormat: Text.PlainText
                    font.family: card.dress.pageFamily
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                }
            }

            Item {
                id: bar
                // What the segments share after the gaps between them.
                readonly property real available: Math.max(1, width - Math.max(0, card.presenter.segments.count - 1) * 3)
                Layout.fillWidth: true
                implicitHeight: 12
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: card.presenter.segments.count > 1 ? 3 : 0
                    Repeater {
                        model: card.presenter.segments
                        delegate: IPhoneBackupSegment {
                            presenter: card.presenter
                            available: bar.available
                            dress: card.dress
                            accent: card.accent
                        }
                    }
                }
            }

            // Adaptive columns of 165 to 280, 8 apart, rows 6 apart, from the leading edge.
            GridLayout {
                id: legend
                objectName: "iphoneBackupView.legend"
                // From the section's width: the grid's own follows its columns.
                readonly property real span: distribution.width
                readonly property int count: Math.max(1, Math.floor((span + 8) / (165 + 8)))
                readonly property real cellWidth: Math.min(280, (span - (count - 1) * 8) / count)
                Layout.fillWidth: true
                columns: count
                columnSpacing: 8
                rowSpacing: 6
                Repeater {
                    model: card.presenter.segments
                    delegate: IPhoneBackupLegendItem {
                        Layout.preferredWidth: legend.cellWidth
                        Layout.alignment: Qt.AlignLeft
                        presenter: card.presenter
                        dress: card.dress
                        accent: card.accent
                    }
                }
            }
        }
    }
}
