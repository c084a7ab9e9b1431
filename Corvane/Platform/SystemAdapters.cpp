/*
 * Holds one process-wide pointer per desktop service, which callers fetch through the getters and
 * replace through the setters. Each pointer is atomic, so a swap is seen whole by other threads,
 * but nothing here deletes an adapter: it must outlive its use. Getters that return a pointer give
 * null until one is set.
 */
#include "Platform/SystemAdapters.h"

#include "Platform/LoginItem.h"

#include <atomic>

namespace {
std::atomic<ApplicationAdapter *> installedApplication{nullptr};
std::atomic<NotificationAdapter *> installedNotifications{nullptr};
std::atomic<LoginItemService *> installedLoginItem{nullptr};
std::atomic<FileViewerAdapter *> installedFileViewer{nullptr};
std::atomic<ClipboardAdapter *> installedClipboard{nullptr};
} // namespace

namespace SystemAdapters {

ApplicationAdapter *application()
{
    return installedApplication.load();
}

void setApplication(ApplicationAdapter *adapter)
{
    installedApplication.store(adapter);
}

NotificationAdapter *notifications()
{
    return installedNotifications.load();
}

void setNotifications(NotificationAdapter *adapter)
{
    installedNotifications.store(adapter);
}

LoginItemService &loginItem()
{
    if (LoginItemService *service = installedLoginItem.load())
        return *service;
    // Built on the first call that finds no service installed, and kept until the program exits.
    // Setting a null service brings callers back to this same object.
    static XdgAutostartLoginItem fallback;
    return fallback;
}

void setLoginItem(LoginItemService *service)
{
    installedLoginItem.store(service);
}

FileViewerAdapter *fileViewer()
{
    return installedFileViewer.load();
}

void setFileViewer(FileViewerAdapter *adapter)
{
    installedFileViewer.store(adapter);
}

ClipboardAdapter *clipboard()
{
    return installedClipboard.load();
}

void setClipboard(ClipboardAdapter *adapter)
{
    installedClipboard.store(adapter);
}

} // namespace SystemAdapters
