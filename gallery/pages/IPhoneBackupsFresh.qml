import QtQuick

// The device backups page: the "fresh" state.
IPhoneBackupsFixture {
    backupState: "fresh"
}
