/*
 * Builds a small Trash on disk and shows it through a TrashModel in a chosen authorization stage.
 * fill() writes the entries and their info files, and both showSession() and listedModel() then
 * read the entries back from disk, so an entry only shows up in them if fill() ran first.
 * session() turns such a listing into a session value without touching a model. showSession()
 * pushes that value into an existing model through its setters, while listedModel() hands it to a
 * new model as its initial state.
 */
#include "TrashSample.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Creates the parent folders first, because QFile::open does not make them. True only when the
// whole content was accepted; a short write counts as a failure.
bool write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

// Stays empty while no Trash folder is set, so the path never becomes "/files" at the root of the
// disk.
QString TrashSample::filesFolder() const
{
    return m_trashFolder.isEmpty() ? QString() : m_trashFolder + QStringLiteral("/files");
}

bool TrashSample::fill()
{
    // Only a complete fill sets m_filled. After a failure the next call writes everything again,
    // and truncation keeps old content from mixing in.
    if (m_filled)
        return true;
    if (m_trashFolder.isEmpty())
        return false;
    const QString files = filesFolder();
    const QString info = m_trashFolder + QStringLiteral("/info");
    QDir().mkpath(files);
    QDir().mkpath(info);
    struct Entry
    {
        // UTF-8 bytes, since some names are Chinese; they go through fromUtf8 for the path and are
        // percent-encoded for the info file.
        const char *name;
        // Null means the entry gets no info file, as for notes.txt.
        const char *date;
        QList<QPair<const char *, int>> contents; // relative path and size; "" is the entry itself
    };
    const QList<Entry> entries{
        {"旧项目备份", "2026-11-02T09:14:00",
         {{"src/main.cpp", 180000}, {"src/widgets/panel.cpp", 96000}, {"assets/logo.png", 2400000}}},
        {"Screen Recording 2026-12-01.mov", "2026-12-01T18:40:12", {{"", 5200000}}},
        {"会议纪要.docx", "2026-12-14T08:05:00", {{"", 48000}}},
        {"node_modules", "2026-12-15T21:30:00", {{"left-pad/index.js", 12000}, {"react/cjs/react.js", 640000}}},
        {"installer.deb", "2026-10-20T12:00:00", {{"", 1300000}}},
        {"notes.txt", nullptr, {{"", 900}}},
    };
    bool ok = true;
    for (const Entry &entry : entries) {
        const QString top = files + QLatin1Char('/') + QString::fromUtf8(entry.name);
        for (const auto &[relative, size] : entry.contents) {
            // An empty relative path makes the entry a plain file: notes.txt is written at
            // files/notes.txt, while "src/main.cpp" lands in files/旧项目备份/src/main.cpp.
            const QString path = *relative ? top + QLatin1Char('/') + QString::fromUtf8(relative) : top;
            // The write stands before "&& ok", so one failure does not stop the remaining files
            // from being written.
            ok = write(path, QByteArray(size, 'x')) && ok;
        }
        // The info file holds the original path percent-encoded with "/" kept, so "Screen
        // Recording 2026-12-01.mov" becomes "Screen%20Recording%202026-12-01.mov".
        if (entry.date)
            ok = write(info + QLatin1Char('/') + QString::fromUtf8(entry.name) + QStringLiteral(".trashinfo"),
                       QByteArrayLiteral("[Trash Info]\nPath=/home/user/") + QByteArray(entry.name).toPercentEncoding("/")
                           + QByteArrayLiteral("\nDeletionDate=") + entry.date + '\n')
                && ok;
    }
    // A link inside an entry that points out of the Trash.
    ::symlink("/etc/hostname", QFile::encodeName(files + QStringLiteral("/node_modules/hostname-link")).constData());
    m_filled = ok;
    return ok;
}

int TrashSample::entryCount() const
{
    // Counts the top level only: a folder with nested files is one entry. QDir::System brings in
    // links whose target is gone.
    return int(QDir(filesFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size());
}

TrashModel::AuthorizationSession TrashSample::session(const QList<TrashItem> &listed, int stage, int count) const
{
    using Session = TrashModel::AuthorizationSession;
    Session session;
    // mid() stops at the end of the list, so a count above the number of entries takes them all.
    session.items = listed.mid(0, count);
    // Out-of-range stages are clamped rather than cast as they are: 99 becomes cancelled and -1
    // becomes the first stage.
    session.stage = static_cast<Session::Stage>(qBound(0, stage, int(Session::Stage::cancelled)));
    if (session.stage == Session::Stage::completed || session.stage == Session::Stage::partial) {
        for (qsizetype i = 0; i < session.items.size(); ++i) {
            // Each item ends up in exactly one of failures and removedURLs. With three items,
            // partial gives one failure and two removals, completed gives three removals.
            if (i == 0 && session.stage == Session::Stage::partial)
                session.failures.insert(session.items[i].url,
                                        QStringLiteral("授权删除未完成，请在 Finder 中检查该项。：Operation not permitted"));
            else
                session.removedURLs.insert(session.items[i].url);
        }
    } else if (session.stage == Session::Stage::failed) {
        session.diagnostic = QStringLiteral("未收到完整删除结果，请检查废纸篓后重新读取；不要重复提交。：Connection interrupted");
        session.outcomeUnknown = true;
    } else if (session.stage == Session::Stage::cancelled) {
        session.diagnostic = QStringLiteral("The operation couldn’t be completed. (Corvane.TaskCancellation)");
    }
    return session;
}

void TrashSample::showSession(TrashModel *model, int stage, int phase, int count)
{
    if (!model)
        return;
    // Lists the model's folder from disk again, so the session does not depend on the model having
    // finished a scan.
    const TrashModel::AuthorizationSession made = session(TrashStore::list(model->trashRoot()).items, stage, count);
    model->setAuthorizationItems(made.items);
    model->setAuthorizationSession(made);
    // A phase only has meaning while running, where it is held to 1 to 4, so the default 0 becomes
    // 1. In the other stages the phase is reset to idle, which clears one left by an earlier call.
    model->setAuthorizationPhase(made.stage == TrashModel::AuthorizationSession::Stage::running
                                     ? static_cast<UninstallAuthorizationPhase>(qBound(1, phase, 4))
                                     : UninstallAuthorizationPhase::idle);
}

TrashModel *TrashSample::listedModel(int stage, int phase, int count)
{
    TrashModel::Environment environment;
    environment.trashRoot = filesFolder();
    TrashModel::InitialState initial;
    initial.items = TrashStore::list(filesFolder()).items;
    // A negative stage leaves the session unset, giving a model that only has its listing.
    if (stage >= 0) {
        initial.session = session(initial.items, stage, count);
        if (initial.session->stage == TrashModel::AuthorizationSession::Stage::running)
            initial.phase = static_cast<UninstallAuthorizationPhase>(qBound(1, phase, 4));
    }
    auto *model = new TrashModel(environment, initial, this);
    // Only the review stage also hands the items over through the setter; the other stages rely on
    // the initial state alone.
    if (initial.session && initial.session->stage == TrashModel::AuthorizationSession::Stage::review)
        model->setAuthorizationItems(initial.session->items);
    return model;
}
