import QtQuick
import QtQuick.Controls

// The spinner of a busy skin button, filling the room the button keeps for it.
BusyIndicator {
    anchors.fill: parent
    running: true
    padding: 0
}
