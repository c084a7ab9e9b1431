import QtQuick

// The authorization sheet: the "completed" stage.
TrashSheetFixture {
    trashState: "completed"
}
