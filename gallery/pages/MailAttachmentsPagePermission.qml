import QtQuick

// The Mail attachments page: the "permission" state.
MailAttachmentsPageFixture {
    mailState: "permission"
}
