#pragma once

#include <QString>

#include <functional>

// Shows an item in the desktop's file manager: org.freedesktop.FileManager1.ShowItems on the
// session bus, else its parent folder opened through QDesktopServices. Never through a
// shell; the path is not checked first (a missing item is the file manager's to report).
namespace FileReveal {

using Handler = std::function<void(const QString &path)>;

void reveal(const QString &path);

// Replaces the desktop call while set (tests); an empty handler restores it.
void setHandler(Handler handler);

} // namespace FileReveal
