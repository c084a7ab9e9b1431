/*
 * Keeps a list of mail attachments with a selection, and moves chosen ones to the Trash. Scans and
 * cleans do their work in background tasks that hold their own copies of the inputs; their
 * callbacks then update the members and emit changed(). A clean needs a journaled move opened by
 * its caller, and its end starts a new scan, so moved items leave the list through that scan and
 * not by being removed here.
 */
#include "ViewModels/MailAttachmentsModel.h"

#include "Platform/HomeFolder.h"
#include "Services/AppUninstall.h"

MailAttachmentsModel::MailAttachmentsModel(QObject *parent) : MailAttachmentsModel(Environment{}, parent) { }

MailAttachmentsModel::MailAttachmentsModel(Environment environment, QObject *parent)
    : MailAttachmentsModel(std::move(environment), InitialState{}, parent)
{ }

MailAttachmentsModel::MailAttachmentsModel(Environment environment, const InitialState &initial, QObject *parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_items(initial.items),
      m_isScanning(initial.isScanning),
      m_permissionLimited(initial.permissionLimited),
      m_isCleaning(initial.isCleaning),
      m_lastMessage(initial.lastMessage),
      m_lastMessageIsWarning(initial.lastMessageIsWarning)
{
    m_selection.selectAll(m_items, [](const Item &item) { return item.id; });
}

MailAttachmentsModel::~MailAttachmentsModel()
{
    // A clean still running (the page went away) ends here; its move records it all the same.
    m_clean.reset();
}

QList<MailAttachmentsModel::Item> MailAttachmentsModel::selectedItems() const
{
    // Follows the order of m_items; a selected id without an item in the list adds nothing.
    QList<Item> chosen;
    for (const Item &item : m_items) {
        if (m_selection.contains(item.id))
            chosen.append(item);
    }
    return chosen;
}

void MailAttachmentsModel::scan()
{
    // A request during a running scan is dropped, not queued.
    if (m_isScanning)
        return;
    m_isScanning = true;
    emit changed();
    const QList<MailAttachments::Source> sources =
        m_environment.sources ? m_environment.sources() : MailAttachments::defaultSources(HomeFolder::real());
    const int limit = m_environment.limit;
    Background::runInBackground(
        this, [sources, limit] { return MailAttachments::scan(sources, limit); },
        [this](const MailAttachments::ScanResult &result) {
            m_items = result.items;
            m_permissionLimited = result.permissionLimited;
            // Needs the new m_items, so it comes after the list is replaced.
            m_selection.retain(m_items, [](const Item &item) { return item.id; });
            // Cleared before the signals, so that a handler of scanFinished() can start another
            // scan.
            m_isScanning = false;
            emit changed();
            emit scanFinished();
        },
        Background::userInitiated);
}

void MailAttachmentsModel::toggleSelection(const QUuid &id)
{
    m_selection.toggle(id);
    emit changed();
}

void MailAttachmentsModel::setSelection(QSet<QUuid> ids)
{
    if (m_selection.assign(std::move(ids)))
        emit changed();
}

void MailAttachmentsModel::refuse(const QString &message)
{
    m_lastMessage = message;
    m_lastMessageIsWarning = true;
    emit changed();
}

// True means the clean was started, not that it succeeded. On false the move is left unfinished,
// and the caller still has to abandon() it or its journal stays for the recovery.
bool MailAttachmentsModel::clean(const QList<Item> &items, const JournaledMove &move)
{
    if (items.isEmpty() || m_isCleaning)
        return false;
    m_isCleaning = true;
    m_cleanDone = 0;
    m_cleanTotal = int(items.size());
    emit changed();
    const Trash trash = m_environment.trashFolder.isEmpty() ? Trash() : Trash(m_environment.trashFolder);
    m_clean = std::make_unique<CancellableTask<CleanOperation, std::pair<int, int>>>(this);
    m_clean->onProgress([this](const std::pair<int, int> &progress) {
        m_cleanDone = progress.first;
        emit changed();
    });
    m_clean->onFinished([this](const CleanOperation &operation) {
        m_lastMessage = AppUninstall::resultMessage(operation);
        m_lastMessageIsWarning = !operation.failedRecords().isEmpty();
        m_selection.clear();
        m_isCleaning = false;
        // Progress ends full whatever was last reported: after 2 of 3, it shows 3 of 3.
        m_cleanDone = m_cleanTotal;
        emit changed();
        emit cleanFinished();
        scan();
    });
    // The captured handle shares the move's state, so the journal stays open for the worker after
    // the caller's handle is gone.
    m_clean->start([items, trash, move](const TaskReporter<std::pair<int, int>> &reporter) {
        // Moves are not stopped half-way: each one is either made and recorded or not begun.
        const QList<CleanRecord> records = MailAttachments::moveToTrash(
            items, trash,
            [&reporter](int done, int total) {
                reporter.report({done, total});
            },
            move.journal());
        // Synced before finish(), which passes the journal on to the owner's thread; one thread at
        // a time may use it.
        move.journal().sync();
        const CleanOperation operation =
            AppUninstall::makeOperation(records, QDateTime::currentDateTimeUtc(), move.journal().operationID());
        // Handed over here, so that the history gets it whether this model lives or not.
        move.finish(operation);
        return operation;
    });
    return true;
}
