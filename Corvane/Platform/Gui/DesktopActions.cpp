#include "Platform/Gui/DesktopActions.h"

#include "Platform/Gui/FileReveal.h"
#include "Platform/NativePath.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

#include <memory>

// GLib's headers name struct members "signals", which Qt's keywords define away.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace DesktopActions {

namespace {

FileViewerAdapter &fileViewer()
{
    if (FileViewerAdapter *adapter = SystemAdapters::fileViewer())
        return *adapter;
    static DesktopFileViewer viewer;
    return viewer;
}

} // namespace

void revealItems(const QStringList &paths, FileViewerAdapter::RevealDone done)
{
    if (!paths.isEmpty())
        fileViewer().revealItems(paths, std::move(done));
}

bool openFile(const QString &path)
{
    return path.isEmpty() || fileViewer().openUrl(NativePath::fileUrl(path));
}

bool openUrl(const QUrl &url)
{
    return url.isEmpty() || fileViewer().openUrl(url);
}

void copyText(const QString &text)
{
    if (ClipboardAdapter *adapter = SystemAdapters::clipboard()) {
        adapter->setText(text);
        return;
    }
    static DesktopClipboard clipboard;
    clipboard.setText(text);
}

} // namespace DesktopActions

void DesktopFileViewer::revealItems(const QStringList &paths, RevealDone done)
{
    // One answer for the whole list, once every item has answered.
    struct Pending
    {
        qsizetype left;
        bool shown = true;
        RevealDone done;
    };
    auto pending = std::make_shared<Pending>(Pending{paths.size(), true, std::move(done)});
    for (const QString &path : paths) {
        FileReveal::reveal(path, [pending](bool shown) {
            pending->shown = pending->shown && shown;
            if (--pending->left == 0 && pending->done)
                pending->done(pending->shown);
        });
    }
}

namespace {

// GIO takes the URL's percent-encoded bytes as they are and answers for the launch itself:
// false when no application handles the file or it could not be started.
bool openWithDefaultApplication(const QUrl &fileUrl)
{
    GError *error = nullptr;
    const bool launched = g_app_info_launch_default_for_uri(fileUrl.toEncoded().constData(), nullptr, &error);
    g_clear_error(&error);
    return launched;
}

} // namespace

bool DesktopFileViewer::openUrl(const QUrl &url)
{
    if (url.isLocalFile())
        return openWithDefaultApplication(url);
    return QDesktopServices::openUrl(url);
}

void DesktopClipboard::setText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear(QClipboard::Clipboard);
        clipboard->setText(text, QClipboard::Clipboard);
    }
}
