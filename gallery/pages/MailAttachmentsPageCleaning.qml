import QtQuick

// The Mail attachments page: the "cleaning" state.
MailAttachmentsPageFixture {
    mailState: "cleaning"
}
