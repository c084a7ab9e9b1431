import QtQuick

// The authorization sheet: the "review" stage.
TrashSheetFixture {
    trashState: "review"
}
