pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// One installed app in full, over the uninstaller page: icon, name, identifier and version,
// the facts, the chosen app's leftovers checklist and an uninstall behind its own
// confirmation. The sheet removes nothing itself; the page runs the uninstall and shows its
// progress and result. Escape or "关闭" closes it.
ConsoleSheetChrome {
    id: sheet

    property UninstallerPagePresenter pagePresenter

    readonly property alias presenter: presenter
    readonly property bool console: Skin.style.controlDesign !== SkinStyle.DesktopDesign
    readonly property color accent: Skin.palette.accent
    readonly property color secondary: Skin.palette.secondaryLabel

    objectName: "uninstallerDetailSheet"
    showsHazard: true
    implicitWidth: 640
    implicitHeight: 600
    focus: true
    Keys.onEscapePressed: presenter.close()

    UninstallerDetailPresenter {
        id: presenter
        page: sheet.pagePresenter
    }

    Component.onCompleted: presenter.appear()

    // Opens on the checklist, so Space ticks at once; without leftovers the sheet keeps focus.
    function takeFocus() {
        if (rows.visible && rows.count > 0)
            rows.forceActiveFocus();
        else
            sheet.forceActiveFocus();
    }

    component Fact: Text {
        property bool primary: true
        textFormat: Text.PlainText
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.emphasis
        color: primary ? Skin.palette.label : Skin.palette.secondaryLabel
        elide: Text.ElideMiddle
        maximumLineCount: 1
        Layout.fillWidth: true
    }
    component Tag: Text {
        textFormat: Text.PlainText
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.tag
        font.bold: true
        font.letterSpacing: 0.6
    }
    component FactLabel: Text {
        textFormat: Text.PlainText
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.running
        font.bold: true
        color: Skin.style.controlDesign === SkinStyle.DesktopDesign ? Skin.palette.secondaryLabel : SkinKit.fade(Skin.palette.accent, 0.75)
        Layout.preferredWidth: 72
    }

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 14

        // Header
        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Image {
                id: icon
                source: sheet.presenter.iconPath.length > 0 ? "image://appicon/" + encodeURIComponent(sheet.presenter.iconPath) : ""
                sourceSize.width: 104
                sourceSize.height: 104
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                Layout.preferredWidth: 52
                Layout.preferredHeight: 52
                SkinSymbol {
                    anchors.centerIn: parent
                    visible: icon.status !== Image.Ready
                    name: "app"
                    width: 40
                    height: 40
                    size: 40
                    color: Skin.palette.secondaryLabel
                }
            }
            ColumnLayout {
                spacing: 3
                Layout.fillWidth: true
                Row {
                    objectName: "uninstallerDetailSheet.tag"
                    visible: sheet.console
                    spacing: 6
                    readonly property color state: sheet.presenter.isRunning ? Skin.palette.orange : Skin.palette.green
                    Repeater {
                        model: [["◢ CORVANE // APP.UNINSTALL", false], ["●", true],
                                [sheet.presenter.isRunning ? "RUNNING" : "READY", true]]
                        Text {
                            required property var modelData
                            text: modelData[0]
                            textFormat: Text.PlainText
                            font.family: Fonts.mono
                            font.pixelSize: Skin.style.size.small
                            font.bold: true
                            font.letterSpacing: 0.8
                            color: modelData[1] ? parent.state : sheet.accent
                        }
                    }
                }
                Text {
                    objectName: "uninstallerDetailSheet.name"
                    text: sheet.presenter.name
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.title
                    font.pixelSize: Skin.style.display.sheetFigure
                    font.bold: true
                    color: Skin.palette.label
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Text {
                    text: sheet.presenter.identityLine
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.running
                    color: sheet.secondary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            Text {
                visible: sheet.presenter.isRunning
                text: Texts.t("[运行中]")
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                font.bold: true
                color: Skin.palette.orange
            }
            SkinButton {
                objectName: "uninstallerDetailSheet.close"
                text: Texts.t("关闭")
                onClicked: sheet.presenter.close()
            }
        }

        SkinDivider {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
        }

        // Facts
        GridLayout {
            columns: 2
            columnSpacing: 16
            rowSpacing: 8
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            FactLabel {
                text: sheet.console ? "PATH" : Texts.t("位置")
            }
            Fact {
                objectName: "uninstallerDetailSheet.path"
                text: sheet.presenter.path
                primary: false
            }
            FactLabel {
                text: sheet.console ? "SIZE" : Texts.t("大小")
            }
            Fact {
                objectName: "uninstallerDetailSheet.size"
                text: sheet.presenter.sizeText
            }
            FactLabel {
                text: sheet.console ? "LAST.USED" : Texts.t("上次使用")
            }
            Fact {
                objectName: "uninstallerDetailSheet.lastUse"
                text: sheet.presenter.lastUseText
                primary: sheet.presenter.hasLastUse
            }
            FactLabel {
                text: sheet.console ? "RUN.COUNT" : Texts.t("启动次数")
            }
            Fact {
                objectName: "uninstallerDetailSheet.useCount"
                text: sheet.presenter.useCountText
            }
        }

        // Leftovers
        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: sheet.console ? "// RESIDUE" : Texts.t("关联残留")
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.emphasis
                    font.bold: true
                    color: sheet.console ? sheet.accent : Skin.palette.label
                }
                Item {
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "uninstallerDetailSheet.count"
                    text: sheet.presenter.countLine
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.secondary
                    color: sheet.secondary
                }
            }
            Text {
                objectName: "uninstallerDetailSheet.noLeftovers"
                visible: sheet.presenter.showsNoLeftovers
                text: Texts.t("没有发现关联残留。")
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                color: sheet.secondary
            }
            ListView {
                // No rows built ahead of the viewport: Qt 6.4 cancels a row still being built after
                // the rows changed by its old place, which is gone ("DelegateModel::cancel").
                cacheBuffer: 0
                id: rows
                objectName: "uninstallerDetailSheet.leftovers"
                readonly property int rowHeight: 22
                visible: !sheet.presenter.showsNoLeftovers
                model: sheet.presenter.leftovers
                spacing: 4
                clip: true
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: true
                activeFocusOnTab: true
                currentIndex: -1
                // At most 200 points; longer lists scroll.
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(200, count * (rowHeight + spacing))
                ScrollBar.vertical: SkinScrollBar {}
                Accessible.role: Accessible.List
                Accessible.name: Texts.t("关联残留")
                onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                // Leftovers found after the sheet opened take the focus it still holds.
                onCountChanged: if (count > 0 && visible && Window.activeFocusItem === sheet) forceActiveFocus()
                Keys.onSpacePressed: toggleCurrent()
                function toggleCurrent() {
                    if (currentItem)
                        sheet.presenter.toggle((currentItem as UninstallerDetailLeftover).leftoverId)
                }
                delegate: UninstallerDetailLeftover {
                    id: leftoverRow
                    width: rows.width
                    height: rows.rowHeight
                    console: sheet.console
                    focused: rows.activeFocus && rows.currentIndex === leftoverRow.index
                    enabled: sheet.presenter.leftoversEnabled
                    onToggled: {
                        rows.currentIndex = leftoverRow.index
                        sheet.presenter.toggle(leftoverRow.leftoverId)
                    }
                }
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 0
        }

        RowLayout {
            objectName: "uninstallerDetailSheet.footer"
            visible: sheet.console
            spacing: 8
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Tag {
                text: "LOCAL.ONLY"
                color: sheet.accent
            }
            Tag {
                text: "//"
                color: SkinKit.fade(sheet.accent, 0.4)
            }
            Tag {
                text: "SERVER UNTOUCHED"
                color: sheet.secondary
            }
            Item {
                Layout.fillWidth: true
            }
            Tag {
                text: sheet.presenter.bundleID.toUpperCase()
                color: sheet.secondary
                elide: Text.ElideRight
                Layout.maximumWidth: 260
            }
        }

        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 20
            RowLayout {
                objectName: "uninstallerDetailSheet.runningWarning"
                visible: sheet.presenter.isRunning
                spacing: 6
                SkinSymbol {
                    name: "exclamationmark.triangle.fill"
                    width: 13
                    height: 13
                    size: 13
                    color: Skin.palette.orange
                }
                Text {
                    text: Texts.t("请先退出该应用")
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.orange
                }
            }
            Item {
                Layout.fillWidth: true
            }
            SkinButton {
                objectName: "uninstallerDetailSheet.cancel"
                text: Texts.t(sheet.console ? "[CANCEL] 取消" : "取消")
                onClicked: sheet.presenter.close()
            }
            SkinButton {
                objectName: "uninstallerDetailSheet.uninstall"
                text: (sheet.console ? "[EXECUTE] " : "") + Texts.t("卸载应用")
                danger: true
                enabled: sheet.presenter.uninstallEnabled
                onClicked: sheet.presenter.requestUninstall()
            }
        }
    }

    SkinConfirmDialog {
        objectName: "uninstallerDetailSheet.confirmDialog"
        anchors.fill: parent
        z: 2
        isPresented: sheet.presenter.confirming && Skin.style.confirmationStyle === SkinStyle.ConsoleDesign
        title: sheet.presenter.confirmationTitle
        message: sheet.presenter.confirmationMessage
        confirmTitle: sheet.presenter.confirmTitle
        showsConfirm: sheet.presenter.offersConfirm
        destructive: true
        onCancel: sheet.presenter.cancelConfirmation()
        onConfirm: sheet.presenter.confirm()
    }
    SkinConfirmAlert {
        objectName: "uninstallerDetailSheet.confirmAlert"
        presented: sheet.presenter.confirming && Skin.style.confirmationStyle === SkinStyle.DesktopDesign
        title: sheet.presenter.confirmationTitle
        message: sheet.presenter.confirmationMessage
        confirmTitle: sheet.presenter.confirmTitle
        showsConfirm: sheet.presenter.offersConfirm
        restoresFocus: true
        onCancelled: sheet.presenter.cancelConfirmation()
        onConfirmed: sheet.presenter.confirm()
    }
}
