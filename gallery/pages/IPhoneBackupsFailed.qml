import QtQuick

// The device backups page: the "failed" state.
IPhoneBackupsFixture {
    backupState: "failed"
}
