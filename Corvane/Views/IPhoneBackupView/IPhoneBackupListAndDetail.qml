import QtQuick
import QtQuick.Layouts
import Corvane

// The list card with the chosen backup's details: side by side when both fit (the details
// then stay 12 below the top of the visible page while the page scrolls), else stacked.
GridLayout {
    id: area

    property IPhoneBackupPagePresenter presenter
    property IPhoneBackupDress dress
    property color accent
    property color panelFill
    property bool wide: true
    // The page's scrolling area, which the pinned details follow.
    property Flickable flickable

    objectName: "iphoneBackupView.listAndDetail"
    columns: wide ? 2 : 1
    columnSpacing: 16
    rowSpacing: 16

    IPhoneBackupListCard {
        Layout.fillWidth: true
        Layout.minimumWidth: area.wide ? 380 : 0
        Layout.alignment: Qt.AlignTop
        presenter: area.presenter
        dress: area.dress
        accent: area.accent
        panelFill: area.panelFill
    }

    // Side by side, the details stand in a column no taller than the visible page less 24,
    // which scrolls a taller card inside itself and stays 12 below the top of the visible
    // page while the list scrolls past it.
    Item {
        id: holder
        readonly property real available: area.flickable ? Math.max(1, area.flickable.height - 24) : detailCard.implicitHeight
        // How far the column slides down to stay in view.
        readonly property real shift: {
            if (!area.wide || !area.flickable)
                return 0
            const top = holder.mapToItem(area.flickable.contentItem, 0, 0).y
            return Math.max(0, area.flickable.contentY + 12 - top)
        }
        Layout.preferredWidth: area.wide ? 360 : -1
        Layout.fillWidth: !area.wide
        Layout.alignment: Qt.AlignTop
        implicitHeight: area.wide ? Math.min(available, detailCard.implicitHeight) : detailCard.implicitHeight
        z: 1

        Flickable {
            id: detailScroll
            objectName: "iphoneBackupView.detailScroll"
            y: holder.shift
            width: holder.width
            height: holder.height
            contentWidth: width
            contentHeight: detailCard.implicitHeight
            // Scrolls only while the whole card does not fit.
            interactive: area.wide && contentHeight > height
            clip: interactive
            boundsBehavior: Flickable.StopAtBounds

            SkinCard {
                id: detailCard
                objectName: "iphoneBackupView.detailCard"
                width: detailScroll.width
                cornerRadius: 14
                padding: 20
                contentItem: IPhoneBackupDetail {
                    presenter: area.presenter
                    dress: area.dress
                    accent: area.accent
                    panelFill: area.panelFill
                }
            }
        }

        SkinFocusFollower {
            flickable: detailScroll
            container: detailCard
        }
    }
}
