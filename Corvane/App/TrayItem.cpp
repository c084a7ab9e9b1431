/*
 * Keeps a system tray icon in step with the monitor and the settings. Changes in either lead to
 * refreshLabel(), which builds the label items, compares their signature with the last one drawn
 * and renders only on a difference. Clicks and menu entries are passed on to the shell, which must
 * outlive this object and is also its parent.
 */
#include "App/TrayItem.h"

#include "App/AppShell.h"
#include "App/MenuBarLabelImage.h"
#include "Foundation/Localization.h"
#include "Platform/Gui/Appearance.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

QIcon labelIcon(const QImage &label)
{
    return QIcon(QPixmap::fromImage(label));
}

} // namespace

TrayItem::TrayItem(AppShell *shell) : QObject(shell), m_shell(shell), m_menu(std::make_unique<QMenu>())
{
    // Texts are looked up once, here, so the menu keeps the language it was built with.
    const auto add = [this](const char *key, auto slot) {
        QAction *action = m_menu->addAction(localizedText(QString::fromUtf8(key)));
        connect(action, &QAction::triggered, this, slot);
    };
    add("打开主窗口", [shell] { shell->showMainWindow(); });
    add("设置", [shell] { shell->showSettings(); });
    add("关于 Corvane", [shell] { shell->showAbout(); });
    m_menu->addSeparator();
    add("退出 Corvane", [shell] { shell->quit(); });

    m_icon = new QSystemTrayIcon(this);
    m_icon->setToolTip(QStringLiteral("Corvane"));
    m_icon->setContextMenu(m_menu.get());
    // Only a plain or double click toggles the panel; the context-menu request is left to the menu
    // set above.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            m_shell->togglePanelAt(geometry());
    });

    // The label follows every announcement of the monitor and the settings it reads.
    MonitorModel *monitor = shell->monitor();
    for (const auto signal :
         {&MonitorModel::cpuIdleChanged, &MonitorModel::downloadRateChanged, &MonitorModel::uploadRateChanged,
          &MonitorModel::memoryChanged, &MonitorModel::storageChanged, &MonitorModel::powerDrawChanged,
          &MonitorModel::vpnChanged, &MonitorModel::isDiskLowChanged})
        connect(monitor, signal, this, &TrayItem::refreshLabel);
    connect(shell->settings(), &AppSettings::menuBarMetricChanged, this, &TrayItem::refreshLabel);
    connect(Appearance::instance(), &Appearance::systemDarkChanged, this, [this] {
        // The signature does not include the colour, so without clearing it a switch between light
        // and dark would be taken for no change.
        m_signature.clear();
        refreshLabel();
    });
    // Drawn before show(), so the icon already has a picture when it appears.
    refreshLabel();
    m_icon->show();
}

TrayItem::~TrayItem()
{
    // The icon uses the menu without owning it. Members are destroyed before QObject deletes its
    // children, so without this line the menu would go first and leave the icon with a dangling
    // pointer.
    delete m_icon;
}

bool TrayItem::canShow()
{
    // A plain QCoreApplication or QGuiApplication, or no application at all, gives null and so
    // false.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

QRect TrayItem::geometry() const
{
    return m_icon ? m_icon->geometry() : QRect();
}

void TrayItem::refreshLabel()
{
    const QList<MenuBarLabelItem> items =
        MenuBarLabel::items(MenuBarLabelInputs::from(*m_shell->monitor(), *m_shell->settings()));
    // A square slot would squeeze the row into a smear: it gets the lead reading in large type
    // and the whole row as the tooltip; a wide slot shows the row itself.
    const QRect slot = geometry();
    const bool row = MenuBarLabel::slotFitsRow(slot.width(), slot.height());
    // The slot's shape is part of the signature: when the tray resizes the icon, the same items
    // are drawn again in the other form at the next refresh.
    const QString signature = MenuBarLabel::signature(items) + (row ? QStringLiteral("row") : QStringLiteral("square"));
    if (signature == m_signature)
        return;
    m_signature = signature;
    m_dark = Appearance::instance()->systemDark();
    const QColor color = MenuBarLabelImage::trayColor(m_dark);
    m_labelImage =
        row ? MenuBarLabelImage::render(items, color)
            : MenuBarLabelImage::renderCompact(MenuBarLabel::leadText(items), MenuBarLabel::warns(items), color);
    ++m_renders;
    m_icon->setIcon(labelIcon(m_labelImage));
    const QString reading = MenuBarLabel::toolTipText(items);
    // With no reading the tooltip falls back to the bare name, without the separator.
    m_icon->setToolTip(reading.isEmpty() ? QStringLiteral("Corvane") : QStringLiteral("Corvane · ") + reading);
}
