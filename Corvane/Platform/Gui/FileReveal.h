#pragma once

#include <QString>

#include <functional>

// Shows an item in the desktop's file manager: org.freedesktop.FileManager1.ShowItems on the
// session bus, else its parent folder opened through QDesktopServices. Never through a
// shell; the path is not checked first (a missing item is the file manager's to report).
namespace FileReveal {

// Stands in for the desktop call; answers whether the item was shown.
using Handler = std::function<bool(const QString &path)>;
// Called once on the main thread: false when neither the file manager nor an application
// for the parent folder answered.
using Done = std::function<void(bool shown)>;

void reveal(const QString &path, Done done = {});

// Replaces the desktop call while set (tests); an empty handler restores it.
void setHandler(Handler handler);

} // namespace FileReveal
