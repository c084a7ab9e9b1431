import QtQuick
import QtQuick.Layouts
import Corvane

// What the size read is doing or what stands in its way, the one button for the next step,
// the daemon's state, the last read, the last message, and the folded maintenance area.
Item {
    id: column

    property SpotlightPagePresenter presenter
    property color accent
    property SpotlightDress dress

    objectName: "spotlightView.statusColumn"
    implicitWidth: rows.implicitWidth + 40
    implicitHeight: rows.implicitHeight + 40

    ColumnLayout {
        id: rows
        x: 20
        y: 20
        width: column.width - 40
        spacing: 13

        ColumnLayout {
            objectName: "spotlight.index.status"
            Layout.fillWidth: true
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                SkinSymbol {
                    objectName: "spotlightView.statusSymbol"
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: size
                    implicitHeight: size
                    size: Skin.style.size.emphasis
                    name: column.presenter.statusSymbol
                    color: column.dress.toneColor(column.presenter.statusTone, column.accent, Skin.palette)
                }
                Text {
                    objectName: "spotlightView.headline"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: column.presenter.headline
                    font.family: column.dress.pageFamily
                    font.pixelSize: Skin.style.size.emphasis
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                }
            }
            Text {
                objectName: "spotlightView.statusNote"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: column.presenter.statusNote
                font.family: column.dress.pageFamily
                font.pixelSize: Skin.style.size.running
                color: column.dress.secondaryText(Skin.palette)
            }
        }

        SkinButton {
            objectName: "spotlight.index.primary"
            Layout.fillWidth: true
            primary: true
            text: column.presenter.primaryTitle
            foreground: column.dress.primaryLabelColor
            // The page's own blue of the light scheme in both schemes, else the skin's accent.
            tint: column.dress.ownAccent ? column.dress.ownAccentColor(false) : Skin.palette.accent
            busy: column.presenter.isIndexBusy
            enabled: !column.presenter.isIndexBusy
            opacity: column.presenter.isIndexBusy ? 0.7 : 1.0
            labelSpacing: 7
            font.family: column.dress.pageFamily
            font.pixelSize: column.dress.rowTitleSize
            font.weight: Font.DemiBold
            topPadding: (classicLook ? 4 : 7) + 3
            // The label stands in the middle of the full-width button.
            readonly property real sidePadding: classicLook ? 12 : 14
            implicitWidth: implicitContentWidth + 2 * sidePadding
            leftPadding: Math.max(sidePadding, (width - implicitContentWidth) / 2)
            rightPadding: sidePadding
            onClicked: column.presenter.performPrimaryAction()
        }

        Row {
            visible: column.presenter.showsHelperReady
            spacing: 5
            SkinSymbol {
                anchors.verticalCenter: parent.verticalCenter
                width: size
                height: size
                size: column.dress.countSize
                name: "checkmark.shield"
                color: column.dress.secondaryText(Skin.palette)
            }
            Text {
                text: Texts.t("已启用 · 按需运行")
                font.family: column.dress.pageFamily
                font.pixelSize: column.dress.countSize
                color: column.dress.secondaryText(Skin.palette)
            }
        }
        Text {
            objectName: "spotlightView.enableHint"
            visible: column.presenter.showsEnableHint
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: Texts.t("启用时会请求管理员授权，之后按需运行。")
            font.family: column.dress.pageFamily
            font.pixelSize: column.dress.countSize
            color: column.dress.secondaryText(Skin.palette)
        }
        Text {
            visible: text.length > 0
            text: column.presenter.readAtText
            font.family: column.dress.pageFamily
            font.pixelSize: column.dress.countSize
            color: column.dress.secondaryText(Skin.palette)
        }
        Text {
            objectName: "spotlightView.indexMessage"
            visible: text.length > 0
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: column.presenter.indexMessage
            font.family: column.dress.pageFamily
            font.pixelSize: Skin.style.size.running
            color: column.dress.secondaryText(Skin.palette)
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Skin.palette.separator
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 7
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                MouseArea {
                    id: maintenanceToggle
                    objectName: "spotlightView.maintenanceToggle"
                    implicitWidth: disclosure.implicitWidth
                    implicitHeight: disclosure.implicitHeight
                    cursorShape: Qt.PointingHandCursor
                    Accessible.role: Accessible.Button
                    Accessible.name: Texts.t("索引维护")
                    Accessible.description: Texts.t("展开维护操作")
                    onClicked: column.presenter.toggleMaintenance()
                    // A Tab stop, so that the rebuild and its question are reached by keys too.
                    activeFocusOnTab: true
                    Keys.onSpacePressed: column.presenter.toggleMaintenance()
                    Keys.onReturnPressed: column.presenter.toggleMaintenance()
                    Keys.onEnterPressed: column.presenter.toggleMaintenance()
                    Row {
                        id: disclosure
                        spacing: 5
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Texts.t("索引维护")
                            font.family: column.dress.pageFamily
                            font.pixelSize: column.dress.rowTitleSize
                            font.weight: Font.DemiBold
                            color: column.dress.secondaryText(Skin.palette)
                        }
                        SkinSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            width: size
                            height: size
                            size: Skin.style.size.tag
                            name: "chevron.right"
                            color: column.dress.secondaryText(Skin.palette)
                            rotation: column.presenter.showsMaintenance ? 90 : 0
                            Behavior on rotation { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
                        }
                    }
                    SkinFocusRing {
                        control: maintenanceToggle
                    }
                }
                Item { Layout.fillWidth: true }
                // A borderless menu button: the symbol alone in its frame.
                SkinButton {
                    id: moreButton
                    objectName: "spotlightView.moreActions"
                    padding: 0
                    implicitWidth: 24
                    implicitHeight: 22
                    background: Item {
                        SkinFocusRing {
                            control: moreButton
                        }
                    }
                    foreground: column.dress.secondaryText(Skin.palette)
                    font.pixelSize: Skin.style.size.section
                    font.weight: Font.DemiBold
                    symbol: "ellipsis"
                    Accessible.name: Texts.t("更多操作")
                    onClicked: moreMenu.openFor(moreButton, true)
                    Keys.onDownPressed: moreMenu.openFor(moreButton, true)
                }
            }

            // Fades in while moving down from above the area, and back out.
            ColumnLayout {
                id: rebuildSection
                readonly property bool shown: column.presenter.showsMaintenance
                objectName: "spotlightView.rebuildSection"
                visible: shown || opacity > 0
                opacity: shown ? 1 : 0
                Layout.fillWidth: true
                Layout.topMargin: 2
                spacing: 8
                transform: Translate {
                    y: rebuildSection.shown ? 0 : -rebuildSection.height
                    Behavior on y {
                        enabled: !Skin.reduceMotion
                        NumberAnimation { duration: 180; easing.type: Easing.InOutQuad }
                    }
                }
                Behavior on opacity {
                    enabled: !Skin.reduceMotion
                    NumberAnimation { duration: 180; easing.type: Easing.InOutQuad }
                }
                Text {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: Texts.t("建议仅在索引异常时使用")
                    font.family: column.dress.pageFamily
                    font.pixelSize: column.dress.countSize
                    color: column.dress.secondaryText(Skin.palette)
                }
                SkinButton {
                    objectName: "spotlightView.rebuild"
                    tint: column.accent
                    text: Texts.t("重建索引")
                    enabled: column.presenter.rebuildEnabled
                    onClicked: column.presenter.requestRebuild()
                }
            }
        }
    }

    // The skinned menu under "…": it opens on its first entry that can be pressed; the keys
    // go back to "…" when it closes.
    SkinMenu {
        id: moreMenu
        objectName: "spotlightView.moreMenu"
        contentItem: SkinMenuList {
            implicitWidth: 200
            SkinMenuEntry {
                objectName: "spotlightView.disableHelper"
                visible: column.presenter.showsDisableHelper
                title: Texts.t("停用辅助读取")
                enabled: !column.presenter.isIndexBusy
                onTriggered: column.presenter.disableHelper()
            }
            Rectangle {
                objectName: "spotlightView.disableHelperDivider"
                visible: column.presenter.showsDisableHelper
                width: parent ? parent.width : 0
                height: 1
                color: Skin.palette.separator
            }
            SkinMenuEntry {
                objectName: "spotlightView.showDiagnostics"
                title: Texts.t("读取诊断")
                enabled: column.presenter.hasDiagnostics
                // The menu has closed: the sheet gives the keys back to "…".
                onTriggered: {
                    moreButton.forceActiveFocus(Qt.PopupFocusReason)
                    column.presenter.showsDiagnostics = true
                }
            }
        }
    }
}
