#pragma once

#include "ViewModels/MenuBarLabel.h"

#include <QImage>
#include <QObject>
#include <QRect>

#include <memory>

class AppShell;
class QMenu;
class QSystemTrayIcon;

// The tray icon standing in for the menu-bar item. Its picture is the label: the chosen
// metric's symbols and texts (after a warning triangle while the disk is low), drawn in the
// tray's light or dark colour and redrawn only when its content changes. A click opens or
// closes the drop-down panel; its menu opens the main window, the settings and the about
// window, and quits. Needs a QApplication and a system tray.
class TrayItem : public QObject
{
    Q_OBJECT

public:
    explicit TrayItem(AppShell *shell);
    ~TrayItem() override;

    // Whether this process can show a tray item (it needs a QApplication); whether a tray
    // hosts it is TrayHost's question.
    static bool canShow();

    // The tray icon's place on the screen; invalid when the tray does not tell.
    QRect geometry() const;
    // The label now shown, and what it shows (tests).
    QImage labelImage() const { return m_labelImage; }
    QString labelSignature() const { return m_signature; }
    int labelRenders() const { return m_renders; }

    // Reads the monitor and the settings and redraws the label when its content changed.
    void refreshLabel();

private:
    AppShell *m_shell;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_icon = nullptr;
    QString m_signature;
    bool m_dark = true;
    QImage m_labelImage;
    int m_renders = 0;
};
