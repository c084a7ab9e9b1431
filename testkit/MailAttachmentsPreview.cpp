/*
 * Builds a Mail attachments model in one of several starting states from made-up items, with its
 * source folder and Trash under a temporary folder of this object's own. The setters only store
 * their value until componentComplete(); from then on each real change goes through rebuild(),
 * which replaces the model, sets its selection and then emits changed(). The destructor deletes
 * the model before it removes the folder.
 */
#include "MailAttachmentsPreview.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

namespace {

// The id depends on n alone (4 gives an id ending in 000000000004), so separate calls yield
// matching ids, and an n must not repeat within one list. n also sets the day and the hour, 9 + n,
// so a dated item needs n from 1 to 14.
MailAttachments::Item sample(int n, const char *relative, qint64 bytes, bool legacy, bool dated = true)
{
    const QString folder =
        legacy ? QStringLiteral("/home/me/Library/Mail Downloads")
               : QStringLiteral("/home/me/Library/Containers/com.apple.mail/Data/Library/Mail Downloads");
    MailAttachments::Item item;
    item.id = QUuid::fromString(QStringLiteral("7a1e0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    item.path = folder + QLatin1Char('/') + QString::fromUtf8(relative);
    item.bytes = bytes;
    if (dated)
        item.modified = QDateTime(QDate(2026, 3, n), QTime(9 + n, 15), QTimeZone::utc());
    item.source = legacy ? QStringLiteral("Mail Downloads（旧版）") : QStringLiteral("Apple Mail");
    item.sourceFolder = folder;
    return item;
}

QList<MailAttachments::Item> samples()
{
    return {
        sample(1, "4F2A9C1E-77B0/季度报告-最终版.pdf", 18'400'000, false),
        sample(2, "0B13D2F4-1A9C/site-photos.zip", 12'900'000, false),
        sample(3, "9C8E7D6F-2B1A/IMG_2041.HEIC", 3'100'000, false),
        sample(4, "5D4C3B2A-8E9F/budget.xlsx", 842'000, true),
        sample(5, "1A2B3C4D-5E6F/meeting-notes.md", 12'000, true, false),
        sample(6, "6F5E4D3C-2B1A/invite", 4'096, true),
    };
}

} // namespace

MailAttachmentsPreview::MailAttachmentsPreview(QObject *parent) : QObject(parent)
{
    m_folder = QDir::temp().filePath(
        QStringLiteral("corvane-mail-preview-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
}

MailAttachmentsPreview::~MailAttachmentsPreview()
{
    delete m_model;
    QDir(m_folder).removeRecursively(); // text path: fixture
}

void MailAttachmentsPreview::componentComplete()
{
    m_complete = true;
    rebuild();
}

void MailAttachmentsPreview::setState(const QString &state)
{
    if (m_state == state)
        return;
    m_state = state;
    if (m_complete)
        rebuild();
}

void MailAttachmentsPreview::setFiles(const QStringList &files)
{
    if (m_files == files)
        return;
    m_files = files;
    if (m_complete)
        rebuild();
}

void MailAttachmentsPreview::rebuild()
{
    delete m_model;
    QDir().mkpath(m_folder + QStringLiteral("/Trash")); // text path: fixture
    MailAttachmentsModel::Environment environment;
    const QString folder = m_folder + QStringLiteral("/Mail Downloads");
    // The folder is captured by value, so the callback needs neither this object nor the local
    // variable.
    environment.sources = [folder] { return QList<MailAttachments::Source>{{QStringLiteral("Apple Mail"), folder}}; };
    environment.trashFolder = m_folder + QStringLiteral("/Trash");

    // A state that no branch below names, such as "empty", keeps the default InitialState.
    MailAttachmentsModel::InitialState initial;
    if (m_state == QLatin1String("list") || m_state == QLatin1String("cleaning")) {
        initial.items = samples();
        initial.isCleaning = m_state == QLatin1String("cleaning");
    } else if (m_state == QLatin1String("documents")) {
        const auto all = samples();
        initial.items = {all.at(0), all.at(3), all.at(4)};
    } else if (m_state == QLatin1String("scanning")) {
        initial.isScanning = true;
    } else if (m_state == QLatin1String("permission")) {
        initial.permissionLimited = true;
    } else if (m_state == QLatin1String("partial")) {
        // The dropped first sample is the report of 18'400'000 bytes, the 18.4 MB that the message
        // counts as moved.
        initial.items = samples().mid(1);
        initial.lastMessage = QStringLiteral("已移入废纸篓 1 项 · 18.4 MB，1 项失败");
        initial.lastMessageIsWarning = true;
    }
    // Going backwards while prepending keeps the order: of files a and b, b goes in first and a
    // lands before it. Numbers start at 7 so that the ids stay clear of samples 1 to 6.
    for (qsizetype i = m_files.size(); i-- > 0;) {
        const QString &file = m_files.at(i);
        MailAttachments::Item real = sample(7 + int(i), "", QFileInfo(file).size(), false); // text path: fixture
        real.path = file;
        initial.items.prepend(real);
    }
    m_model = new MailAttachmentsModel(environment, initial);
    // samples() runs again here; its ids match those in the model because they come from fixed
    // numbers.
    if (m_state == QLatin1String("list") || m_state == QLatin1String("cleaning"))
        m_model->setSelection({samples().at(0).id, samples().at(3).id});
    else
        m_model->setSelection({});
    emit changed();
}
