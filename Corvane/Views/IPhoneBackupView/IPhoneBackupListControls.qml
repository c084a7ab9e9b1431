pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The list's filter (every backup, or those that need attention, each with its count) and
// its order (largest first, or newest first).
RowLayout {
    id: controls

    property IPhoneBackupPagePresenter presenter
    property IPhoneBackupDress dress
    property color accent
    property color panelFill

    spacing: 8

    Item {
        implicitWidth: filters.implicitWidth + 4
        implicitHeight: filters.implicitHeight + 4
        SkinSurface {
            anchors.fill: parent
            shape: SkinSurface.ContinuousRect
            radius: 8
            fills: [controls.panelFill]
        }
        SkinChipRow {
            id: filterKeys
            objectName: "iphoneBackupView.filters"
            x: 2
            y: 2
            implicitWidth: filters.implicitWidth
            implicitHeight: filters.implicitHeight
            count: 2
            chosenIndex: controls.presenter.filter === "attention" ? 1 : 0

            Row {
                id: filters
                spacing: 2
                Repeater {
                    model: ["all", "attention"]
                    delegate: AbstractButton {
                        id: chip
                        required property int index
                        required property string modelData
                        readonly property bool chosen: controls.presenter.filter === modelData
                        objectName: "iphoneBackupView.filter." + modelData
                        text: modelData === "all" ? controls.presenter.allFilterTitle : controls.presenter.attentionFilterTitle
                        focusPolicy: Qt.NoFocus
                        focus: filterKeys.currentIndex === index
                        implicitWidth: chipText.implicitWidth + 16
                        implicitHeight: chipText.implicitHeight + 8
                        onClicked: controls.presenter.setFilter(modelData)
                        Keys.onReturnPressed: clicked()
                        background: SkinSurface {
                            shape: SkinSurface.ContinuousRect
                            radius: 6
                            fills: [SkinKit.fade(controls.accent, chip.chosen ? 0.14 : 0)]
                            stroke: controls.accent
                            strokeWidth: chip.activeFocus ? 1 : 0
                            strokeInside: true
                        }
                        // The content's ids make it immediate, not deferred; nothing needs the deferral.
                        contentItem: Text { // qmllint disable deferred-property-id
                            id: chipText
                            text: chip.text
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.family: controls.dress.pageFamily
                            font.pixelSize: Skin.style.size.secondary
                            font.weight: chip.chosen ? Font.DemiBold : Font.Normal
                            color: chip.chosen ? Skin.palette.label : Skin.palette.secondaryLabel
                        }
                        SkinFocusRing {
                            control: filterKeys
                            current: chip.activeFocus
                        }
                    }
                }
            }
        }
    }

    // The order: a chip that opens its menu, the current order checked.
    AbstractButton {
        id: sortChip
        objectName: "iphoneBackupView.sort"
        text: controls.presenter.sortTitle
        focusPolicy: Qt.StrongFocus
        leftPadding: 9
        rightPadding: 9
        topPadding: 5
        bottomPadding: 5
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: Texts.t("排序") + " " + text
        onClicked: sortMenu.openFor(sortChip, true)
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        Keys.onSpacePressed: clicked()
        background: SkinSurface {
            shape: SkinSurface.ContinuousRect
            radius: 8
            fills: [controls.panelFill]
        }
        contentItem: Row {
            spacing: 5
            SkinSymbol {
                anchors.verticalCenter: parent.verticalCenter
                width: size
                height: size
                size: Skin.style.size.small
                name: "arrow.up.arrow.down"
                color: Skin.palette.label
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: sortChip.text
                textFormat: Text.PlainText
                font.family: controls.dress.pageFamily
                font.pixelSize: Skin.style.size.secondary
                font.weight: Font.Medium
                color: Skin.palette.label
            }
        }
        SkinFocusRing {
            control: sortChip
        }

        SkinMenu {
            id: sortMenu
            objectName: "iphoneBackupView.sortMenu"
            contentItem: SkinMenuList {
                implicitWidth: 160
                Repeater {
                    model: [{ value: "size", title: Texts.t("按占用最大") }, { value: "date", title: Texts.t("按最近备份") }]
                    delegate: SkinMenuEntry {
                        required property var modelData
                        objectName: "iphoneBackupView.sort." + modelData.value
                        width: parent ? parent.width : 0
                        title: modelData.title
                        checkable: true
                        checked: controls.presenter.sort === modelData.value
                        onTriggered: controls.presenter.setSort(modelData.value)
                    }
                }
            }
        }
    }
}
