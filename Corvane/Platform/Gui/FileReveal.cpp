/*
 * Shows a file in the desktop's file manager, or opens its parent folder when that is not
 * possible. reveal tries an installed handler, then the file manager's D-Bus service, then the
 * folder. Each path ends in one call of finish, before reveal returns or, for the D-Bus call,
 * later.
 */
#include "Platform/Gui/FileReveal.h"

#include "Platform/NativePath.h"
#include "Platform/Paths.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDesktopServices>
#include <QUrl>

namespace {

const QString service = QStringLiteral("org.freedesktop.FileManager1");

FileReveal::Handler &handlerSlot()
{
    static FileReveal::Handler handler;
    return handler;
}

bool openParentFolder(const QString &path)
{
    return QDesktopServices::openUrl(NativePath::fileUrl(Paths::parent(path)));
}

bool fileManagerAvailable(const QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(service))
        return true;
    // A file manager that is not running still counts if the bus can start it on demand.
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(service);
}

} // namespace

namespace FileReveal {

void setHandler(Handler handler)
{
    handlerSlot() = std::move(handler);
}

void reveal(const QString &path, Done done)
{
    const auto finish = [done = std::move(done)](bool shown) {
        if (done)
            done(shown);
    };
    // Nothing to show counts as success, and neither the handler nor the bus is used.
    if (path.isEmpty()) {
        finish(true);
        return;
    }
    if (const Handler &handler = handlerSlot()) {
        finish(handler(path));
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!fileManagerAvailable(bus)) {
        finish(openParentFolder(path));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       service, QStringLiteral("ShowItems"));
    call << QStringList{NativePath::fileUrl(path).toString(QUrl::FullyEncoded)} << QString();
    // The watcher has no parent, so its own handler has to delete it.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path, finish](QDBusPendingCallWatcher *finished) {
        // The folder is opened only if the call failed; its result then becomes the answer.
        finish(!finished->isError() || openParentFolder(path));
        finished->deleteLater();
    });
}

} // namespace FileReveal
