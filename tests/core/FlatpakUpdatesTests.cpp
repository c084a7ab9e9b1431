#include "Platform/Flatpak.h"
#include "Platform/FlatpakUpdates.h"
#include "Services/SoftwareCentreApp.h"
#include "Services/UpdateCheck.h"

#include "support/ProcessFixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

TEST(FlatpakUpdates, AppIdsThatMayReachACommand)
{
    const std::pair<const char *, bool> cases[] = {
        {"org.gnome.Builder", true},
        {"com.visualstudio.code-oss", true},
        {"io.github.some_one.App2", true},
        {"", false},
        {"single", false},
        {"-org.x.Y", false},
        {"--user", false},
        {"org..x", false},
        {".org.x", false},
        {"org.x.", false},
        {"../../etc", false},
        {"org/x.y", false},
        {"org.x y", false},
        {"org.x\ny", false},
        {"org.x;rm", false},
        {"Application ID", false},
        // flatpak's own rule, also for updates: three elements, "-" only in the last, no digit first.
        {"org.example", false},
        {"org.my-co.App", false},
        {"org.example.2App", false},
    };
    for (const auto &[id, valid] : cases)
        EXPECT_EQ(Flatpak::isValidAppID(QString::fromUtf8(id)), valid) << id;
    EXPECT_FALSE(Flatpak::isValidAppID(QStringLiteral("a.") + QString(254, u'b')));
}

TEST(FlatpakUpdates, ListingsAreParsedAndJoined)
{
    const QString installed = QStringLiteral("Application ID\tName\tVersion\n"
                                             "org.example.Writer\tWriter\t1.2\n"
                                             "org.example.Paint\tPaint \u0007Pro\t\n"
                                             "org.example.Bare\n"
                                             "--evil\tEvil\t1\n"
                                             "../x.y\tUp\t1\n"
                                             "\n");
    const QList<FlatpakUpdates::App> apps = FlatpakUpdates::parseApps(installed, true);
    ASSERT_EQ(apps.size(), 3);
    EXPECT_EQ(apps[0], (FlatpakUpdates::App{QStringLiteral("org.example.Writer"), QStringLiteral("Writer"),
                                            QStringLiteral("1.2"), true}));
    EXPECT_EQ(apps[1].name, QStringLiteral("Paint  Pro"));
    EXPECT_TRUE(apps[1].version.isEmpty());
    EXPECT_EQ(apps[2].name, QStringLiteral("org.example.Bare"));

    const QList<FlatpakUpdates::App> waiting =
        FlatpakUpdates::parseApps(QStringLiteral("org.example.Paint\t\norg.example.Writer\t1.3\norg.other.App\t2\n"),
                                  true);
    const QList<FlatpakUpdates::Update> updates = FlatpakUpdates::join(apps, waiting);
    ASSERT_EQ(updates.size(), 3);
    EXPECT_EQ(updates[0], (FlatpakUpdates::Update{QStringLiteral("org.example.Paint"), QStringLiteral("Paint  Pro"),
                                                  QString(), QString(), true}));
    EXPECT_EQ(updates[1].installedVersion, QStringLiteral("1.2"));
    EXPECT_EQ(updates[1].newVersion, QStringLiteral("1.3"));
    EXPECT_EQ(updates[2].name, QStringLiteral("org.other.App"));

    // The user's app of the same id is another app.
    EXPECT_EQ(FlatpakUpdates::join(apps, FlatpakUpdates::parseApps(QStringLiteral("org.example.Writer\t1.3"), false))
                  .first()
                  .installedVersion,
              QString());

    const AppUpdate row = UpdateCheck::flatpakUpdate(updates[0]);
    EXPECT_EQ(row.id, QStringLiteral("flatpak:system:org.example.Paint"));
    EXPECT_EQ(row.currentVersion, QStringLiteral("—"));
    EXPECT_EQ(row.latestVersion, QStringLiteral("—"));
    EXPECT_FALSE(row.downloadURL);
    EXPECT_EQ(UpdateCheck::flatpakCommand(row), QStringLiteral("flatpak update --system org.example.Paint"));
    EXPECT_TRUE(UpdateCheck::flatpakCommand(AppUpdate{}).isEmpty());
}

