pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The one way to move protected copies: choose at most 20 (the kept file of each group is
// shown but can never be chosen), confirm twice and type CLEAN. Only then are the chosen
// copies handed back; the presenter moves them. Every showing starts afresh.
ConsoleSheetChrome {
    id: sheet

    // The protected groups: [{keeper, copies: [{id, path, allocatedSize}]}].
    required property var groups
    readonly property alias session: session
    readonly property bool console: Skin.style.console
    readonly property string bodyFont: Skin.style.fonts.page

    // The chosen copies' ids, groups in order.
    signal confirm(var ids)
    signal dismiss()

    // The confirm button is the default: Return presses it once it is enabled (also from the
    // phrase field); a focused push button (a copy's row, close) takes Return itself.
    Keys.onReturnPressed: sheet.answerReturn()
    Keys.onEnterPressed: sheet.answerReturn()
    KeyboardFocus {
        id: sheetKeys
    }

    // Shown, the sheet hands the keys to its first stop (the first copy), as Tab would.
    onActiveFocusChanged: {
        if (!activeFocus || sheet.Window.activeFocusItem !== sheet)
            return
        const first = sheet.nextItemInFocusChain(true)
        for (let item = first; item; item = item.parent) {
            if (item === sheet) {
                first.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }

    function answerReturn() {
        // A switch keeps to Space: Return on it still asks for the default.
        if (!sheetKeys.pressPushButton(sheet.Window.activeFocusItem))
            sheet.confirmIfReady()
    }

    function confirmIfReady() {
        if (!session.canConfirm)
            return
        sheet.confirm(session.selectedIDs)
        sheet.dismiss()
    }

    objectName: "protectedUnlockSheet"
    showsHazard: Skin.style.hasHazardStripes
    implicitWidth: console ? 600 : 560
    width: implicitWidth

    ProtectedUnlockSession {
        id: session
        groups: sheet.groups
    }

    // Hazard strip pinned to the top edge (eva, industrial).
    Row {
        z: 3
        visible: Skin.style.hasHazardStripes
        width: parent.width
        height: 3
        clip: true
        spacing: 2
        Repeater {
            model: 24
            Rectangle {
                required property int index
                width: (sheet.width - 23 * 2) / 24
                height: 3
                color: index % 2 === 0 ? Skin.palette.accent : "black"
            }
        }
    }

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: Item {
        // qmllint enable deferred-property-id
        implicitHeight: column.implicitHeight + 40
        ColumnLayout {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12

            RowLayout {
                visible: sheet.console
                Layout.fillWidth: true
                spacing: 6
                Text {
                    text: SkinKit.localized("◢ HIGH.RISK // PROTECTED.PURGE")
                    font.family: Fonts.mono; font.pixelSize: Skin.style.size.fine; font.bold: true; font.letterSpacing: 0.7
                    color: Skin.palette.accent
                }
                Item { Layout.fillWidth: true }
                Text {
                    text: SkinKit.localized("SYS.UNLOCK")
                    font.family: Fonts.mono; font.pixelSize: Skin.style.size.fine; font.bold: true; font.letterSpacing: 0.7
                    color: Skin.palette.secondaryLabel
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                SkinSymbol { name: "lock.shield.fill"; size: 16; color: Skin.palette.orange }
                Text {
                    text: Texts.t("高级清理")
                    font.family: sheet.bodyFont; font.pixelSize: Skin.style.display.sheetHeading; font.bold: true
                    color: Skin.palette.label
                }
                Text {
                    visible: sheet.console
                    text: SkinKit.localized("// SESSION.LOCK")
                    font.family: Fonts.mono; font.pixelSize: Skin.style.size.fine; font.bold: true
                    color: SkinKit.fade(Skin.palette.accent, 0.7)
                }
                Item { Layout.fillWidth: true }
                // Pointer only: Escape and 取消 close the sheet, so the first Tab reaches the copies.
                DuplicateIconButton {
                    objectName: "protectedUnlockSheet.close"
                    focusPolicy: Qt.NoFocus
                    symbol: "xmark.circle.fill"
                    symbolSize: 15
                    onClicked: sheet.dismiss()
                }
            }

            Text {
                Layout.fillWidth: true
                text: Texts.t("受保护文件只在本次扫描中解锁。最多选择 20 个副本，且必须保留一份。")
                wrapMode: Text.Wrap
                font.family: sheet.bodyFont; font.pixelSize: Skin.style.size.small
                color: Skin.palette.secondaryLabel
            }

            ScrollView {
                id: scroller
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(220, groupColumn.implicitHeight)
                contentWidth: availableWidth
                clip: true
                ScrollBar.vertical: SkinScrollBar {
                    parent: scroller
                    x: scroller.width - width
                    y: scroller.topPadding
                    height: scroller.availableHeight
                    policy: ScrollBar.AsNeeded
                }
                Column {
                    id: groupColumn
                    width: scroller.availableWidth
                    spacing: 7
                    Repeater {
                        model: sheet.groups
                        delegate: Column {
                            id: group
                            required property var modelData
                            width: groupColumn.width
                            spacing: 4
                            Text {
                                width: parent.width
                                text: Texts.f("保留：%@", [DuplicatePageKit.shownPath(group.modelData.keeper)])
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                font.family: Fonts.mono; font.pixelSize: Skin.style.size.tag; font.weight: Font.DemiBold
                                color: Skin.palette.secondaryLabel
                            }
                            Repeater {
                                model: group.modelData.copies
                                delegate: AbstractButton {
                                    id: copyRow
                                    required property var modelData
                                    readonly property bool chosen: session.selectedIDs.indexOf(modelData.id) >= 0
                                    objectName: "protectedUnlockSheet.copy"
                                    width: group.width
                                    implicitHeight: rowLayout.implicitHeight + 10
                                    onClicked: session.toggle(modelData.id)
                                    background: SkinSurface {
                                        shape: SkinSurface.ContinuousRect
                                        radius: 5
                                        fills: [SkinKit.fade(copyRow.chosen ? Skin.palette.accent : Skin.palette.label, 0.04)]
                                    }
                                    // The content's ids make it immediate, not deferred; nothing needs the deferral.
                                    // qmllint disable deferred-property-id
                                    contentItem: Item {
                                        // qmllint enable deferred-property-id
                                        RowLayout {
                                            id: rowLayout
                                            x: 7
                                            width: parent.width - 14
                                            anchors.verticalCenter: parent.verticalCenter
                                            spacing: 7
                                            SkinSymbol {
                                                name: copyRow.chosen ? "checkmark.square.fill" : "square"
                                                size: 12
                                                color: copyRow.chosen ? Skin.palette.accent : Skin.palette.secondaryLabel
                                            }
                                            Text {
                                                Layout.fillWidth: true
                                                Layout.minimumWidth: 0
                                                text: DuplicatePageKit.shownPath(copyRow.modelData.path)
                                                textFormat: Text.PlainText
                                                elide: Text.ElideMiddle
                                                font.family: Fonts.mono; font.pixelSize: Skin.style.size.tag
                                                color: Skin.palette.label
                                            }
                                            Text {
                                                text: Texts.bytes(copyRow.modelData.allocatedSize)
                                                font.family: Fonts.mono; font.pixelSize: Skin.style.size.tag
                                                color: Skin.palette.secondaryLabel
                                            }
                                        }
                                    }
                                    SkinFocusRing {
                                        control: copyRow
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // The four steps.
            Column {
                Layout.fillWidth: true
                spacing: 0
                Repeater {
                    model: 4
                    delegate: RowLayout {
                        id: step
                        required property int index
                        readonly property var stepState: session.steps[index]
                        width: parent.width
                        spacing: 9

                        Item {
                            Layout.preferredWidth: 21
                            Layout.fillHeight: true
                            Layout.alignment: Qt.AlignTop
                            // A circle under classic, a square with continuous corners elsewhere.
                            SkinSurface {
                                id: badge
                                objectName: "protectedUnlockSheet.badge"
                                width: 21
                                height: 21
                                shape: sheet.console ? SkinSurface.ContinuousRect : SkinSurface.Ellipse
                                radius: 2
                                readonly property color color: step.stepState.done ? Skin.palette.green
                                     : step.stepState.active ? Skin.palette.accent
                                     : SkinKit.fade(Skin.palette.secondaryLabel, 0.18)
                                fills: [badge.color]
                                SkinSymbol {
                                    anchors.centerIn: parent
                                    visible: step.stepState.done
                                    name: "checkmark"
                                    size: 9
                                    color: "white"
                                }
                                Text {
                                    anchors.centerIn: parent
                                    visible: !step.stepState.done
                                    text: String(step.index + 1)
                                    font.family: Fonts.mono; font.pixelSize: Skin.style.size.tag; font.bold: true
                                    color: step.stepState.active ? "white" : Skin.palette.secondaryLabel
                                }
                            }
                            TimelineConnector {
                                visible: step.index < 3
                                anchors.top: badge.bottom
                                anchors.bottom: parent.bottom
                                width: parent.width
                                done: step.stepState.done
                                active: step.stepState.active
                                accent: Skin.palette.accent
                            }
                        }

                        Column {
                            Layout.fillWidth: true
                            spacing: 4
                            bottomPadding: step.index < 3 ? 14 : 0
                            Text {
                                text: [Texts.t("确认保留文件仍在原位置"), Texts.t("我确认这些是重复副本"),
                                       Texts.t("输入 CLEAN 解锁"), Texts.t("移入废纸篓（可恢复）")][step.index]
                                font.family: sheet.bodyFont; font.pixelSize: Skin.style.size.secondary; font.weight: Font.DemiBold
                                color: step.stepState.done || step.stepState.active ? Skin.palette.label : Skin.palette.secondaryLabel
                            }
                            SkinSwitch {
                                objectName: "protectedUnlockSheet.keeperSwitch"
                                Accessible.name: Texts.t("确认保留文件仍在原位置")
                                visible: step.index === 0
                                checked: session.keeperConfirmed
                                onToggled: session.keeperConfirmed = checked
                            }
                            SkinSwitch {
                                objectName: "protectedUnlockSheet.duplicateSwitch"
                                Accessible.name: Texts.t("我确认这些是重复副本")
                                visible: step.index === 1
                                enabled: step.stepState.enabled
                                checked: session.duplicateConfirmed
                                onToggled: session.duplicateConfirmed = checked
                            }
                            TextField {
                                objectName: "protectedUnlockSheet.phrase"
                                visible: step.index === 2
                                width: 180
                                enabled: step.stepState.enabled
                                placeholderText: SkinKit.localized("CLEAN")
                                text: session.phrase
                                onTextEdited: session.phrase = text
                                font.family: Fonts.mono; font.pixelSize: Skin.style.size.secondary; font.weight: Font.DemiBold
                                color: Skin.palette.label
                                placeholderTextColor: Skin.palette.tertiaryLabel
                                selectionColor: SkinKit.fade(Skin.palette.accent, 0.4)
                                selectedTextColor: Skin.palette.label
                                leftPadding: 7
                                rightPadding: 7
                                topPadding: 4
                                bottomPadding: 4
                                opacity: enabled ? 1 : 0.5
                                // The rounded-border field in the sheet's colours.
                                background: Rectangle {
                                    implicitHeight: 22
                                    radius: 5
                                    color: SkinKit.fade(Skin.palette.label, 0.05)
                                    border.width: 1
                                    border.color: Skin.palette.separator
                                }
                                SkinFocusRing {}
                            }
                            Text {
                                visible: step.index === 3
                                text: Texts.t("可恢复 · 写入删除历史")
                                font.family: sheet.bodyFont; font.pixelSize: Skin.style.size.tag
                                color: Skin.palette.secondaryLabel
                            }
                        }
                    }
                }
            }

            Text {
                Layout.fillWidth: true
                text: Texts.t("输入 CLEAN 后才会执行；文件只移入废纸篓，可在删除历史恢复。")
                wrapMode: Text.Wrap
                font.family: sheet.bodyFont; font.pixelSize: Skin.style.size.tag
                color: Skin.palette.secondaryLabel
            }

            RowLayout {
                visible: sheet.console
                Layout.fillWidth: true
                spacing: 6
                Text { text: SkinKit.localized("TRASH.ONLY"); font.family: Fonts.mono; font.pixelSize: Skin.style.size.fine; font.bold: true; font.letterSpacing: 0.5; color: Skin.palette.accent }
                Text { text: SkinKit.localized("//"); font.family: Fonts.mono; font.pixelSize: Skin.style.size.fine; font.bold: true; font.letterSpacing: 0.5; color: SkinKit.fade(Skin.palette.secondaryLabel, 0.5) }
                Text { text: SkinKit.localized("RECOVERABLE"); font.family: Fonts.mono; font.pixelSize: Skin.style.size.fine; font.bold: true; font.letterSpacing: 0.5; color: Skin.palette.secondaryLabel }
                Item { Layout.fillWidth: true }
                Text { text: SkinKit.localized("LOCAL.ONLY"); font.family: Fonts.mono; font.pixelSize: Skin.style.size.fine; font.bold: true; font.letterSpacing: 0.5; color: SkinKit.fade(Skin.palette.accent, 0.7) }
            }

            RowLayout {
                Layout.fillWidth: true
                SkinButton {
                    objectName: "protectedUnlockSheet.cancel"
                    text: Texts.t("取消")
                    onClicked: sheet.dismiss()
                }
                Item { Layout.fillWidth: true }
                SkinButton {
                    objectName: "protectedUnlockSheet.confirm"
                    primary: true
                    enabled: session.canConfirm
                    text: Texts.t("移入废纸篓（可恢复）")
                    onClicked: sheet.confirmIfReady()
                }
            }
        }
    }
}
