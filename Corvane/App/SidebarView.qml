import QtQuick
import QtQuick.Templates as T
import Corvane

// The left column of the main window: every page as a row under its group, bound to the
// navigator's selection; the brand plate of cyberpunk and eva above, the scan status and
// scan control below.
Item {
    id: sidebar

    required property Navigator navigator
    required property ScanController scanController
    required property HistoryModel historyModel
    required property CleanController cleanController
    required property AppSettings settings

    signal openSettings()

    readonly property int design: Skin.style.sidebarDesign
    readonly property bool classic: design === SkinStyle.PlainSidebar
    readonly property color tint: design === SkinStyle.NeonSidebar ? OverviewPalette.cyberpunkPink : Skin.palette.accent
    // cyberpunk and eva draw their own selected row; the list's highlight stays off there.
    readonly property bool suppressesSelection: design === SkinStyle.NeonSidebar || design === SkinStyle.SyncTerminalSidebar
    readonly property alias model: rows
    readonly property alias list: list

    objectName: "sidebar"
    Accessible.role: Accessible.List
    Accessible.name: "sidebar"

    SidebarModel {
        id: rows
        scanController: sidebar.scanController
        historyModel: sidebar.historyModel
        cleanController: sidebar.cleanController
    }

    SidebarBackground {
        anchors.fill: parent
    }

    SidebarBrandHeader {
        id: header
        width: sidebar.width
    }

    ListView {
        id: list
        objectName: "sidebar.list"
        anchors.top: header.bottom
        anchors.bottom: footer.top
        width: sidebar.width
        clip: true
        topMargin: 8
        bottomMargin: 8
        model: rows
        currentIndex: rows.indexOf(sidebar.navigator.selection)
        highlightFollowsCurrentItem: true
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        boundsBehavior: Flickable.StopAtBounds
        focus: true
        keyNavigationEnabled: false
        activeFocusOnTab: true
        // Shown for as long as the rows overflow, so the hidden ones are plain to see.
        T.ScrollBar.vertical: SkinScrollBar {
            objectName: "sidebar.scrollBar"
            policy: list.contentHeight + list.topMargin + list.bottomMargin > list.height + 0.5
                    ? T.ScrollBar.AlwaysOn : T.ScrollBar.AlwaysOff
        }

        // Reached by Tab or Shift+Tab, the current row comes into view.
        onActiveFocusChanged: if (activeFocus && currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)
        Keys.onUpPressed: sidebar.step(-1)
        Keys.onDownPressed: sidebar.step(1)
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Home)
                sidebar.stepTo(0)
            else if (event.key === Qt.Key_End)
                sidebar.stepTo(list.count - 1)
            else
                return
            event.accepted = true
        }

        // Qt 6.4's ListView makes its highlight and section headers in a context of its own,
        // where bound components refuse to be made ("Cannot instantiate bound component outside
        // its creation context"); so the file stays unbound and the lint cannot follow the ids
        // its components read.
        // qmllint disable unqualified
        highlight: Item {
            id: selectedRow
            Rectangle {
                visible: !sidebar.suppressesSelection
                x: 10
                width: parent.width - 20
                height: parent.height
                radius: sidebar.classic ? 6 : Skin.style.controlRadius
                color: SkinKit.fade(sidebar.tint, sidebar.classic ? 0.22 : 0.18)
            }
            // The selected looks of cyberpunk and eva, under the row (placed as the delegate places
            // it) and 4 beyond it above and below.
            Loader {
                active: sidebar.design === SkinStyle.NeonSidebar
                x: 16
                y: -2
                width: selectedRow.width - 26
                height: selectedRow.height + 4
                sourceComponent: SkinSurface {
                    inset: 0
                    shape: SkinSurface.CyberpunkButton
                    fills: [OverviewPalette.cyberpunkPink]
                }
            }
            Loader {
                active: sidebar.design === SkinStyle.SyncTerminalSidebar
                x: 16
                y: -2
                width: selectedRow.width - 26
                height: selectedRow.height + 4
                sourceComponent: Rectangle {
                    color: SkinKit.fade(OverviewPalette.evaGreen, 0.12)
                    Rectangle {
                        width: 3
                        height: parent.height
                        color: OverviewPalette.evaOrange
                    }
                }
            }
            // The ring while the list holds the keyboard focus.
            Item {
                x: 10
                width: selectedRow.width - 20
                height: selectedRow.height
                SkinFocusRing {
                    objectName: "sidebar.focusRing"
                    control: list
                }
            }
        }

        section.property: "group"
        section.delegate: Item {
            id: groupHeader
            required property string section
            width: ListView.view.width
            height: section.length > 0 ? 30 : 0
            Text {
                visible: groupHeader.section.length > 0
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 4
                x: 18
                width: parent.width - 28
                text: sidebar.classic ? groupHeader.section : "// " + groupHeader.section
                elide: Text.ElideRight
                font.family: sidebar.classic ? Fonts.sans : Fonts.mono
                font.pixelSize: sidebar.classic ? Skin.style.text.caption.size : Skin.style.size.small
                font.weight: sidebar.classic ? Skin.style.text.caption.weight : Font.Bold
                font.letterSpacing: sidebar.classic ? 0 : 0.8
                color: sidebar.classic ? Skin.palette.secondaryLabel
                     : SkinKit.fade(sidebar.design === SkinStyle.SyncTerminalSidebar ? OverviewPalette.evaRed
                                    : sidebar.design === SkinStyle.NeonSidebar ? OverviewPalette.cyberpunkPink
                                    : Skin.palette.accent, 0.85)
            }
        }
        // qmllint enable unqualified

        delegate: Item {
            id: cell
            required property int index
            required property string section
            required property string title
            required property string symbol
            required property string code
            required property int badge

            width: ListView.view.width
            height: rowItem.implicitHeight + 4

            SidebarRow {
                id: rowItem
                x: 16
                width: cell.width - 26
                anchors.verticalCenter: parent.verticalCenter
                section: cell.section
                title: cell.title
                symbol: cell.symbol
                code: cell.code
                badge: cell.badge
                // Unbound, as the highlight above: the row reaches the sidebar and the list by id.
                // qmllint disable unqualified
                selection: sidebar.navigator.selection
                onActivated: {
                    list.forceActiveFocus()
                    sidebar.navigator.selection = cell.section
                }
                // qmllint enable unqualified
            }
        }
    }

    SidebarFooter {
        id: footer
        anchors.bottom: parent.bottom
        width: sidebar.width
        sidebarModel: rows
        settings: sidebar.settings
        onOpenSettings: sidebar.openSettings()
    }

    // Moves the selection one row up or down (Home and End: to the first and the last row);
    // with nothing selected, starts at the top. The list keeps the focus whatever the new page
    // asks for while it is built, so the next arrow moves on and Tab enters the page.
    function step(delta) {
        const current = rows.indexOf(navigator.selection)
        stepTo(current < 0 ? 0 : current + delta)
    }

    // Selects the row at `index` (kept within the list) as the arrows do.
    function stepTo(index) {
        if (list.count === 0)
            return
        const next = Math.max(0, Math.min(list.count - 1, index))
        navigator.selection = rows.sectionAt(next)
        list.positionViewAtIndex(next, ListView.Contain)
        if (!list.activeFocus)
            list.forceActiveFocus()
    }
}
