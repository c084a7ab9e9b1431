import QtQuick
import Corvane

// The authorization sheet while the system asks for the administrator's password.
TrashSheetFixture {
    trashState: "running"
    phase: TrashModel.RequestingPermission
}
