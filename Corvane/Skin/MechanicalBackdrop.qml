import QtQuick
import Corvane

// The machinery backdrop of the mechanical skins (industrial, precision, steam): brushed
// sheen, and seams with rivets, a ruler with screws, or a brass gear. Any other skin gets
// only the sheen and brushed lines.
Item {
    id: backdrop

    required property string skin
    property bool showsHazard: false

    enabled: false

    SkinBackdrop {
        anchors.fill: parent
        design: SkinBackdrop.Mechanical
        skin: backdrop.skin
        showsHazard: backdrop.showsHazard
    }
}
