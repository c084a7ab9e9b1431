/*
 * Turns the updates model's state into the rows and texts of the page, and carries out what the
 * page asks for a single update. publish() works out everything afresh: the model's changes reach
 * it through m_update, while setModel(), check() and setSoftwareCentre() call it directly. The
 * search for a software centre waits until a Flatpak update is listed, and its answer then decides
 * whether such a row opens that program or offers a command to copy. m_copiedId marks the row
 * copied last until the timer clears it.
 */
#include "ViewModels/UpdatesPagePresenter.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/DetachedProcess.h"
#include "Platform/Gui/DesktopActions.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Services/Appcast.h"
#include "ViewModels/DesktopNotice.h"

namespace {

QString lookup(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

// Shared by the hasDownload role and openDownload(), so that a row offers a download under the
// same condition that lets it open.
bool hasWebDownload(const AppUpdate &update)
{
    return update.downloadURL && Appcast::isWebAddress(*update.downloadURL);
}

QList<RecordRole<UpdateListRow>> roles()
{
    using R = UpdateListRow;
    // The command is empty whenever a software centre opens the app, so a Flatpak row never offers
    // both ways; copyUpdateCommand() keeps to the same rule.
    return {
        {R::IdRole, "updateId", [](const R &r) { return r.update.id; }},
        {R::NameRole, "name", [](const R &r) { return r.update.name; }},
        {R::VersionLineRole, "versionLine",
         [](const R &r) {
             return formatText(lookup("%@ → %@"), {r.update.currentVersion, r.update.latestVersion});
         }},
        {R::HasDownloadRole, "hasDownload", [](const R &r) { return hasWebDownload(r.update); }},
        {R::IsFlatpakRole, "isFlatpak", [](const R &r) { return !r.update.flatpakId.isEmpty(); }},
        {R::OpensSoftwareCentreRole, "opensSoftwareCentre", [](const R &r) { return r.softwareCentre; }},
        {R::UpdateCommandRole, "updateCommand",
         [](const R &r) { return r.softwareCentre ? QString() : UpdateCheck::flatpakCommand(r.update); }},
    };
}

} // namespace

UpdatesPagePresenter::UpdatesPagePresenter(QObject *parent)
    : QObject(parent),
      m_rows(new RecordList<UpdateListRow, QString>([](const UpdateListRow &r) { return r.update.id; }, roles(), this)),
      m_update(this, [this] { publish(); }),
      m_launcher(DetachedProcess::start)
{
    m_copyTimer.setSingleShot(true);
    m_copyTimer.setInterval(copyFeedbackMilliseconds);
    connect(&m_copyTimer, &QTimer::timeout, this, [this] {
        m_copiedId.clear();
        emit changed();
    });
}

UpdatesPagePresenter::~UpdatesPagePresenter()
{
    // QObject's own destructor would disconnect too, but only after this class's members are gone;
    // a change arriving in between would reach a destroyed m_update.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
}

void UpdatesPagePresenter::setModel(UpdatesModel *model)
{
    if (m_model == model)
        return;
    // The old model may live on, and its changes would otherwise keep scheduling updates here.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        connect(m_model, &UpdatesModel::changed, this, [this] { m_update.schedule(); });
    // Depends on the model's folders alone, so it is worked out once per model and not in each
    // publish(). It is set before modelChanged(), so that listeners read the new text.
    m_foldersText = foldersTextOf(m_model);
    emit modelChanged();
    publish();
}

// Without a model the rows are emptied, the status says that nothing has been checked, and both
// App Store texts count 0.
void UpdatesPagePresenter::publish()
{
    QList<UpdateListRow> rows;
    Published next;
    next.statusText = lookup("尚未检查");
    const UpdatesModel *model = m_model;
    if (model) {
        for (const AppUpdate &update : model->updates()) {
            UpdateListRow row{update};
            if (!update.flatpakId.isEmpty()) {
                // The outer optional tells whether the search was made, the inner one whether it
                // found a program. A search that found nothing is therefore not repeated for each
                // row or update.
                if (!m_softwareCentre)
                    m_softwareCentre = SoftwareCentreApp::findInstalled();
                row.softwareCentre = m_softwareCentre->has_value();
            }
            rows.append(row);
        }
        const bool checking = model->isChecking();
        // During a check the count takes precedence over the model's note. It reads 0 until the
        // inventory has been loaded, since the model resets it at the start.
        if (checking)
            next.statusText = formatText(lookup("正在检查 %lld 个应用…"), {model->checkedApps()});
        else if (model->note())
            next.statusText = *model->note();
        next.isChecking = checking;
        next.canCheck = !checking;
        next.showsAppStore = model->appStoreCount() >= 1;
        next.showsUnreadable = !checking && !model->unreadable().isEmpty();
        next.unreadableText = formatText(lookup("无法读取 %lld 个应用的更新源：%@"),
                                         {qint64(model->unreadable().size()), model->unreadable().join(lookup("、"))});
        // The model fills its flatpak lists while feeds are still being fetched; the test for a
        // running check holds these notices back until the result is complete.
        next.showsFlatpakUnreadable = !checking && !model->flatpakUnreadable().isEmpty();
        next.flatpakUnreadableText =
            formatText(lookup("无法向 Flatpak 询问更新（%@）。"), {model->flatpakUnreadable().join(lookup("、"))});
        next.showsFlatpakUnreachable = !checking && !model->flatpakUnreachable().isEmpty();
        QStringList notices;
        for (const FlatpakUpdates::Unreachable &remote : model->flatpakUnreachable())
            notices << unreachableNotice(remote);
        next.flatpakUnreachableText = notices.join(u'\n');
    }
    const qint64 appStore = model ? model->appStoreCount() : 0;
    next.appStoreLine = formatText(lookup("其中 %lld 个 App Store 应用"), {appStore});
    next.appStoreTitle = formatText(lookup("%lld 个 App Store 应用"), {appStore});

    // Compared before the move empties `next`. The rows are not part of this comparison: they are
    // handed to m_rows every time, and before changed(), so that listeners find rows and texts
    // from the same reading.
    const bool same = next == m_published;
    m_published = std::move(next);
    m_rows->setRecords(rows);
    if (!same)
        emit changed();
}

QString UpdatesPagePresenter::unreachableNotice(const FlatpakUpdates::Unreachable &remote)
{
    const QString installation =
        remote.installation == Flatpak::Installation::system ? lookup("系统安装") : lookup("用户安装");
    // The order matters: a remote that did not answer gets the time limit as its reason, whatever
    // its other fields hold. Only one that answered and did not refuse is quoted with flatpak's
    // own message.
    QString reason;
    if (!remote.answered)
        reason = formatText(lookup("%lld 秒内没有回应。"), {qint64(remote.seconds)});
    else if (remote.refused)
        reason = lookup("连接被拒绝，或找不到该主机。");
    else
        reason = formatText(lookup("flatpak 报告：%@。"), {remote.message});
    const QString where = remote.url.isEmpty() ? installation : installation + lookup("，") + remote.url;
    QString text = formatText(lookup("未能连接 Flatpak 远程仓库「%@」（%@）：%@"), {remote.remote, where, reason});
    text += lookup("其应用的更新未能检查。");
    const QString disable = FlatpakUpdates::disableCommand(remote);
    // With no command to disable the remote, the notice ends in general advice; otherwise it gives
    // ready commands for correcting the address and for disabling the remote.
    if (disable.isEmpty())
        return text + lookup("请检查网络连接与该仓库的地址（flatpak remote-modify 可更正或停用它）。");
    return text
           + formatText(lookup("请检查网络连接与该仓库的地址；地址有误时可执行 %@ 更正，不再使用时可执行 %@ 停用。"),
                        {FlatpakUpdates::urlCommand(remote, lookup("新地址")), disable});
}

QString UpdatesPagePresenter::foldersTextOf(const UpdatesModel *model)
{
    if (!model)
        return {};
    // The account's home folder reads as "~".
    const QString home = HomeFolder::real();
    QStringList roots;
    // With the home folder /home/u, the root /home/u/Apps loses its first 7 characters and reads
    // "~/Apps"; a root outside it is shown in full.
    for (const QString &root : model->folders().roots)
        roots.append(Paths::isStrictlyInside(root, home) ? QStringLiteral("~") + root.mid(home.size()) : root);
    // Flatpak is asked about both of its installations.
    roots.append(formatText(lookup("Flatpak 安装（%@）"), {QStringLiteral("~/.local/share/flatpak") + lookup("、")
                                                           + QStringLiteral("/var/lib/flatpak")}));
    return formatText(lookup("查找位置：%@"), {roots.join(lookup("、"))});
}

void UpdatesPagePresenter::setSoftwareCentre(std::optional<QString> program, SoftwareCentreApp::Launcher launcher)
{
    // Even an empty `program` fills the outer optional, so publish() takes it as a finished search
    // without a find and does not look for an installed one.
    m_softwareCentre = std::move(program);
    m_launcher = std::move(launcher);
    publish();
}

void UpdatesPagePresenter::check()
{
    if (!m_model)
        return;
    m_model->check();
    // The model's signal only schedules an update for later; publishing here disables the check
    // button at once. If a check was already running, this finds the state as it stands.
    publish();
}

bool UpdatesPagePresenter::openDownload(const QString &id)
{
    if (!m_model)
        return false;
    // Searches the model's present list, not the rows: a new check may have emptied it since the
    // page drew them, and then nothing opens and the answer is false.
    for (const AppUpdate &update : m_model->updates()) {
        if (update.id == id && hasWebDownload(update)) {
            DesktopNotice::openUrl(*update.downloadURL);
            return true;
        }
    }
    return false;
}

bool UpdatesPagePresenter::openSoftwareCentre(const QString &id)
{
    // Refuses both before a search was made and after one that found nothing; the double
    // dereference below relies on this.
    if (!m_model || !m_softwareCentre || !*m_softwareCentre)
        return false;
    for (const AppUpdate &update : m_model->updates()) {
        if (update.id == id && !update.flatpakId.isEmpty())
            return SoftwareCentreApp::openDetails(**m_softwareCentre, update.flatpakId, m_launcher);
    }
    return false;
}

bool UpdatesPagePresenter::copyUpdateCommand(const QString &id)
{
    // Reads the published row, so the command copied belongs to the update as the page shows it.
    const UpdateListRow *row = m_rows->rows().find(id);
    if (!row || row->softwareCentre || row->update.flatpakId.isEmpty())
        return false;
    const QString command = UpdateCheck::flatpakCommand(row->update);
    if (command.isEmpty())
        return false;
    DesktopActions::copyText(command);
    m_copiedId = id;
    // Starting a running timer begins its interval anew, so a second copy moves the mark to its
    // own row and keeps it there for the full time.
    m_copyTimer.start();
    emit changed();
    return true;
}
