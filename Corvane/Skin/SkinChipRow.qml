import QtQuick

// A row of chips as one Tab stop. Tab enters at the chosen chip (else the first), Left/Right
// and Home/End hand the focus from chip to chip, and the focused chip answers Space and
// Return itself. Each chip takes `focus: row.currentIndex === index`, leaves
// `activeFocusOnTab` off and places its ring on the row:
//
//   SkinChipRow {
//       id: row
//       count: 2
//       chosenIndex: ...
//       Row {
//           Chip { id: first; focus: row.currentIndex === 0; SkinFocusRing { control: row; current: first.activeFocus } }
//           ...
//       }
//   }
FocusScope {
    id: row

    property int count: 0
    // The chip that is chosen now, where the focus enters; -1 for none.
    property int chosenIndex: -1
    // The chip that holds (or would hold) the focus inside the row.
    readonly property int currentIndex: Math.max(0, Math.min(count - 1, moved >= 0 ? moved : chosenIndex))

    // Where the arrows have moved the focus since it entered the row; -1 before they did.
    property int moved: -1

    // Emptied while it has the focus, it stays a Tab stop until the focus leaves: Qt keeps the
    // focus item in the chain.
    activeFocusOnTab: count > 0 || activeFocus

    onActiveFocusChanged: if (!activeFocus) moved = -1

    Keys.onLeftPressed: move(currentIndex - 1)
    Keys.onRightPressed: move(currentIndex + 1)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Home)
            move(0)
        else if (event.key === Qt.Key_End)
            move(count - 1)
        else
            return
        event.accepted = true
    }

    function move(index) {
        if (count > 0)
            moved = Math.max(0, Math.min(count - 1, index))
    }
}
