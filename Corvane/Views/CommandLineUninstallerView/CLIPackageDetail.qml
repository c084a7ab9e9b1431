import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The detail pane: the selected package's header, figures, dependency impact, location,
// uninstall command and effects above the footer with the uninstall button; a placeholder
// when nothing is selected. The button only asks: the page confirms and uninstalls.
Item {
    id: pane

    required property CommandLineUninstallerPresenter presenter

    readonly property var detail: presenter.detail
    readonly property bool hasSelection: detail.hasSelection === true
    readonly property color accent: Skin.palette.accent
    readonly property CLIPackageModel model: presenter.model

    objectName: "cliPackageDetail"

    ColumnLayout {
        objectName: "cliPackageDetail.placeholder"
        visible: !pane.hasSelection
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 14

        SkinSymbol {
            name: "terminal"
            size: Skin.style.display.figure
            color: pane.accent
        }
        Text {
            text: Texts.t("选择一个命令行软件")
            textFormat: Text.PlainText
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.cardTitle
            font.weight: Font.DemiBold
            color: Skin.palette.label
        }
        Text {
            text: Texts.t("查看安装位置、依赖和实际卸载命令。")
            textFormat: Text.PlainText
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.running
            color: Skin.palette.secondaryLabel
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    ColumnLayout {
        visible: pane.hasSelection
        anchors.fill: parent
        spacing: 0

        ScrollView {
            id: scroller
            objectName: "cliPackageDetail.description"
            clip: true
            contentWidth: availableWidth
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0

            // A newly chosen package starts at the top.
            readonly property string shownId: pane.detail.id || ""
            onShownIdChanged: if (contentItem) contentItem.contentY = 0

            CLIPackageDescription {
                width: scroller.availableWidth
                presenter: pane.presenter
            }
        }

        SkinDivider {
            Layout.fillWidth: true
        }

        Item {
            objectName: "cliPackageDetail.footer"
            implicitHeight: footer.implicitHeight + 32
            Layout.fillWidth: true

            // The pane is clipped to the card's rounded rectangle (radius 12, continuous
            // corners): the footer's fill, the only thing that reaches the bottom corners,
            // rounds them; its top corners reach above the footer and are cut off.
            Item {
                anchors.fill: parent
                clip: true
                SkinSurface {
                    y: -12
                    width: parent.width
                    height: parent.height + 12
                    shape: SkinSurface.ContinuousRect
                    radius: 12
                    fills: [SkinKit.fade(pane.accent, 0.035)]
                }
            }

            ColumnLayout {
                id: footer
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 10

                GridLayout {
                    id: footerLine
                    readonly property bool fits: footer.width >= titleBlock.implicitWidth + uninstallButton.implicitWidth + 16
                    columns: fits ? 3 : 1
                    columnSpacing: 12
                    rowSpacing: 10
                    Layout.fillWidth: true

                    ColumnLayout {
                        id: titleBlock
                        spacing: 4

                        Text {
                            objectName: "cliPackageDetail.footerTitle"
                            text: pane.detail.footerTitle || ""
                            textFormat: Text.PlainText
                            font.family: Fonts.sans
                            font.pixelSize: Skin.style.size.emphasis
                            font.weight: Font.DemiBold
                            color: Skin.palette.label
                        }
                        Text {
                            text: pane.detail.managerName || ""
                            textFormat: Text.PlainText
                            font.family: Fonts.sans
                            font.pixelSize: Skin.style.size.secondary
                            color: Skin.palette.secondaryLabel
                        }
                    }
                    Item {
                        visible: parent.fits
                        Layout.fillWidth: true
                        Layout.minimumWidth: 4
                    }
                    UninstallerActionButton {
                        id: uninstallButton
                        objectName: "cliPackageDetail.uninstall"
                        symbol: "shippingbox"
                        labelSpacing: 7
                        spinnerFirst: true
                        busy: pane.model !== null && pane.model.isWorking
                        text: Texts.t("卸载命令行软件")
                        enabled: pane.presenter.canUninstall
                        onClicked: pane.presenter.requestUninstall()
                    }
                }

                RowLayout {
                    spacing: 6
                    Layout.fillWidth: true

                    SkinSymbol {
                        name: "exclamationmark.triangle"
                        size: Skin.style.size.secondary
                        color: Skin.palette.orange
                        Layout.alignment: Qt.AlignTop
                    }
                    Text {
                        text: Texts.t("包管理器会直接删除文件，不进入废纸篓，也无法恢复。")
                        textFormat: Text.PlainText
                        font.family: Fonts.sans
                        font.pixelSize: Skin.style.size.secondary
                        color: Skin.palette.orange
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
