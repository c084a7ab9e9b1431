import QtQuick

// The Mail attachments page: the "list" state.
MailAttachmentsPageFixture {
    mailState: "list"
}
