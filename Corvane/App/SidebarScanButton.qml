import QtQuick
import QtQuick.Templates as T
import Corvane

// The sidebar's start and cancel button under every skin but classic: the skin's own
// button in a large size, or under cyberpunk and eva the dark overview styles (a filled
// primary, an outlined secondary). The label is centred across the full width.
Loader {
    id: root

    property string text
    property bool primary: true

    signal clicked()

    readonly property string skin: Skin.skin
    readonly property bool overviewLook: skin === "cyberpunk" || skin === "eva"

    sourceComponent: overviewLook ? overviewButton : skinButton

    component CentredLabel: Item {
        id: labelBox
        required property T.Button button
        required property color foreground
        property bool showsGlyph: false
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5
            Text {
                visible: labelBox.showsGlyph
                anchors.verticalCenter: parent.verticalCenter
                text: Skin.style.primaryGlyph
                font.family: Fonts.sans
                font.pixelSize: 9
                font.bold: true
                color: labelBox.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: labelBox.button.text
                font: labelBox.button.font
                color: labelBox.foreground
            }
        }
    }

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
            contentItem: CentredLabel {
                button: button
                foreground: button.foreground
                showsGlyph: button.primary
            }
            onClicked: root.clicked()
        }
    }

    Component {
        id: overviewButton
        T.Button {
            id: button
            readonly property bool cyberpunk: root.skin === "cyberpunk"
            readonly property color themeAccent: cyberpunk ? SidebarPalette.cyberpunkYellow : SidebarPalette.evaOrange
            readonly property color secondaryTint: cyberpunk ? SidebarPalette.cyberpunkCyan : SidebarPalette.evaGreen

            objectName: "sidebar.scanButton"
            text: root.text
            enabled: root.enabled
            focusPolicy: Qt.StrongFocus
            leftPadding: root.primary ? 16 : 13
            rightPadding: leftPadding
            topPadding: root.primary ? 10 : 9
            bottomPadding: topPadding
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            opacity: !enabled ? 0.45 : root.primary && down ? 0.75 : 1
            font.family: Fonts.mono
            font.pixelSize: 13
            font.weight: Font.Medium

            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: root.clicked()

            contentItem: CentredLabel {
                button: button
                foreground: root.primary ? Qt.rgba(0, 0, 0, 0.85) : button.secondaryTint
            }

            background: Item {
                implicitHeight: 24
                SidebarCutFill {
                    visible: root.primary && button.cyberpunk
                    anchors.fill: parent
                    color: button.themeAccent
                }
                Rectangle {
                    visible: root.primary && !button.cyberpunk
                    anchors.fill: parent
                    gradient: Gradient {
                        GradientStop { position: 0; color: button.themeAccent }
                        GradientStop { position: 1; color: SkinKit.fade(button.themeAccent, 0.82) }
                    }
                }
                Rectangle {
                    visible: !root.primary
                    anchors.fill: parent
                    color: SkinKit.fade(button.secondaryTint, button.down ? 0.15 : 0.05)
                    border.width: 0.8
                    border.color: SkinKit.fade(button.secondaryTint, 0.7)
                }
                Rectangle {
                    visible: button.visualFocus
                    anchors.fill: parent
                    anchors.margins: -3
                    color: "transparent"
                    border.width: 2
                    border.color: SkinKit.fade(button.themeAccent, 0.5)
                }
            }
        }
    }
}
