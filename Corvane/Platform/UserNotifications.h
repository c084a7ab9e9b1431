#pragma once

#include <QString>

#include <functional>

// A notification shown to the user at once. A new request with the identifier of one still
// on screen replaces it.
struct UserNotification
{
    QString identifier;
    QString title;
    QString body;
    bool sound = true; // the desktop's default notification sound
};

// Where notifications go: the desktop's notification service in the application
// (org.freedesktop.Notifications), a recorder in tests. Main thread; never blocks.
class UserNotificationCenter
{
public:
    virtual ~UserNotificationCenter() = default;
    // The outcome is not reported: a desktop without the service drops the request.
    virtual void add(const UserNotification &notification) = 0;
    // As add(), and `taken` learns whether the service took the notification (it answered
    // with an id), later from the event loop. A center that cannot tell reports it taken at
    // once.
    virtual void addReporting(const UserNotification &notification, std::function<void(bool taken)> taken)
    {
        add(notification);
        if (taken)
            taken(true);
    }
};
