import QtQuick

// The device backups page: the "scanning" state.
IPhoneBackupsFixture {
    backupState: "scanning"
}
