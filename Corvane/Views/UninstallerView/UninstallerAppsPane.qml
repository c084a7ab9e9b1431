import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The apps mode: the list block and the detail card scroll together; the action bar stays
// below them while an app is chosen.
Item {
    id: pane

    required property UninstallerPagePresenter presenter

    objectName: "uninstallerView.apps"

    // After an uninstall: the keyboard on the apps left, else on the search field.
    function focusList() {
        if (appList.grid.count > 0)
            appList.grid.forceActiveFocus(Qt.TabFocusReason)
        else
            appList.search.forceActiveFocus(Qt.TabFocusReason)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Flickable {
            id: scroller
            objectName: "uninstallerView.scroller"
            contentWidth: width
            contentHeight: column.implicitHeight + 2
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            ScrollBar.vertical: SkinScrollBar {}

            ColumnLayout {
                id: column
                x: 1
                y: 1
                width: scroller.width - 2
                spacing: 14

                UninstallerAppList {
                    id: appList
                    presenter: pane.presenter
                    Layout.fillWidth: true
                    Layout.preferredHeight: pane.presenter.listHeight
                }

                SkinCard {
                    objectName: "uninstallerView.detailCard"
                    cornerRadius: 12
                    frostedTone: "cool"
                    clip: true
                    Layout.fillWidth: true
                    contentItem: UninstallerDetailPane {
                        presenter: pane.presenter
                    }
                }
            }
        }

        SkinCard {
            objectName: "uninstallerView.actionCard"
            visible: pane.presenter.hasSelection
            cornerRadius: 12
            frostedTone: "cool"
            Layout.fillWidth: true
            contentItem: UninstallerActionBar {
                presenter: pane.presenter
            }
        }
    }
}
