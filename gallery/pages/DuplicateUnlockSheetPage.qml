import QtQuick
import Corvane

// The protected-copy unlock sheet with two copies chosen, both confirmations given and the
// word typed.
Item {
    id: root

    implicitHeight: sheet.implicitHeight + 40

    ThemedPageBackground {
        anchors.fill: parent
    }

    ProtectedDuplicateUnlockSheet {
        id: sheet
        x: (root.width - width) / 2
        y: 20
        groups: [
            { keeper: "/Users/me/Projects/scans/contract-signed.pdf", copies: [
                { id: "a", path: "/Users/me/Documents/Contracts/contract-signed.pdf", allocatedSize: 2200000 },
                { id: "b", path: "/Users/me/Documents/Inbox/contract-signed copy.pdf", allocatedSize: 2200000 } ] },
            { keeper: "/Users/me/Projects/photos/IMG_2041.heic", copies: [
                { id: "c", path: "/Users/me/Pictures/Imports/IMG_2041.heic", allocatedSize: 1700000 } ] }
        ]
    }

    Component.onCompleted: {
        sheet.session.toggle("a")
        sheet.session.toggle("c")
        sheet.session.keeperConfirmed = true
        sheet.session.duplicateConfirmed = true
        sheet.session.phrase = "clean"
    }
}
