import QtQuick

// The authorization sheet: the "failed" stage.
TrashSheetFixture {
    trashState: "failed"
}
