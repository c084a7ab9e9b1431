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

    Item {
        id: holder
        // How far the details slide down to stay in view.
        readonly property real shift: {
            if (!area.wide || !area.flickable)
                return 0
            const top = holder.mapToItem(area.flickable.contentItem, 0, 0).y
            const wanted = area.flickable.contentY + 12 - top
            return Math.max(0, Math.min(wanted, holder.height - detailCard.implicitHeight))
        }
        Layout.preferredWidth: area.wide ? 360 : -1
        Layout.fillWidth: !area.wide
        Layout.fillHeight: area.wide
        Layout.alignment: Qt.AlignTop
        implicitHeight: detailCard.implicitHeight
        z: 1

        SkinCard {
            id: detailCard
            objectName: "iphoneBackupView.detailCard"
            y: holder.shift
            width: holder.width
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
}
