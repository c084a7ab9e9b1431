import QtQuick
import Corvane
import CorvaneTestKit

// The skin page with the card of the skin in force selected.
Item {
    implicitHeight: view.implicitHeight

    ShellPreview {
        id: preview
    }

    AppSkinSettingsView {
        id: view
        anchors.fill: parent
        settings: preview.shell.settings
        Component.onCompleted: preview.shell.settings.appSkin = Skin.skin
    }
}
