import QtQuick

// The authorization sheet: the "partial" stage.
TrashSheetFixture {
    trashState: "partial"
}
