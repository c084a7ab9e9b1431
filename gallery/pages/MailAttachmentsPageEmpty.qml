import QtQuick

// The Mail attachments page: the "empty" state.
MailAttachmentsPageFixture {
    mailState: "empty"
}
