import QtQuick
import QtQuick.Layouts
import Corvane

// The row container of the folder and exclusion editors.
SkinSurface {
    default property alias content: row.data

    shape: SkinSurface.ContinuousRect
    radius: 6
    fills: [SkinKit.fade(Skin.palette.label, 0.025)]
    implicitHeight: row.implicitHeight + 12

    RowLayout {
        id: row
        x: 9
        y: 6
        width: parent.width - 18
        spacing: 8
    }
}
