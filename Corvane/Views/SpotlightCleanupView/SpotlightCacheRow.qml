import QtQuick
import QtQuick.Layouts
import Corvane

// One cache folder: the check box, the kind tile, the title and the size; a click, Space or
// Return toggles it. Each row is a Tab stop.
Item {
    id: row

    property string rowID
    property string rowTitle
    property string rowDetail
    property string rowSize
    property bool isSelected: false
    property bool extension: false
    property color accent
    property SpotlightDress dress

    signal toggled()

    objectName: "spotlightView.row." + rowTitle
    implicitHeight: Math.max(44, content.implicitHeight + 20)
    implicitWidth: content.implicitWidth + 20
    Accessible.role: Accessible.CheckBox
    Accessible.checked: isSelected
    Accessible.name: rowTitle
    Accessible.onToggleAction: row.toggled()
    activeFocusOnTab: true
    Keys.onSpacePressed: row.toggled()
    Keys.onReturnPressed: row.toggled()
    Keys.onEnterPressed: row.toggled()

    SkinSurface {
        anchors.fill: parent
        shape: SkinSurface.ContinuousRect
        radius: 8
        fills: [SkinKit.fade(row.accent, row.isSelected ? 0.04 : 0.015)]
    }

    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.toggled()
    }
    SkinToolTip {
        visible: hover.containsMouse && row.rowDetail.length > 0
        text: row.rowDetail
    }

    RowLayout {
        id: content
        x: 10
        width: row.width - 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 9
        SkinSymbol {
            implicitWidth: size
            implicitHeight: size
            size: Skin.style.size.section
            name: row.isSelected ? "checkmark.square.fill" : "square"
            color: row.isSelected ? row.accent : Skin.palette.secondaryLabel
        }
        SkinSurface {
            implicitWidth: 24
            implicitHeight: 24
            shape: SkinSurface.ContinuousRect
            radius: 6
            fills: [SkinKit.fade(row.accent, 0.06)]
            SkinSymbol {
                anchors.centerIn: parent
                width: size
                height: size
                size: Skin.style.size.running
                name: row.extension ? "puzzlepiece.extension.fill" : "shippingbox.fill"
                color: row.accent
            }
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: row.rowTitle
            font.family: row.dress.pageFamily
            font.pixelSize: row.dress.rowTitleSize
            font.weight: Font.Medium
            color: Skin.palette.label
        }
        Text {
            Layout.leftMargin: 6
            text: row.rowSize
            font.family: Fonts.mono
            font.pixelSize: row.dress.countSize
            color: row.dress.secondaryText(Skin.palette)
        }
    }

    SkinFocusRing {
        control: row
    }
}
