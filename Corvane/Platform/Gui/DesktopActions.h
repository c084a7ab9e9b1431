#pragma once

#include "Platform/SystemAdapters.h"

#include <QString>
#include <QStringList>

// Revealing items in the file manager and putting text on the clipboard, through the adapters
// installed in SystemAdapters (tests install recording fakes), else through the desktop
// implementations below.
namespace DesktopActions {

void revealItems(const QStringList &paths);
void copyText(const QString &text);

} // namespace DesktopActions

// Each item through FileReveal: org.freedesktop.FileManager1.ShowItems, else its folder
// opened through QDesktopServices. Never a shell.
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
