import QtQuick

// The spinner of a busy skin button, filling the room the button keeps for it; the button
// gives it its title's colour.
SkinSpinner {
    anchors.fill: parent
    running: true
}
