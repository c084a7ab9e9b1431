/*
 * Lists extensions from two sources and switches them, keeping slow tool calls off the model's
 * thread. scan() runs the environment's list function in the background and replaces the stored
 * listing when the answer lands. toggle() runs setEnabled the same way, then calls scan() so that
 * the items come from a fresh listing. The two busy flags each block a second run of their own
 * kind, and changed() announces the start and the end of the work.
 */
#include "ViewModels/ExtensionsModel.h"

#include "Foundation/Background.h"

#include <algorithm>

ExtensionsModel::ExtensionsModel(QObject *parent) : ExtensionsModel(Environment{}, parent) { }

ExtensionsModel::ExtensionsModel(Environment environment, QObject *parent)
    : ExtensionsModel(std::move(environment), InitialState{}, parent)
{ }

// The body must read m_environment, since the environment parameter has already been moved from.
ExtensionsModel::ExtensionsModel(Environment environment, InitialState initial, QObject *parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_items(std::move(initial.items)),
      m_isScanning(initial.isScanning),
      m_isWorking(initial.isWorking),
      m_toolMissing(initial.toolMissing),
      m_missing(std::move(initial.missing)),
      m_userExtensionsDisabled(initial.userExtensionsDisabled),
      m_hasScanned(initial.hasScanned),
      m_note(std::move(initial.note))
{
    // Both defaults below call this when they run, so installed() is looked up on the pool and not
    // during construction. The lambdas hold copies of the settings, so they need no access to the
    // model from another thread.
    const auto shell = [given = m_environment.shell] {
        return given ? *given : GnomeShellExtensions::Environment::installed();
    };
    // list and setEnabled are filled in separately: a caller may supply one and keep the default
    // for the other.
    if (!m_environment.list) {
        m_environment.list = [setup = m_environment.setup, shell] {
            return joined(AppExtensions::list(setup), GnomeShellExtensions::list(shell()));
        };
    }
    if (!m_environment.setEnabled) {
        m_environment.setEnabled = [setup = m_environment.setup, shell](const AppExtension &item, bool enabled) {
            if (item.purpose == ExtensionPurpose::gnomeShell)
                return GnomeShellExtensions::setEnabled(shell(), item.id, enabled);
            return AppExtensions::setEnabled(setup, item.id, enabled);
        };
    }
}

AppExtensions::Listing ExtensionsModel::joined(const AppExtensions::Listing &plugins,
                                               const GnomeShellExtensions::Listing &shell)
{
    AppExtensions::Listing out;
    out.items = plugins.items + shell.items;
    AppExtensions::sort(out.items);
    // The tools named as missing are the shell's: pluginkit is never here but on macOS.
    out.missing = shell.missing;
    // Both sources must be out of reach: if pluginkit is missing but the shell's missing list is
    // empty, this stays false.
    out.toolMissing = plugins.toolMissing && !shell.missing.isEmpty();
    out.userExtensionsDisabled = shell.userExtensionsDisabled;
    return out;
}

void ExtensionsModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged();
    emit changed();
}

void ExtensionsModel::scan()
{
    if (m_isScanning)
        return;
    m_isScanning = true;
    // The old note goes before the listing starts, so a note present when the result lands was set
    // during this run.
    m_note.reset();
    emit changed();
    Background::runInBackground(
        this, [list = m_environment.list] { return list(); },
        [this](const AppExtensions::Listing &listing) {
            m_items = listing.items;
            m_toolMissing = listing.toolMissing;
            m_missing = listing.missing;
            m_userExtensionsDisabled = listing.userExtensionsDisabled;
            m_hasScanned = true;
            m_isScanning = false;
            // A failed switch sets its note while this listing is under way; the check keeps the
            // empty-list note from replacing it.
            if (m_items.isEmpty() && !m_note)
                m_note = QString::fromUtf8(emptyListingNote);
            emit changed();
        },
        Background::userInitiated);
}

void ExtensionsModel::toggle(const QString &id)
{
    if (m_isWorking)
        return;
    const auto it =
        std::find_if(m_items.cbegin(), m_items.cend(), [&](const AppExtension &one) { return one.id == id; });
    if (it == m_items.cend())
        return;
    m_isWorking = true;
    emit changed();
    // The item is copied into the work, because a listing may replace m_items while the tool runs.
    // The target state is the opposite of what the last listing showed.
    Background::runInBackground(
        this, [setEnabled = m_environment.setEnabled, item = *it] { return setEnabled(item, !item.enabled); },
        [this, shell = it->purpose == ExtensionPurpose::gnomeShell](bool succeeded) {
            m_isWorking = false;
            // This signal is needed even though scan() emits one: scan() returns silently when a
            // listing is already running.
            emit changed();
            scan();
            // The note is set after scan(), which clears m_note as it starts; set earlier, the
            // message would be lost.
            if (!succeeded) {
                m_note =
                    shell
                        ? QStringLiteral("切换失败：gnome-extensions 没有完成切换；若 GNOME Shell 停用了全部用户扩展，"
                                         "请先在「扩展」应用中打开它们。")
                        : QStringLiteral("切换失败：pluginkit 没有完成切换，请确认扩展所属的 App 仍已安装后重试。");
                emit changed();
            }
        },
        Background::userInitiated);
}
