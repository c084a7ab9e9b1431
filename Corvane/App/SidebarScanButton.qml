import QtQuick
import Corvane

// The sidebar's start and cancel button under every skin but classic: the skin's own
// button in a large size, or under cyberpunk and eva the overview kit's primary and
// secondary styles in their dark theme (whatever the window's scheme). The label is centred
// across the full width.
Loader {
    id: root

    property string text
    property bool primary: true

    signal clicked()

    readonly property int design: Skin.style.sidebarDesign
    readonly property bool overviewLook: design === SkinStyle.NeonSidebar || design === SkinStyle.SyncTerminalSidebar

    sourceComponent: !overviewLook ? skinButton : primary ? overviewPrimary : overviewSecondary
    // A scan started or stopped from here swaps the button under the cyberpunk and eva looks:
    // the focus that the old one passed to this loader goes on to the new one, once the key or
    // click that swapped them has been delivered.
    // Qt 6.4's qmllint sees Qt.callLater as a plain value, not as a method.
    // qmllint disable type
    onLoaded: if (root.activeFocus) Qt.callLater(root.passFocus)
    // qmllint enable type
    function passFocus() {
        if (root.activeFocus && root.item)
            (root.item as Item).forceActiveFocus(Qt.TabFocusReason)
    }

    OverviewTheme {
        id: darkTheme
        style: Skin.style
        colorScheme: "dark"
    }

    // Qt 6.4's Loader refuses bound components ("Cannot instantiate bound component outside its
    // creation context"), so these stay unbound and the lint cannot follow the ids they read.
    // qmllint disable unqualified
    Component {
        id: skinButton
        SkinButton {
            id: button
            objectName: "sidebar.scanButton"
            text: root.text
            primary: root.primary
            enabled: root.enabled
            topPadding: primary ? 9 : 8
            bottomPadding: topPadding
            contentItem: Item {
                // Sized by its row, not by childrenRect: the row is centred in this item, so its
                // place would feed back into the size.
                implicitWidth: children[0].implicitWidth
                implicitHeight: children[0].implicitHeight
                Row {
                    anchors.centerIn: parent
                    spacing: 5
                    Text {
                        visible: button.primary
                        anchors.verticalCenter: parent.verticalCenter
                        text: Skin.style.primaryGlyph
                        font.family: Fonts.sans
                        font.pixelSize: Skin.style.size.tag
                        font.bold: true
                        color: button.foreground
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: button.text
                        font: button.font
                        color: button.foreground
                    }
                }
            }
            onClicked: root.clicked()
        }
    }

    Component {
        id: overviewPrimary
        OverviewPrimaryButton {
            objectName: "sidebar.scanButton"
            theme: darkTheme
            text: root.text
            enabled: root.enabled
            onClicked: root.clicked()
        }
    }

    Component {
        id: overviewSecondary
        OverviewSecondaryButton {
            objectName: "sidebar.scanButton"
            theme: darkTheme
            text: root.text
            enabled: root.enabled
            onClicked: root.clicked()
        }
    }
    // qmllint enable unqualified
}
