import QtQuick

// The device backups page: the "backups" state.
IPhoneBackupsFixture {
    backupState: "backups"
}
