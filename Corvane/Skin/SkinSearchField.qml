import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Corvane

// A search field in the current skin: the magnifier before the text, the placeholder, the
// focus ring while the keyboard holds it and, with `clearable`, a clear button while it holds
// text (a Tab stop of its own; pressing it empties the field and gives the focus back to it).
// `fill`, `stroke`, `focusStroke` and `radius` dress its ground.
TextField {
    id: field

    property color fill: SkinKit.fade(Skin.palette.label, 0.05)
    property color stroke: Skin.palette.separator
    property color focusStroke: stroke
    property real strokeWidth: 1
    property real radius: 6
    // Rounds the ground with continuous corners (the border still drawn inside it).
    property bool continuousCorners: false
    // Room before the magnifier; the text starts 7 after it.
    property real symbolInset: 8
    property bool clearable: false
    property string clearName: Texts.t("清除搜索")
    readonly property alias clearButton: clearItem

    // The clear button emptied the field.
    signal cleared()

    leftPadding: symbolInset + 12 + 7
    rightPadding: clearable && text.length > 0 ? 24 : 8
    topPadding: 6
    bottomPadding: 6
    selectByMouse: true
    font.family: Fonts.sans
    font.pixelSize: Skin.style.size.running
    color: Skin.palette.label
    placeholderTextColor: Skin.palette.tertiaryLabel
    selectionColor: SkinKit.fade(Skin.palette.accent, 0.4)
    selectedTextColor: Skin.palette.label

    background: Rectangle {
        implicitHeight: 28
        radius: field.radius
        color: field.continuousCorners ? "transparent" : field.fill
        border.width: field.continuousCorners ? 0 : field.strokeWidth
        border.color: field.activeFocus ? field.focusStroke : field.stroke
        SkinSurface {
            visible: field.continuousCorners
            anchors.fill: parent
            shape: SkinSurface.ContinuousRect
            radius: field.radius
            fills: [field.fill]
            stroke: field.activeFocus ? field.focusStroke : field.stroke
            strokeWidth: field.strokeWidth
            strokeInside: true
        }
        SkinSymbol {
            x: field.symbolInset
            anchors.verticalCenter: parent.verticalCenter
            name: "magnifyingglass"
            size: 12
            color: Skin.palette.secondaryLabel
        }
    }

    T.AbstractButton {
        id: clearItem
        objectName: "skinSearchField.clear"
        visible: field.clearable && field.text.length > 0
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 16
        implicitHeight: 16
        focusPolicy: Qt.TabFocus
        Accessible.name: field.clearName
        onClicked: {
            field.clear()
            field.cleared()
            field.forceActiveFocus(Qt.OtherFocusReason)
        }
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        contentItem: Item {
            SkinSymbol {
                anchors.centerIn: parent
                name: "xmark.circle.fill"
                size: 11
                color: Skin.palette.secondaryLabel
            }
        }
        SkinFocusRing {
            control: clearItem
        }
    }

    SkinFocusRing {
        control: field
    }
}
