#include "Platform/SystemAdapters.h"

#include "Platform/LoginItem.h"

#include <atomic>

namespace {
std::atomic<ApplicationAdapter *> installedApplication{nullptr};
std::atomic<NotificationAdapter *> installedNotifications{nullptr};
std::atomic<LoginItemService *> installedLoginItem{nullptr};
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
    static XdgAutostartLoginItem fallback;
    return fallback;
}

void setLoginItem(LoginItemService *service)
{
    installedLoginItem.store(service);
}

} // namespace SystemAdapters
