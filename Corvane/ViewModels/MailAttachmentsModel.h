#pragma once

#include "Foundation/Background.h"
#include "Services/MailAttachments.h"
#include "ViewModels/JournaledMove.h"
#include "ViewModels/RecordSelection.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// The model of the Mail attachments page, new for each showing of the page: the attachment
// files of Mail's download folders (largest first), the ticked ones, and their move to the
// Trash. The walk and the moves run on the pool; the moves report their progress. Every
// clean hands one operation to its recorder (the shared history) and rescans. Main thread
// only.
class MailAttachmentsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Mail attachments page gets its model from the navigator.")

public:
    using Item = MailAttachments::Item;
    struct Environment
    {
        // The folders to walk, asked at every scan; empty: the default sources below the
        // real home folder.
        std::function<QList<MailAttachments::Source>()> sources;
        QString trashFolder; // the home Trash; empty: the user's
        int limit = MailAttachments::itemLimit;
    };

    // Where a model starts (previews).
    struct InitialState
    {
        QList<Item> items;
        bool permissionLimited = false;
        bool isScanning = false;
        bool isCleaning = false;
        std::optional<QString> lastMessage;
        bool lastMessageIsWarning = false;
    };

    explicit MailAttachmentsModel(QObject *parent = nullptr);
    explicit MailAttachmentsModel(Environment environment, QObject *parent = nullptr);
    MailAttachmentsModel(Environment environment, const InitialState &initial, QObject *parent = nullptr);
    ~MailAttachmentsModel() override;

    const QList<Item> &items() const { return m_items; }
    const SelectionSet &selection() const { return m_selection; }
    QList<Item> selectedItems() const;
    bool isScanning() const { return m_isScanning; }
    bool permissionLimited() const { return m_permissionLimited; }
    bool isCleaning() const { return m_isCleaning; }
    const std::optional<QString> &lastMessage() const { return m_lastMessage; }
    // Some moves failed: the message is a warning.
    bool lastMessageIsWarning() const { return m_lastMessageIsWarning; }
    // Moves finished and to do in the running clean.
    int cleanDone() const { return m_cleanDone; }
    int cleanTotal() const { return m_cleanTotal; }

    // Walks the folders again unless a walk runs; the selection is emptied by the new list.
    void scan();
    void toggleSelection(const QUuid &id);
    void setSelection(QSet<QUuid> ids);
    // Moves the items to the Trash through `move` (each checked right before its move, its
    // record in the journal ahead of it), which records the operation in the history; then
    // sets the result message, empties the selection and rescans. Nothing for an empty list
    // or while a clean runs (false then).
    bool clean(const QList<Item> &items, const JournaledMove &move);
    // Shows why a clean may not start (the history cannot take it).
    void refuse(const QString &message);

signals:
    void changed();
    void scanFinished();
    void cleanFinished();

private:
    Environment m_environment;
    QList<Item> m_items;
    SelectionSet m_selection;
    bool m_isScanning = false;
    bool m_permissionLimited = false;
    bool m_isCleaning = false;
    std::optional<QString> m_lastMessage;
    bool m_lastMessageIsWarning = false;
    int m_cleanDone = 0;
    int m_cleanTotal = 0;
    std::unique_ptr<CancellableTask<CleanOperation, std::pair<int, int>>> m_clean;
};
