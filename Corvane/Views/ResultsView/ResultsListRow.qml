import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane

// One row of the flat results list: a category header, a group header or an item, chosen
// by `rowKind`. Headers open and close their section on a tap anywhere but the box; the box
// selects or deselects the section's visible items. From the keyboard the list calls
// `tick()` (Space) and `act()` (Return) on its current row, which shows the focus ring.
Item {
    id: cell

    required property int index
    required property int rowKind
    required property string category
    required property string categorySymbol
    required property string groupId
    required property string title
    required property string countText
    required property string sizeText
    required property bool collapsed
    required property int selectionState
    required property bool selected
    required property bool focused
    required property string itemId
    required property string path
    required property string kindSymbol
    required property string ownerApp
    required property var itemIndex
    required property string indexText
    required property string risk
    required property string keptCopyText
    required property string keptCopyTooltip
    required property string helpText
    required property string accessibleValue
    required property string distinction
    required property bool reviewOnly
    required property string reviewReason

    property ResultsPresenter presenter
    property string pageFont: Fonts.sans

    readonly property color boxColor: selectionState > 0 ? Skin.palette.accent : Skin.palette.secondaryLabel

    objectName: "resultsList.row." + index
    implicitHeight: loader.implicitHeight

    Accessible.role: cell.rowKind === 2 ? Accessible.ListItem : Accessible.TreeItem
    Accessible.name: cell.title
    Accessible.description: cell.rowKind === 2 ? cell.accessibleValue : cell.countText + " " + cell.sizeText

    Loader {
        id: loader
        width: cell.width
        sourceComponent: cell.rowKind === 0 ? categoryHeader : cell.rowKind === 1 ? groupHeader : itemRow
    }

    SkinFocusRing {
        objectName: "resultsList.focusRing"
        control: cell.ListView.view
        current: cell.ListView.isCurrentItem
        spread: -2
    }

    // Space: the row's box (a header's visible items, or the item).
    function tick() {
        if (rowKind === 0)
            presenter.toggleCategorySelection(category)
        else if (rowKind === 1)
            presenter.toggleGroupSelection(groupId)
        else if (!reviewOnly)
            presenter.toggleItemSelection(itemId)
    }

    // Return: a header opens or closes, an item shows its details.
    function act() {
        if (rowKind === 0)
            presenter.toggleCategoryCollapsed(category)
        else if (rowKind === 1)
            presenter.toggleGroupCollapsed(groupId)
        else
            presenter.focusItem(itemId)
    }

    // The chevron of a header: right when collapsed, down when open.
    component Chevron: Item {
        id: chevron
        property bool collapsed: false
        property real size: 10
        signal clicked()
        implicitWidth: symbol.width
        implicitHeight: symbol.height
        SkinSymbol {
            id: symbol
            anchors.centerIn: parent
            name: "chevron.right"
            size: chevron.size
            color: Skin.palette.secondaryLabel
            rotation: chevron.collapsed ? 0 : 90
        }
        T.AbstractButton {
            anchors.fill: parent
            anchors.margins: -4
            focusPolicy: Qt.NoFocus
            Accessible.name: Texts.t("展开 / 收起")
            onClicked: chevron.clicked()
        }
    }

    // Qt 6.4's Loader refuses bound components ("Cannot instantiate bound component outside its
    // creation context"), so the rows stay unbound and the lint cannot follow the id they read.
    // qmllint disable unqualified

    // Nothing under a header whose items are all review-only can be ticked.
    component HeaderBox: ResultsSelectionBox {
        id: headerBox
        signal clicked()
        selectionState: cell.selectionState
        color: cell.boxColor
        enabled: !cell.reviewOnly
        opacity: cell.reviewOnly ? 0.35 : 1
        T.AbstractButton {
            objectName: "resultsList.headerBox"
            anchors.fill: parent
            anchors.margins: -4
            focusPolicy: Qt.NoFocus
            Accessible.role: Accessible.CheckBox
            Accessible.name: Texts.t(cell.selectionState > 0 ? "取消选择" : "加入清理")
            Accessible.checked: cell.selectionState > 0
            onClicked: headerBox.clicked()
        }
    }

    Component {
        id: categoryHeader

        Rectangle {
            objectName: "resultsList.categoryHeader." + cell.category
            implicitHeight: row.implicitHeight + 14
            color: SkinKit.fade(Skin.palette.label, 0.05)

            T.AbstractButton {
                anchors.fill: parent
                focusPolicy: Qt.NoFocus
                Accessible.name: cell.title
                Accessible.description: Texts.t("展开 / 收起")
                onClicked: cell.presenter.toggleCategoryCollapsed(cell.category)
            }

            RowLayout {
                id: row
                x: 14
                width: parent.width - 28
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Chevron {
                    Layout.preferredWidth: 12
                    collapsed: cell.collapsed
                    size: 10
                    onClicked: cell.presenter.toggleCategoryCollapsed(cell.category)
                }
                HeaderBox {
                    onClicked: cell.presenter.toggleCategorySelection(cell.category)
                }
                Rectangle {
                    implicitWidth: 24
                    implicitHeight: 24
                    radius: 7
                    color: SkinKit.fade(Skin.palette.categoryTint(cell.category), 0.16)
                    SkinSymbol {
                        anchors.centerIn: parent
                        name: cell.categorySymbol
                        size: 12
                        color: Skin.palette.categoryTint(cell.category)
                    }
                }
                Text {
                    text: cell.title
                    font.family: cell.pageFont
                    font.pixelSize: Skin.style.size.section
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                }
                Text {
                    text: cell.countText
                    font.family: cell.pageFont
                    font.pixelSize: Skin.style.size.small
                    color: Skin.palette.secondaryLabel
                }
                Item {
                    Layout.fillWidth: true
                }
                Text {
                    text: cell.sizeText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                }
            }
        }
    }

    Component {
        id: groupHeader

        Rectangle {
            objectName: "resultsList.groupHeader." + cell.groupId
            implicitHeight: row.implicitHeight + 12
            color: SkinKit.fade(Skin.palette.label, 0.02)

            T.AbstractButton {
                anchors.fill: parent
                focusPolicy: Qt.NoFocus
                Accessible.name: cell.title
                Accessible.description: Texts.t("展开 / 收起")
                onClicked: cell.presenter.toggleGroupCollapsed(cell.groupId)
            }

            RowLayout {
                id: row
                x: 18
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Chevron {
                    Layout.preferredWidth: 11
                    collapsed: cell.collapsed
                    size: 9
                    onClicked: cell.presenter.toggleGroupCollapsed(cell.groupId)
                }
                HeaderBox {
                    onClicked: cell.presenter.toggleGroupSelection(cell.groupId)
                }
                Text {
                    // As wide as it needs while the row has room; it gives way first. Whole
                    // pixels: a width rounded below the text's own would elide a text that fits.
                    Layout.fillWidth: true
                    Layout.minimumWidth: 40
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    text: cell.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: cell.pageFont
                    font.pixelSize: Skin.style.size.emphasis
                    font.weight: Font.Medium
                    color: Skin.palette.label
                }
                Text {
                    text: cell.countText
                    font.family: cell.pageFont
                    font.pixelSize: Skin.style.size.small
                    color: Skin.palette.secondaryLabel
                }
                Item {
                    Layout.fillWidth: true
                }
                Text {
                    text: cell.sizeText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                }
            }
        }
    }

    Component {
        id: itemRow

        ResultItemRow {
            itemId: cell.itemId
            title: cell.title
            path: cell.path
            kindSymbol: cell.kindSymbol
            ownerApp: cell.ownerApp
            indexText: cell.indexText
            risk: cell.risk
            sizeText: cell.sizeText
            keptCopyText: cell.keptCopyText
            keptCopyTooltip: cell.keptCopyTooltip
            helpText: cell.helpText
            accessibleValue: cell.accessibleValue
            distinction: cell.distinction
            reviewOnly: cell.reviewOnly
            reviewReason: cell.reviewReason
            selected: cell.selected
            focused: cell.focused
            pageFont: cell.pageFont
            onInspect: cell.presenter.focusItem(cell.itemId)
            onToggleSelection: cell.presenter.toggleItemSelection(cell.itemId)
            onContextRequested: cell.presenter.openContextMenu(cell.itemId)
            onRevealRequested: cell.presenter.revealItem(cell.itemId)
        }
    }
    // qmllint enable unqualified
}
