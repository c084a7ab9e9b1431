import QtQuick

// The Mail attachments page: the "scanning" state.
MailAttachmentsPageFixture {
    mailState: "scanning"
}
