import QtQuick

// Laid over a row to learn of right clicks on it. It takes right and middle presses only:
// a right press emits `rightClicked` once, a middle press is swallowed; left clicks,
// scrolling and hovering reach the items beneath. Screen readers pass over it: the menu it
// opens is reached from the keyboard too (the row's own button, or the list's menu key).
MouseArea {
    id: catcher

    signal rightClicked()

    objectName: "rightClickCatcher"
    acceptedButtons: Qt.RightButton | Qt.MiddleButton
    hoverEnabled: false
    preventStealing: true
    Accessible.ignored: true

    onPressed: mouse => {
        if (mouse.button === Qt.RightButton)
            catcher.rightClicked()
    }
}
