import QtQuick
import QtQuick.Templates as T
import Corvane

// The busy spinner of every page: a ring of dots in `color`, fading towards the tail, that
// turns while it runs. Drawn here, so no control style decides its colour.
T.BusyIndicator {
    id: control

    property color color: Skin.palette.accent

    objectName: "skinSpinner"
    implicitWidth: 18
    implicitHeight: 18
    padding: 0

    contentItem: SkinSpinnerRing {
        color: control.color
        turning: control.running && control.visible && !Skin.reduceMotion
        opacity: control.running ? 1 : 0
    }
}
