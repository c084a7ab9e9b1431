/*
 * Hands out one heap object that is never deleted and forwards names as a signal.
 */
#include "ViewModels/AppNotifications.h"

AppNotifications &AppNotifications::instance()
{
    static AppNotifications *notifications = new AppNotifications;
    return *notifications;
}

void AppNotifications::post(const QString &name)
{
    emit posted(name);
}
