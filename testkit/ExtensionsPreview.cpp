/*
 * Runs an ExtensionsModel against an in-memory tool. The tool's items and its log of switches sit
 * behind one mutex and are shared by the model's list and setEnabled callbacks and by switches().
 * rebuild resets that tool, derives the model's initial state from the state name and replaces the
 * model. A switch changes the tool's item, so the next listing shows it.
 */
#include "ExtensionsPreview.h"

namespace {

AppExtension extension(const char *id, const char *name, const char *host, const char *version,
                       ExtensionPurpose purpose, bool enabled = true)
{
    AppExtension out;
    out.id = QString::fromLatin1(id);
    out.name = QString::fromUtf8(name);
    out.hostApp = QString::fromUtf8(host);
    out.version = QString::fromLatin1(version);
    // A dash as host means no containing app. Nimbus Finder gets "/Applications/Nimbus
    // Notes.app/Contents/PlugIns/Nimbus Finder.appex", Loose Helper gets "/Applications/Loose
    // Tools/Loose Helper.appex".
    out.path = out.hostApp == QStringLiteral("—")
                   ? QStringLiteral("/Applications/Loose Tools/%1.appex").arg(out.name)
                   : QStringLiteral("/Applications/%1.app/Contents/PlugIns/%2.appex").arg(out.hostApp, out.name);
    out.enabled = enabled;
    out.purpose = purpose;
    return out;
}

} // namespace

ExtensionsPreview::ExtensionsPreview(QObject *parent) : QObject(parent)
{
    rebuild();
}

ExtensionsPreview::~ExtensionsPreview() = default;

QList<AppExtension> ExtensionsPreview::fixture()
{
    using P = ExtensionPurpose;
    QList<AppExtension> items = {
        extension("org.nimbus.notes.finder", "Nimbus Finder", "Nimbus Notes", "4.2.1", P::finderSync),
        extension("org.nimbus.notes.share", "Nimbus Share", "Nimbus Notes", "4.2.1", P::share),
        extension("org.nimbus.notes.widget", "Nimbus Widget", "Nimbus Notes", "4.2.1", P::widget, false),
        extension("io.pixelforge.preview", "Forge Preview", "Pixel Forge", "2.0", P::quickLook),
        extension("io.pixelforge.thumbnail", "Forge Thumbnail", "Pixel Forge", "2.0", P::quickLook, false),
        extension("net.quill.safari", "Quill Clipper", "Quill", "1.9.3", P::safari),
        extension("net.loose.helper", "Loose Helper", "—", "0.3", P::other),
        extension("dash-to-dock@micxgx.gmail.com", "Dash to Dock", "GNOME Shell", "89", P::gnomeShell),
        extension("appindicatorsupport@rgcjonas.gmail.com", "AppIndicator and KStatusNotifierItem Support",
                  "GNOME Shell", "57", P::gnomeShell, false),
    };
    // The helper gave the GNOME Shell entries an application path too; it is replaced here by a
    // folder named after the extension's id.
    for (AppExtension &item : items) {
        if (item.purpose != P::gnomeShell)
            continue;
        item.path = QStringLiteral("/usr/share/gnome-shell/extensions/") + item.id;
        item.description = QStringLiteral("A dock for the GNOME Shell.");
    }
    AppExtensions::sort(items);
    return items;
}

void ExtensionsPreview::setState(const QString &state)
{
    // The same state again keeps the model, the flipped items and the log.
    if (state == m_state)
        return;
    m_state = state;
    rebuild();
}

QStringList ExtensionsPreview::switches() const
{
    // The copy is made while the lock is held, so a switch cannot append to the list halfway
    // through.
    QMutexLocker lock(&m_tool->mutex);
    return m_tool->switches;
}

void ExtensionsPreview::rebuild()
{
    {
        // The lock ends with this block. QMutex is not recursive, so holding it until changed() is
        // emitted would deadlock a binding that reads switches().
        QMutexLocker lock(&m_tool->mutex);
        m_tool->items = fixture();
        m_tool->switches.clear();
    }
    ExtensionsModel::Environment environment;
    environment.setup.tool = QStringLiteral("/usr/bin/pluginkit");
    const bool missing = m_state == QStringLiteral("missing");
    const bool empty = m_state == QStringLiteral("empty");
    // The tool is held by shared pointer and the two flags by value, so the callback still works
    // for an old model after the state has changed.
    environment.list = [tool = m_tool, missing, empty] {
        QMutexLocker lock(&tool->mutex);
        AppExtensions::Listing listing;
        listing.toolMissing = missing;
        if (missing)
            listing.missing = {QStringLiteral("gnome-extensions"), QStringLiteral("gsettings")};
        // States other than "missing" and "empty" list the tool's items when asked, "loading" and
        // "failed" included.
        if (!missing && !empty)
            listing.items = tool->items;
        return listing;
    };
    // Turning off org.nimbus.notes.share logs "ignore org.nimbus.notes.share" and clears that
    // item's flag. An unknown id is logged but changes no item. The answer is true in the "failed"
    // state as well, where the refusal exists only as a prepared note.
    environment.setEnabled = [tool = m_tool](const AppExtension &asked, bool enabled) {
        const QString &id = asked.id;
        QMutexLocker lock(&tool->mutex);
        tool->switches.append((enabled ? QStringLiteral("use ") : QStringLiteral("ignore ")) + id);
        for (AppExtension &item : tool->items) {
            if (item.id == id)
                item.enabled = enabled;
        }
        return true;
    };

    // "live" leaves this at its defaults, so the model has to fetch the list itself. An unknown
    // state name is treated like "list".
    ExtensionsModel::InitialState initial;
    if (m_state == QStringLiteral("loading")) {
        initial.isScanning = true;
    } else if (m_state != QStringLiteral("live")) {
        initial.hasScanned = true;
        initial.toolMissing = missing;
        if (missing)
            initial.missing = {QStringLiteral("/usr/bin/pluginkit"), QStringLiteral("gnome-extensions")};
        if (missing || empty)
            initial.note = QStringLiteral("没有找到可管理的第三方扩展。");
        else
            initial.items = fixture();
        // Adds the note to the items set above, so the page shows both.
        if (m_state == QStringLiteral("failed"))
            initial.note = QStringLiteral("切换失败：pluginkit 没有完成切换，请确认扩展所属的 App 仍已安装后重试。");
    }
    if (m_model)
        m_model->deleteLater();
    m_model = new ExtensionsModel(std::move(environment), std::move(initial), this);
    // Passes the model's changes on as the preview's own, so bindings on `switches` are read again
    // after a switch.
    connect(m_model, &ExtensionsModel::changed, this, &ExtensionsPreview::changed);
    emit changed();
}
