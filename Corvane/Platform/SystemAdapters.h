#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Side effects that settings and models ask of the desktop. The core holds these interfaces;
// the application installs real implementations at start, tests install recording fakes.

enum class AppSkin;

// The main application's login item (an XDG autostart entry on Linux).
class LoginItemService
{
public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    virtual ~LoginItemService() = default;
    // Each returns the error text of a failure, nothing on success.
    virtual std::optional<QString> registerItem() = 0;
    virtual std::optional<QString> unregisterItem() = 0;
    virtual Status status() const = 0;
};

// The running application object, when there is one (absent in headless tools and most tests).
class ApplicationAdapter
{
public:
    virtual ~ApplicationAdapter() = default;
    // Accessory: no Dock icon / taskbar presence; regular otherwise.
    virtual void setActivationPolicy(bool accessory) = 0;
    virtual bool isAccessory() const = 0;
    virtual void activateIgnoringOtherApps() = 0;
    // Follow the system's light or dark appearance, or force dark.
    virtual void setAppearance(bool followSystem) = 0;
};

// User notifications: the permission request for alert and sound; the answer is delivered later.
class NotificationAdapter
{
public:
    virtual ~NotificationAdapter() = default;
    virtual void requestAuthorization() = 0;
};

// The desktop's file viewer: shows the given items selected in their folders, and opens files
// and URLs. Each says whether the desktop took the request, so that a page can tell the user
// when nothing answered.
class FileViewerAdapter
{
public:
    // Called once on the caller's thread, possibly later (the file manager answers over
    // D-Bus): true when every item was shown or its folder opened.
    using RevealDone = std::function<void(bool shown)>;

    virtual ~FileViewerAdapter() = default;
    virtual void revealItems(const QStringList &paths, RevealDone done) = 0;
    // Opens a file with its default application, or a web or other URL with its handler;
    // false when no application took it.
    virtual bool openUrl(const QUrl &url) = 0;
};

// The desktop clipboard's plain text.
class ClipboardAdapter
{
public:
    virtual ~ClipboardAdapter() = default;
    // Replaces everything on the clipboard by the text.
    virtual void setText(const QString &text) = 0;
};

// Process-wide registry of the adapters. Unset entries mean "not available" (no application
// object, no notification centre); the login item falls back to the XDG autostart entry.
namespace SystemAdapters {

ApplicationAdapter *application();
void setApplication(ApplicationAdapter *adapter);

NotificationAdapter *notifications();
void setNotifications(NotificationAdapter *adapter);

LoginItemService &loginItem();
void setLoginItem(LoginItemService *service);

// Unset: the desktop implementations of the user interface layer (Platform/Gui) are used.
FileViewerAdapter *fileViewer();
void setFileViewer(FileViewerAdapter *adapter);
ClipboardAdapter *clipboard();
void setClipboard(ClipboardAdapter *adapter);

} // namespace SystemAdapters
