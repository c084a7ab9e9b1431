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
#include <QFileInfo>
#include <QUrl>

namespace {

const QString service = QStringLiteral("org.freedesktop.FileManager1");

FileReveal::Handler &handlerSlot()
{
    static FileReveal::Handler handler;
    return handler;
}

// A file URL of the path's bytes: a name that is not UTF-8 is percent-encoded byte by byte,
// where Qt's own conversion would name U+FFFD instead.
QUrl fileUrl(const QString &path)
{
    if (!NativePath::hasEscapes(path))
        return QUrl::fromLocalFile(path);
    return QUrl::fromEncoded("file://" + NativePath::encode(path).toPercentEncoding("/"));
}

bool openParentFolder(const QString &path)
{
    return QDesktopServices::openUrl(fileUrl(Paths::parent(QFileInfo(path).absoluteFilePath())));
}

bool fileManagerAvailable(const QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(service))
        return true;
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
    call << QStringList{fileUrl(path).toString()} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path, finish](QDBusPendingCallWatcher *finished) {
        finish(!finished->isError() || openParentFolder(path));
        finished->deleteLater();
    });
}

} // namespace FileReveal
