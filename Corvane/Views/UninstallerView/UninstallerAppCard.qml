import QtQuick
import QtQuick.Layouts
import Corvane

// One app card: icon, name and version, then its size and its running state or last use.
// The chosen card is tinted with the accent; the bundle identifier is its tool tip.
Item {
    id: card

    required property string appId
    required property string name
    required property string version
    required property string bundleId
    required property string path
    required property string iconPath
    required property string kindBadge
    required property string sizeText
    required property string stateText
    required property bool isRunning
    required property bool selected
    property bool focused: false

    readonly property color accent: Skin.palette.accent

    signal clicked()
    signal doubleClicked()

    objectName: "uninstallerAppCard." + appId
    opacity: enabled ? 1 : 0.7
    Accessible.role: Accessible.Button
    // One element for assistive tools, with every text of the card.
    Accessible.name: name + (version.length > 0 ? ", " + version : "") + (kindBadge.length > 0 ? ", " + kindBadge : "")
                     + ", " + sizeText + (stateText.length > 0 ? ", " + stateText : "")
    Accessible.selected: selected
    Accessible.onPressAction: card.clicked()

    // The outline is centred on the card's edge, so the surface stands a pixel outside it.
    SkinSurface {
        anchors.fill: parent
        anchors.margins: -1
        inset: 1
        shape: Skin.style.tileShape
        radius: Skin.style.tileShapeRadius
        cut: Skin.style.tileShapeCut
        fills: [card.selected ? SkinKit.fade(card.accent, 0.1) : SkinKit.fade(Skin.palette.panelBackground, 0.75)]
        stroke: card.selected || card.focused ? card.accent : Skin.palette.glow
        strokeWidth: card.selected ? 1.5 : 1
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 13
        spacing: 12

        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            Image {
                id: icon
                source: card.iconPath.length > 0 ? "image://appicon/" + encodeURIComponent(card.iconPath) : ""
                sourceSize.width: 72
                sourceSize.height: 72
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                // A bundle without an icon of its own.
                SkinSymbol {
                    anchors.centerIn: parent
                    visible: icon.status !== Image.Ready
                    name: "app"
                    width: 28
                    height: 28
                    size: 28
                    color: Skin.palette.secondaryLabel
                }
            }
            ColumnLayout {
                spacing: 3
                Layout.fillWidth: true
                Text {
                    text: card.name
                    textFormat: Text.PlainText
                    Accessible.ignored: true
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
                Text {
                    text: card.version
                    textFormat: Text.PlainText
                    Accessible.ignored: true
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            UninstallerBadge {
                objectName: "uninstallerAppCard.kind"
                visible: card.kindBadge.length > 0
                title: card.kindBadge
            }
        }
        SkinDivider {
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 4
            Layout.fillWidth: true
            Text {
                text: card.sizeText
                textFormat: Text.PlainText
                Accessible.ignored: true
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.label
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                text: card.stateText
                textFormat: Text.PlainText
                Accessible.ignored: true
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                color: card.isRunning ? Skin.palette.orange : Skin.palette.secondaryLabel
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: card.clicked()
        onDoubleClicked: card.doubleClicked()
    }

    SkinToolTip {
        visible: mouse.containsMouse && card.bundleId.length > 0
        text: card.bundleId
    }
}
