#include "Platform/Gui/DesktopActions.h"

#include "Platform/Paths.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QGuiApplication>

namespace DesktopActions {

void revealItems(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    if (FileViewerAdapter *adapter = SystemAdapters::fileViewer()) {
        adapter->revealItems(paths);
        return;
    }
    static DesktopFileViewer viewer;
    viewer.revealItems(paths);
}

void copyText(const QString &text)
{
    if (ClipboardAdapter *adapter = SystemAdapters::clipboard()) {
        adapter->setText(text);
        return;
    }
    static DesktopClipboard clipboard;
    clipboard.setText(text);
}

QUrl fallbackFolder(const QStringList &paths)
{
    if (paths.isEmpty())
        return {};
    const QString standard = Paths::standardize(paths.first());
    const qsizetype slash = standard.lastIndexOf(QLatin1Char('/'));
    return QUrl::fromLocalFile(slash <= 0 ? QStringLiteral("/") : standard.left(slash));
}

} // namespace DesktopActions

void DesktopFileViewer::revealItems(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    QStringList uris;
    for (const QString &path : paths)
        uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);

    const QUrl folder = DesktopActions::fallbackFolder(paths);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // Asynchronous, so a slow or absent file manager never blocks the page.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher *finished) {
        if (finished->isError())
            QDesktopServices::openUrl(folder);
        finished->deleteLater();
    });
}

void DesktopClipboard::setText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear(QClipboard::Clipboard);
        clipboard->setText(text, QClipboard::Clipboard);
    }
}
