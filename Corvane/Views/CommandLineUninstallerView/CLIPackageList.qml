pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The list pane: search field, count and sort, the scan warnings, then the rows or a state
// message (scanning, nothing installed, nothing matching).
Item {
    id: pane

    required property CommandLineUninstallerPresenter presenter

    readonly property CLIPackageModel model: presenter.model
    readonly property color accent: Skin.palette.accent

    objectName: "cliPackageList"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            spacing: 10
            Layout.margins: 12
            Layout.fillWidth: true

            Rectangle {
                implicitHeight: search.implicitHeight + 12
                radius: 6
                color: Skin.style.controlDesign === SkinStyle.DesktopDesign ? Skin.palette.controlBackground : SkinKit.fade(Skin.palette.panelBackground, 0.78)
                border.width: 0.8
                border.color: Skin.style.controlDesign === SkinStyle.DesktopDesign ? SkinKit.fade(Skin.palette.label, 0.15) : Skin.palette.glow
                Layout.fillWidth: true

                TextInput {
                    id: search
                    objectName: "cliPackageList.search"
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    verticalAlignment: TextInput.AlignVCenter
                    text: pane.model ? pane.model.query : ""
                    onTextEdited: if (pane.model) pane.model.query = text
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.emphasis
                    color: Skin.palette.label
                    selectionColor: SkinKit.fade(pane.accent, 0.4)
                    clip: true
                    Accessible.role: Accessible.EditableText
                    Accessible.name: Texts.t("搜索包名或描述")

                    Text {
                        anchors.fill: parent
                        verticalAlignment: Text.AlignVCenter
                        visible: search.text.length === 0
                        text: Texts.t("搜索包名或描述")
                        textFormat: Text.PlainText
                        font: search.font
                        color: Skin.palette.tertiaryLabel
                    }
                }
            }

            RowLayout {
                spacing: 8
                Layout.fillWidth: true

                Text {
                    objectName: "cliPackageList.count"
                    text: pane.presenter.countText
                    textFormat: Text.PlainText
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                }
                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 8
                }
                SkinSegmentedControl {
                    objectName: "cliPackageList.sort"
                    label: Texts.t("排序")
                    options: ["name", "installedAt"]
                    selection: pane.model ? pane.model.sort : "name"
                    titleFor: option => pane.presenter.sortTitle(option)
                    onActivated: option => { if (pane.model) pane.model.sort = option }
                    Layout.preferredWidth: 160
                }
            }

            Text {
                objectName: "cliPackageList.warnings"
                visible: pane.presenter.showsWarnings
                text: pane.model ? pane.model.note : ""
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.small
                color: Skin.palette.orange
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        SkinDivider {
            Layout.fillWidth: true
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            RowLayout {
                objectName: "cliPackageList.scanning"
                visible: pane.presenter.listState === "scanning"
                // Leading-aligned, 20 points in, centred in the pane's height.
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10

                SkinSpinner {
                    running: parent.visible
                    implicitWidth: 16
                    implicitHeight: 16
                    color: pane.accent
                }
                Text {
                    text: Texts.t("正在扫描命令行软件…")
                    textFormat: Text.PlainText
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.section
                    color: Skin.palette.secondaryLabel
                }
            }

            ColumnLayout {
                objectName: "cliPackageList.empty"
                visible: pane.presenter.listState === "empty"
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 8

                SkinSymbol {
                    name: "shippingbox"
                    size: Skin.style.display.figureLarge
                    color: Skin.palette.secondaryLabel
                    Layout.alignment: Qt.AlignHCenter
                }
                Text {
                    text: Texts.t("没有安装命令行软件")
                    textFormat: Text.PlainText
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.section
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                    Layout.alignment: Qt.AlignHCenter
                }
                Text {
                    text: Texts.t("通过 Homebrew、npm、pipx 或 Cargo 安装的软件会显示在这里。")
                    textFormat: Text.PlainText
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }

            Text {
                objectName: "cliPackageList.noMatch"
                visible: pane.presenter.listState === "noMatch"
                anchors.centerIn: parent
                text: Texts.t("没有匹配的软件")
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.secondaryLabel
            }

            ListView {
                // No rows built ahead of the viewport: Qt 6.4 cancels a row still being built after
                // the rows changed by its old place, which is gone ("DelegateModel::cancel").
                cacheBuffer: 0
                id: rows
                objectName: "cliPackageList.rows"
                visible: pane.presenter.listState === "list"
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: pane.presenter.rows
                ScrollBar.vertical: SkinScrollBar {
                    policy: ScrollBar.AsNeeded
                }

                // Tab stops on the list; the arrows move, Space or Return shows the package.
                activeFocusOnTab: true
                keyNavigationEnabled: true
                highlightMoveDuration: 0
                Accessible.role: Accessible.List
                Accessible.name: Texts.t("命令行软件")
                Keys.onSpacePressed: pane.presenter.selectRow(currentIndex)
                Keys.onReturnPressed: pane.presenter.selectRow(currentIndex)
                Keys.onEnterPressed: pane.presenter.selectRow(currentIndex)

                delegate: CLIPackageRow {
                    id: packageRow
                    width: rows.width
                    onChosen: {
                        rows.currentIndex = packageRow.index
                        pane.presenter.selectRow(packageRow.index)
                    }
                    SkinFocusRing {
                        control: rows
                        current: packageRow.ListView.isCurrentItem
                        spread: -2
                    }
                }
            }
        }
    }
}
