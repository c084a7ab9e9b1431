import QtQuick
import Corvane

// The authorization sheet once the request is with the helper.
TrashSheetFixture {
    trashState: "running"
    phase: TrashModel.Moving
}
