#include "Platform/Gui/DesktopActions.h"

#include "Platform/Gui/FileReveal.h"

#include <QClipboard>
#include <QGuiApplication>

namespace DesktopActions {

void revealItems(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    if (FileViewerAdapter *adapter = SystemAdapters::fileViewer()) {
        adapter->revealItems(paths);
        return;
    }
    static DesktopFileViewer viewer;
    viewer.revealItems(paths);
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

void DesktopFileViewer::revealItems(const QStringList &paths)
{
    for (const QString &path : paths)
        FileReveal::reveal(path);
}

void DesktopClipboard::setText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear(QClipboard::Clipboard);
        clipboard->setText(text, QClipboard::Clipboard);
    }
}
