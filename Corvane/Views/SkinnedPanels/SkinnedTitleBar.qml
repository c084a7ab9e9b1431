import QtQuick
import QtQuick.Layouts
import Corvane

// A row of a skinned panel's card on the look's dark title bar, or bare (no bar, no padding)
// for looks without title bars.
Rectangle {
    id: bar

    required property SkinnedPanelLook look
    property bool bare: !look.cardTitleBar
    property alias spacing: row.spacing
    default property alias content: row.data

    readonly property real padX: bare ? 0 : 8
    readonly property real padY: bare ? 0 : 4

    implicitHeight: row.implicitHeight + 2 * padY
    color: bare ? "transparent" : look.titleBarColor

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: bar.padX
        anchors.rightMargin: bar.padX
        anchors.topMargin: bar.padY
        anchors.bottomMargin: bar.padY
    }
}
