import QtQuick
import Corvane
import CorvaneTestKit

// The device backups page over scripted calls in the given state (see IPhoneBackupPreview),
// optionally filtered to the backups that need attention or asking to move the shown one.
Item {
    id: root

    property string backupState: "backups"
    property string filter: "all"
    property bool confirming: false

    IPhoneBackupPreview {
        id: preview
        state: root.backupState
    }

    IPhoneBackupView {
        id: view
        anchors.fill: parent
        keptModel: preview.model
        cleanController: null
        scansOnAppear: false
    }

    function apply() {
        if (!preview.model || view.presenter.model !== preview.model)
            return
        view.presenter.setFilter(root.filter)
        if (root.confirming)
            view.presenter.requestTrash()
    }

    Connections {
        target: view.presenter
        function onModelChanged() { root.apply() }
    }
    Component.onCompleted: apply()

    implicitHeight: view.implicitHeight
}
