import QtQuick
import Corvane

// The authorization sheet while the helper waits for the administrator's approval.
TrashSheetFixture {
    trashState: "running"
    phase: TrashModel.WaitingForApproval
}
