import QtQuick

// The device backups page: the "empty" state.
IPhoneBackupsFixture {
    backupState: "empty"
}
