import QtQuick

// The device backups page asking to move the shown backup to the Trash.
IPhoneBackupsFixture {
    backupState: "backups"
    confirming: true
}
