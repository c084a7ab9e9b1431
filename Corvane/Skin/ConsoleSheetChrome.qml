import QtQuick
import QtQuick.Templates as T
import Corvane

// The chrome of a modal sheet in the current skin, around `contentItem`: under classic the
// classic panel colour; under every other skin the skin's page background behind the content
// and HUD corner brackets 7 pt inside its edges, which clicks pass through. The content is
// neither padded nor clipped; the sheet says whether the backdrop's hazard decoration shows.
//
//   ConsoleSheetChrome { showsHazard: true; contentItem: ColumnLayout { … } }
T.Control {
    id: chrome

    property bool showsHazard: false

    readonly property bool console: !Skin.style.isClassic

    objectName: "consoleSheetChrome"
    padding: 0
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    background: Item {
        Rectangle {
            objectName: "sheetPanel"
            anchors.fill: parent
            visible: !chrome.console
            color: Skin.palette.panelBackground
        }
        ThemedPageBackground {
            anchors.fill: parent
            visible: chrome.console
            showsHazard: chrome.showsHazard
        }
    }

    HUDCorners {
        objectName: "sheetBrackets"
        anchors.fill: parent
        z: 1
        visible: chrome.console
        inset: 7
        lineWidth: 1.2
        color: SkinKit.fade(Skin.palette.accent, 0.65)
    }
}
