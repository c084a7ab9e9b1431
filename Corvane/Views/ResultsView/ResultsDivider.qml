import QtQuick
import Corvane

// A one-pixel rule of the results page, horizontal unless `vertical`.
Rectangle {
    property bool vertical: false

    implicitWidth: vertical ? 1 : 0
    implicitHeight: vertical ? 0 : 1
    color: Skin.palette.separator
}
