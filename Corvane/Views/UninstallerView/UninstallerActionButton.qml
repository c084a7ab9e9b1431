import QtQuick
import QtQuick.Templates as T
import Corvane

// The action bar's main button: a red fill (deeper while hovered, lighter while pressed) in the
// skin's action shape, white title after the trash symbol and, while the work runs, a spinner.
// `stacked` lets the title take two lines across the bar's full width; beside the totals it
// keeps one line and its natural width. Other pages give their own symbol, label spacing and
// the spinner ahead of the symbol.
T.Button {
    id: control

    property bool busy: false
    property bool stacked: false
    property string symbol: "trash"
    property real labelSpacing: 8
    property bool spinnerFirst: false

    readonly property color tone: Skin.palette.red
    // The fill's strength; its changes ease out over 0.12 s unless motion is reduced.
    property real fillOpacity: down ? 0.74 : hovered ? 0.96 : 0.88
    Behavior on fillOpacity {
        enabled: !Skin.reduceMotion
        NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
    }

    objectName: "uninstallerActionButton"
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    leftPadding: 14
    rightPadding: 14
    topPadding: 10
    bottomPadding: 10
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(38, implicitContentHeight + topPadding + bottomPadding)
    opacity: enabled ? 1 : 0.4

    font.family: Skin.style.fonts.page
    font.pixelSize: Skin.style.size.running
    font.weight: Font.DemiBold

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    // The title on one line.
    TextMetrics {
        id: titleMetrics
        font: control.font
        text: control.text
    }

    contentItem: Item {
        // Symbol, spinner and the title on one line: the button's natural width.
        implicitWidth: 16 + control.labelSpacing + (control.busy ? 14 + control.labelSpacing : 0)
                       + Math.ceil(titleMetrics.advanceWidth)
        implicitHeight: Math.max(18, childrenRect.height)

        Row {
            // Centred in the full width when stacked; the natural width beside the totals.
            anchors.centerIn: parent
            spacing: control.labelSpacing

            SkinSpinner {
                objectName: "uninstallerActionButton.leadingBusy"
                visible: control.busy && control.spinnerFirst
                running: visible
                anchors.verticalCenter: parent.verticalCenter
                width: visible ? 14 : 0
                height: 14
                padding: 0
                color: "white"
            }
            SkinSymbol {
                objectName: "uninstallerActionButton.symbol"
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 18
                size: Skin.style.size.emphasis
                name: control.symbol
                color: "white"
                Accessible.ignored: true
            }
            SkinSpinner {
                objectName: "uninstallerActionButton.busy"
                visible: control.busy && !control.spinnerFirst
                running: visible
                anchors.verticalCenter: parent.verticalCenter
                width: visible ? 14 : 0
                height: 14
                padding: 0
                color: "white"
            }
            Text {
                objectName: "uninstallerActionButton.title"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(Math.ceil(titleMetrics.advanceWidth), Math.max(0, control.availableWidth - 16 - control.labelSpacing
                                                           - (control.busy ? 14 + control.labelSpacing : 0)))
                height: Math.max(18, implicitHeight)
                verticalAlignment: Text.AlignVCenter
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: "white"
                wrapMode: control.stacked ? Text.Wrap : Text.NoWrap
                maximumLineCount: control.stacked ? 2 : 1
                elide: Text.ElideRight
            }
        }
    }

    background: Item {
        // The outline is centred on the button's edge, so the surface stands a pixel outside it.
        SkinSurface {
            objectName: "uninstallerActionButton.surface"
            anchors.fill: parent
            anchors.margins: -1
            inset: 1
            shape: Skin.style.actionShape
            radius: Skin.style.actionShapeRadius
            cut: Skin.style.actionShapeCut
            fills: [SkinKit.fade(control.tone, control.fillOpacity)]
            stroke: SkinKit.fade(control.tone, 0.35)
            strokeWidth: 1
        }
        SkinFocusRing {
            control: control
        }
    }
}
