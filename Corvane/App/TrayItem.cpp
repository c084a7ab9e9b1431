#include "App/TrayItem.h"

#include "App/AppShell.h"
#include "Foundation/Localization.h"
#include "Skin/SkinSymbol.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QSystemTrayIcon>

namespace {

QIcon trayIcon()
{
    QIcon icon;
    const QByteArray svg = SkinSymbol::tintedSvg(QStringLiteral("sparkles"), QColor(236, 236, 236));
    QSvgRenderer renderer(svg);
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

TrayItem::TrayItem(AppShell *shell) : QObject(shell), m_menu(std::make_unique<QMenu>())
{
    const auto add = [this](const char *key, auto slot) {
        QAction *action = m_menu->addAction(localizedText(QString::fromUtf8(key)));
        connect(action, &QAction::triggered, this, slot);
    };
    add("打开主窗口", [shell] { shell->showMainWindow(); });
    add("设置", [shell] { shell->showSettings(); });
    add("关于 Corvane", [shell] { shell->showAbout(); });
    m_menu->addSeparator();
    add("退出 Corvane", [shell] { shell->quit(); });

    m_icon = new QSystemTrayIcon(trayIcon(), this);
    m_icon->setToolTip(QStringLiteral("Corvane"));
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, [shell](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            shell->showMainWindow();
    });
    m_icon->show();
}

TrayItem::~TrayItem()
{
    delete m_icon;
}

bool TrayItem::isAvailable()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr
        && QSystemTrayIcon::isSystemTrayAvailable();
}
