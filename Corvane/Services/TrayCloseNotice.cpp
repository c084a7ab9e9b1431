/*
 * Posts a notification on a close into the tray, holding back repeats with an in-memory flag until
 * the answer comes and with a stored default once the post was taken.
 */
#include "Services/TrayCloseNotice.h"

#include "Foundation/Localization.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserNotifications.h"

TrayCloseNotice::TrayCloseNotice(UserDefaults &defaults, UserNotificationCenter *center)
    : m_defaults(defaults), m_center(center)
{ }

bool TrayCloseNotice::mainWindowClosed(bool staysInTray, bool trayOnly)
{
    // The stored default is still unset while an answer is outstanding, so `pending` stops a
    // second close in that gap.
    if (!staysInTray || trayOnly || !m_center || m_state->pending || m_defaults.boolValue(shownKey))
        return false;
    // Set before the call: an answer delivered inside it would otherwise be overwritten, leaving
    // the flag stuck.
    m_state->pending = true;
    m_center->addReporting(
        {QStringLiteral("corvane.tray.closed"), localizedText(QStringLiteral("Corvane 仍在系统托盘运行")),
         localizedText(QStringLiteral(
             "关闭主窗口不会退出应用。点按托盘图标可打开面板；要退出，请在托盘图标的菜单中选择「退出 Corvane」。")),
         false},
        [weak = std::weak_ptr<State>(m_state), &defaults = m_defaults](bool taken) {
            const std::shared_ptr<State> state = weak.lock();
            // `defaults` is a bare reference, guaranteed only for the notice's lifetime, so this
            // check must precede its use.
            if (!state)
                return;
            state->pending = false;
            if (taken)
                defaults.setBool(shownKey, true);
        });
    return true;
}
