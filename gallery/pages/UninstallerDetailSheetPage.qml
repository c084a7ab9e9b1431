import QtQuick
import Corvane
import CorvaneTestKit

// The app detail sheet over the uninstaller's fixture: the chosen app with two leftovers
// ticked.
Item {
    UninstallerPreview {
        id: uninstaller
        state: "selected"
    }

    UninstallerPagePresenter {
        id: presenter
        models: uninstaller.models
        Component.onCompleted: {
            for (let i = 0; i < apps.count; ++i) {
                // qmllint disable type
                if (apps.get(i).selected)
                    openDetails(apps.get(i).appId)
                // qmllint enable type
            }
        }
    }

    UninstallerDetailSheet {
        anchors.fill: parent
        pagePresenter: presenter
    }
}
