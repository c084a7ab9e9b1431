import QtQuick
import QtQuick.Layouts
import Corvane

// One risk chip of the results toolbar: symbol, title, console caption, the size and the
// count of every found item of the risk. Active while the page filters by its risk.
Item {
    id: chip

    // One entry of ResultsPresenter.riskChips.
    required property var entry
    property string pageFont: Fonts.sans
    // The row whose single Tab stop the chip shares; it holds the focus ring.
    required property Item keys

    signal pressed()

    readonly property bool active: entry.active === true
    readonly property bool classic: Skin.style.controlDesign === SkinStyle.DesktopDesign

    objectName: "resultsRiskChip." + entry.risk
    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 24

    Keys.onSpacePressed: chip.pressed()
    Keys.onReturnPressed: chip.pressed()
    Keys.onEnterPressed: chip.pressed()
    Accessible.onPressAction: chip.pressed()
    Accessible.role: Accessible.Button
    Accessible.name: chip.entry.title
    Accessible.checked: active

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: chip.active ? SkinKit.fade(Skin.palette.accent, 0.1) : SkinKit.fade(Skin.palette.panelBackground, 0.65)
    }
    // The outline's line is centred on the chip's edge.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -0.5
        radius: 9.5
        color: "transparent"
        border.width: 1
        border.color: chip.active ? SkinKit.fade(Skin.palette.accent, 0.7) : SkinKit.fade(Skin.palette.glow, 0.5)
    }

    ColumnLayout {
        id: content
        x: 12
        y: 12
        width: chip.width - 24
        spacing: 8

        RowLayout {
            spacing: 6
            SkinSymbol {
                name: chip.entry.symbol
                size: 12
                color: Skin.palette.riskColor(chip.entry.risk)
            }
            Text {
                text: chip.entry.title
                font.family: chip.pageFont
                font.pixelSize: Skin.style.size.running
                font.weight: Font.Medium
                color: Skin.palette.label
            }
            Text {
                visible: !chip.classic
                text: chip.entry.caption
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.tag
                color: Skin.palette.secondaryLabel
            }
        }
        RowLayout {
            spacing: 4
            Layout.fillWidth: true
            Text {
                objectName: "resultsRiskChip.size"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBaseline
                text: chip.entry.sizeText
                elide: Text.ElideRight
                font.family: Fonts.rounded
                font.pixelSize: Skin.style.size.pageFigure
                font.weight: Font.DemiBold
                color: Skin.palette.label
            }
            Text {
                objectName: "resultsRiskChip.count"
                Layout.alignment: Qt.AlignBaseline
                text: chip.entry.countText
                font.family: chip.pageFont
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
            }
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.pressed()
    }
    SkinToolTip {
        visible: area.containsMouse
        text: chip.entry.tooltip
    }

    SkinFocusRing {
        control: chip.keys
        current: chip.activeFocus
    }
}
