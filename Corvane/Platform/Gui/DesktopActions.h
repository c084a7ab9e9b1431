#pragma once

#include "Platform/SystemAdapters.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// Revealing items in the file manager and putting text on the clipboard, through the adapters
// installed in SystemAdapters (tests install recording fakes), else through the desktop
// implementations below.
namespace DesktopActions {

void revealItems(const QStringList &paths);
void copyText(const QString &text);

// The folder the fallback opens for a reveal: the parent of the first item.
QUrl fallbackFolder(const QStringList &paths);

} // namespace DesktopActions

// org.freedesktop.FileManager1.ShowItems over the session bus; when no file manager
// answers, the first item's folder is opened through QDesktopServices. Never a shell.
class DesktopFileViewer final : public FileViewerAdapter
{
public:
    void revealItems(const QStringList &paths) override;
};

// The application clipboard (QGuiApplication::clipboard()).
class DesktopClipboard final : public ClipboardAdapter
{
public:
    void setText(const QString &text) override;
};
