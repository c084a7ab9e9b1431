#include "Services/DiskAlertNotifier.h"

#include "Platform/UserNotifications.h"

DiskAlertNotifier::DiskAlertNotifier(UserNotificationCenter *center) : m_center(center) { }

void DiskAlertNotifier::update(bool isLow)
{
    if (isLow == m_wasLow)
        return;
    m_wasLow = isLow;
    if (!isLow || !m_center)
        return;
    // Shown as written: the notification texts are not looked up in the string tables.
    m_center->add({QStringLiteral("corvane.disk.low"), QStringLiteral("磁盘空间不足"),
                   QStringLiteral("可用存储已经低于你设置的阈值，建议清理一下。"), true});
}