TEST(FlatpakUpdates, BothInstallationsAreAskedThroughTheTool)
{
    ScratchFolder scratch;
    const std::string calls = scratch.file("calls");
    FlatpakUpdates::Environment environment;
    environment.timeoutSeconds = 10;
    environment.flatpakPath = qs(scratch.script("flatpak", "printf '%s|' \"$@\" >> '" + calls + "'\necho >> '" + calls
                                                               + "'\n"
                                                                 "case \"$1 $2\" in\n"
                                                                 "'list --user') printf 'org.a.One\\tOne\\t1\\n' ;;\n"
                                                                 "'remote-ls --user') printf 'org.a.One\\t2\\n' ;;\n"
                                                                 "'list --system') printf 'org.b.Two\\tTwo\\t5\\n' ;;\n"
                                                                 "'remote-ls --system') exit 1 ;;\n"
                                                                 "esac\n"));
    const FlatpakUpdates::Result result = FlatpakUpdates::check(environment);
    EXPECT_FALSE(result.flatpakMissing);
    EXPECT_EQ(result.installedApps, 2);
    ASSERT_EQ(result.updates.size(), 1);
    EXPECT_EQ(result.updates[0], (FlatpakUpdates::Update{QStringLiteral("org.a.One"), QStringLiteral("One"),
                                                         QStringLiteral("1"), QStringLiteral("2"), false}));
    EXPECT_EQ(result.unreadable, QStringList{QStringLiteral("--system")});
    EXPECT_EQ(qs(readWholeFile(calls).value_or("")),
              QStringLiteral("list|--user|--app|--columns=application,name,version|\n"
                             "remote-ls|--user|--updates|--app|--columns=application,version|\n"
                             "list|--system|--app|--columns=application,name,version|\n"
                             "remote-ls|--system|--updates|--app|--columns=application,version|\n"));

    // Invalid UTF-8 or a hanging remote count as unreadable; a missing tool asks nothing.
    environment.flatpakPath = qs(scratch.script("flatpak2", "case \"$1\" in\n"
                                                            "list) printf 'org.a.One\\tOn\\377e\\t1\\n' ;;\n"
                                                            "esac\n"));
    EXPECT_EQ(FlatpakUpdates::check(environment).unreadable,
              (QStringList{QStringLiteral("--user"), QStringLiteral("--system")}));
    environment.flatpakPath = qs(scratch.script("flatpak3", "case \"$1\" in\n"
                                                            "list) printf 'org.a.One\\tOne\\t1\\n' ;;\n"
                                                            "remote-ls) exec sleep 30 ;;\n"
                                                            "esac\n"));
    environment.timeoutSeconds = 0.5;
    const FlatpakUpdates::Result hung = FlatpakUpdates::check(environment);
    EXPECT_TRUE(hung.updates.isEmpty());
    EXPECT_EQ(hung.installedApps, 2);
    EXPECT_EQ(hung.unreadable, (QStringList{QStringLiteral("--user"), QStringLiteral("--system")}));

    environment.flatpakPath.clear();
    const FlatpakUpdates::Result missing = FlatpakUpdates::check(environment);
    EXPECT_TRUE(missing.flatpakMissing);
    EXPECT_TRUE(missing.unreadable.isEmpty());
}

TEST(SoftwareCentreApp, FoundByItsDesktopEntry)
{
    ScratchFolder scratch;
    const QString program = qs(scratch.script("gnome-software", "exit 0\n"));
    const QString user = qs(scratch.folder("user"));
    const QString system = qs(scratch.folder("system"));
    const auto write = [](const QString &folder, const QByteArray &text) {
        QFile file(folder + QStringLiteral("/org.gnome.Software.desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    const auto onPath = [&program](const QString &name) {
        return name == QLatin1String("gnome-software") ? program : QString();
    };

    EXPECT_FALSE(SoftwareCentreApp::find({user, system}, onPath));
    write(system, "[Desktop Entry]\nType=Application\nExec=gnome-software %U\n");
    EXPECT_EQ(SoftwareCentreApp::find({user, system}, onPath), program);
    write(system, "[Desktop Entry]\nType=Application\nTryExec=" + program.toUtf8() + "\nExec=whatever\n");
    EXPECT_EQ(SoftwareCentreApp::find({user, system}, {}), program);
    // Another program under the name, a hidden entry, a missing program.
    write(system, "[Desktop Entry]\nType=Application\nExec=sh -c evil\n");
    EXPECT_FALSE(SoftwareCentreApp::find({user, system}, onPath));
    write(system, "[Desktop Entry]\nType=Application\nExec=gnome-software\n");
    write(user, "[Desktop Entry]\nType=Application\nHidden=true\nExec=gnome-software\n");
    EXPECT_FALSE(SoftwareCentreApp::find({user, system}, onPath));
    EXPECT_FALSE(SoftwareCentreApp::find({system}, [](const QString &) { return QString(); }));

    QStringList launched;
    const auto launcher = [&launched](const QString &executable, const QStringList &arguments) {
        launched << executable + u' ' + arguments.join(u' ');
        return true;
    };
    EXPECT_TRUE(SoftwareCentreApp::openDetails(program, QStringLiteral("org.example.Writer"), launcher));
    EXPECT_FALSE(SoftwareCentreApp::openDetails(program, QStringLiteral("--help.x"), launcher));
    EXPECT_FALSE(SoftwareCentreApp::openDetails(QString(), QStringLiteral("org.example.Writer"), launcher));
    EXPECT_EQ(launched, QStringList{program + QStringLiteral(" --details=org.example.Writer")});
}
