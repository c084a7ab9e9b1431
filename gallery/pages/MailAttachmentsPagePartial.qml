import QtQuick

// The Mail attachments page: the "partial" state.
MailAttachmentsPageFixture {
    mailState: "partial"
}
