import QtQuick

// The authorization sheet: the "cancelled" stage.
TrashSheetFixture {
    trashState: "cancelled"
}
