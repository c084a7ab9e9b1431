#include "Platform/Gui/DesktopActions.h"

#include "Platform/Gui/FileReveal.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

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

void revealItems(const QStringList &paths)
{
    if (!paths.isEmpty())
        fileViewer().revealItems(paths);
}

void openFile(const QString &path)
{
    if (!path.isEmpty())
        fileViewer().openUrl(QUrl::fromLocalFile(path));
}

void openUrl(const QUrl &url)
{
    if (!url.isEmpty())
        fileViewer().openUrl(url);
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

void DesktopFileViewer::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void DesktopClipboard::setText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear(QClipboard::Clipboard);
        clipboard->setText(text, QClipboard::Clipboard);
    }
}
