#pragma once

#include <QObject>

#include <memory>

class AppShell;
class QMenu;
class QSystemTrayIcon;

// The tray icon standing in for the menu-bar item: a click opens the main window; its menu
// opens the main window, the settings and the about window, and quits. Needs a
// QApplication and a system tray.
class TrayItem : public QObject
{
    Q_OBJECT

public:
    explicit TrayItem(AppShell *shell);
    ~TrayItem() override;

    // Whether a tray item can be shown in this process now.
    static bool isAvailable();

private:
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_icon = nullptr;
};
