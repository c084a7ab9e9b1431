#pragma once

#include <QString>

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
};
