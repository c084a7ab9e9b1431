import QtQuick

// The Mail attachments page: attachments listed, none of the chosen kind (images among
// documents only).
MailAttachmentsPageFixture {
    mailState: "documents"
    filter: 1
}
