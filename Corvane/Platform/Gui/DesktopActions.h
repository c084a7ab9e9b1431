#pragma once

#include "Platform/SystemAdapters.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// Revealing items in the file manager, opening files and URLs, and putting text on the
// clipboard, through the adapters installed in SystemAdapters (tests install recording
// fakes), else through the desktop implementations below. Every opening of a file or URL in
// the application goes through here.
namespace DesktopActions {

// `done` (optional) learns whether the items were shown; see FileViewerAdapter. An empty list
// does nothing and never calls it.
void revealItems(const QStringList &paths, FileViewerAdapter::RevealDone done = {});
// Opens the file with its default application; an empty path does nothing. False when no
// application took the file.
bool openFile(const QString &path);
// Opens the URL with its handler (a file URL like openFile); an empty URL does nothing.
// False when nothing took the URL.
bool openUrl(const QUrl &url);
void copyText(const QString &text);

} // namespace DesktopActions

// Each item through FileReveal: org.freedesktop.FileManager1.ShowItems, else its folder
// opened through QDesktopServices; a file with its default application through GIO
// (g_app_info_launch_default_for_uri, the file's bytes kept), other URLs through
// QDesktopServices. Never a shell.
class DesktopFileViewer final : public FileViewerAdapter
{
public:
    void revealItems(const QStringList &paths, RevealDone done) override;
    bool openUrl(const QUrl &url) override;
};

// The application clipboard (QGuiApplication::clipboard()).
class DesktopClipboard final : public ClipboardAdapter
{
public:
    void setText(const QString &text) override;
};
