import QtQuick

// The device backups page: nothing needs attention and the attention filter is on.
IPhoneBackupsFixture {
    backupState: "allGood"
    filter: "attention"
}
