// A stand-in for flatpak-system-helper (flatpak 1.16.6) on a test's own system bus: it owns
// org.freedesktop.Flatpak.SystemHelper, notes each call (its method, first argument and whether
// the message allows interactive authorization) in a log, and decides an Uninstall as the real
// helper does for a user outside sudo whose agent answers polkit's question: it lets polkit ask
// unless the call's flags hold NO_INTERACTION (libflatpak 1.16.6 sends the message itself
// without the D-Bus flag either way), so allowed only then, and done on the installation's folder; otherwise refused
// with the real helper's words. With "refuse" it refuses every Uninstall so, as the real helper
// does once the question was dismissed or the password wrong; with "hold" it answers no
// Uninstall, as the real helper while polkit's question waits for the user. Every other call
// succeeds with nothing to say.
//
//   flatpak-system-helper-stand-in BUS_ADDRESS LOG INSTALLATION_FOLDER FLATPAK [refuse|hold]
//
// It writes "ready" to the log once it owns the name.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

constexpr quint32 uninstallNoInteraction = 1u << 2; // FLATPAK_HELPER_UNINSTALL_FLAGS_NO_INTERACTION

enum class Deciding { asked, refusing, holding };

class StandIn : public QDBusVirtualObject
{
public:
    StandIn(QString log, QString installation, QString flatpak, Deciding deciding)
        : m_log(std::move(log)),
          m_installation(std::move(installation)),
          m_flatpak(std::move(flatpak)),
          m_deciding(deciding)
    { }

    void note(const QString &line) const
    {
        QFile file(m_log);
        if (file.open(QIODevice::Append))
            file.write(line.toUtf8() + '\n');
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QList<QVariant> arguments = message.arguments();
        const quint32 flags = arguments.isEmpty() ? 0 : arguments.first().toUInt();
        note(QStringLiteral("%1 flags=%2 interactive=%3")
                 .arg(message.member())
                 .arg(flags)
                 .arg(message.isInteractiveAuthorizationAllowed() ? 1 : 0));
        if (message.member() == QLatin1String("Uninstall")) {
            const bool mayAsk = !(flags & uninstallNoInteraction);
            if (mayAsk && m_deciding == Deciding::holding)
                return true; // the question stays open: no reply
            if (!mayAsk || m_deciding == Deciding::refusing) {
                connection.send(
                    message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                             QStringLiteral(
                                                 "Flatpak system operation Uninstall not allowed for user")));
                return true;
            }
            // The agent's answer was yes: the removal itself, on the installation's folder.
            QProcess remove;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("FLATPAK_USER_DIR"), m_installation);
            remove.setProcessEnvironment(environment);
            remove.start(m_flatpak,
                         {QStringLiteral("--user"), QStringLiteral("uninstall"), QStringLiteral("--noninteractive"),
                          QStringLiteral("-y"), arguments.value(1).toString()});
            if (!remove.waitForFinished(60000) || remove.exitCode() != 0) {
                connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                                         QString::fromUtf8(remove.readAllStandardError())));
                return true;
            }
        }
        connection.send(message.createReply());
        return true;
    }

private:
    QString m_log;
    QString m_installation;
    QString m_flatpak;
    Deciding m_deciding = Deciding::asked;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 5 && !(argc == 6 && (qstrcmp(argv[5], "refuse") == 0 || qstrcmp(argv[5], "hold") == 0)))
        return 2;
    const Deciding deciding = argc == 5                         ? Deciding::asked
                              : qstrcmp(argv[5], "refuse") == 0 ? Deciding::refusing
                                                                : Deciding::holding;
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), QStringLiteral("system"));
    StandIn standIn(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                    deciding);
    if (!bus.isConnected()
        || !bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Flatpak/SystemHelper"), &standIn)
        || !bus.registerService(QStringLiteral("org.freedesktop.Flatpak.SystemHelper")))
        return 1;
    standIn.note(QStringLiteral("ready"));
    return application.exec();
}
