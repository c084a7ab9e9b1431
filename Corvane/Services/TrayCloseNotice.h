#pragma once

#include <QString>

#include <memory>

class UserDefaults;
class UserNotificationCenter;

// Closing the main window while the tray item keeps the application running says so once:
// the first such close posts a notification that names the tray and the way to quit, and
// once the notification service took it the defaults remember it, so no later close (in this
// run or the next) says it again. Not taken (no service): a later close posts it again.
// Nothing is said while the tray-only setting is on (its own text already explains it) or
// when there is no tray (closing the last window then quits). Main thread.
class TrayCloseNotice
{
public:
    static inline const QString shownKey = QStringLiteral("tray.closeNoticeShown");

    // Both must outlive the notice; a null center posts nothing and remembers nothing.
    TrayCloseNotice(UserDefaults &defaults, UserNotificationCenter *center);

    // The main window was closed; returns whether the notice was posted now.
    bool mainWindowClosed(bool staysInTray, bool trayOnly);
    // Posted, and the service has not answered yet.
    bool isPending() const { return m_state->pending; }

private:
    struct State
    {
        bool pending = false;
    };
    UserDefaults &m_defaults;
    UserNotificationCenter *m_center;
    // Answers that arrive after the notice is gone find it expired.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
