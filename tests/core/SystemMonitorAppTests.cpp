/*
 * Checks how the desktop's system monitor is found and opened. Desktop entries are written into
 * temporary folders laid out like the user's and the system's application folders; find then picks
 * one by its categories, its visibility keys and the running desktop. Folder order matters,
 * because an earlier folder decides for the ids it contains. Opening is tested with a launcher
 * that records the command, so no program starts.
 */
#include "Services/SystemMonitorApp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Ends inside the [Desktop Entry] group with a newline, so tests can append further keys such as
// "Hidden=true" directly.
const char *const monitorEntry = "[Desktop Entry]\nType=Application\nName=Monitor\nExec=monitor\n"
                                 "Categories=GTK;System;Monitor;\n";

class SystemMonitorAppTest : public ::testing::Test
{
protected:
    // Must stay declared before the two paths, whose initialisers use it. The folder is removed
    // together with the fixture.
    QTemporaryDir dir;
    QString user = dir.filePath(QStringLiteral("home/.local/share/applications"));
    QString system = dir.filePath(QStringLiteral("usr/share/applications"));

    QString write(const QString &folder, const QString &name, const QByteArray &text)
    {
        const QString path = folder + QLatin1Char('/') + name;
        // Drops the last path part and creates the rest, so a name with a sub-folder works:
        // "tools/mymon.desktop" first creates "tools".
        QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
        QFile file(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns a
        // path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
};

} // namespace

TEST(SystemMonitorAppKeys, ReadsOnlyTheDesktopEntryGroup)
{
    // Covers three rules at once: spaces around "=" are trimmed, a localized key is left out, and
    // the Categories of the later action group do not replace those of the entry.
    const auto keys = SystemMonitorApp::desktopEntryKeys("# comment\n[Desktop Entry]\nType = Application\n"
                                                         "Name[de]=Systemmonitor\nCategories=System;Monitor;\n"
                                                         "[Desktop Action New]\nCategories=Other;\n");
    EXPECT_EQ(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(keys.value(QStringLiteral("Categories")), QStringLiteral("System;Monitor;"));
    EXPECT_FALSE(keys.contains(QStringLiteral("Name[de]")));
}

// Which installed entry is the system monitor, on fixture XDG folders.
TEST_F(SystemMonitorAppTest, ChoosesTheRunningDesktopsOwnMonitor)
{
    write(system, QStringLiteral("org.gnome.SystemMonitor.desktop"),
          "[Desktop Entry]\nType=Application\nCategories=GNOME;GTK;System;Monitor;\n");
    write(system, QStringLiteral("org.kde.plasma-systemmonitor.desktop"),
          "[Desktop Entry]\nType=Application\nCategories=Qt;KDE;System;Monitor;\n");
    // Its categories name no desktop; OnlyShowIn is what makes it Xfce's own and keeps it from the
    // others.
    write(system, QStringLiteral("xfce4-taskmanager.desktop"),
          "[Desktop Entry]\nType=Application\nCategories=System;Monitor;\nOnlyShowIn=XFCE;\n");
    write(system, QStringLiteral("htop.desktop"),
          "[Desktop Entry]\nType=Application\nCategories=ConsoleOnly;System;Monitor;\n");
    write(system, QStringLiteral("editor.desktop"), "[Desktop Entry]\nType=Application\nCategories=Utility;\n");
    // The content is a valid monitor entry, so only the file's suffix rules it out.
    write(system, QStringLiteral("notes.txt"), monitorEntry);

    const QStringList folders{user, system};
    const struct
    {
        const char *name;
        // Several names may be given: "ubuntu" matches no entry here, and "GNOME" then decides.
        QStringList desktops;
        const char *id;
    } cases[] = {
        {"GNOME", {QStringLiteral("ubuntu"), QStringLiteral("GNOME")}, "org.gnome.SystemMonitor"},
        {"KDE", {QStringLiteral("KDE")}, "org.kde.plasma-systemmonitor"},
        {"Xfce: its own, made only for it", {QStringLiteral("XFCE")}, "xfce4-taskmanager"},
        // No desktop's own: the first in id order that may show anywhere.
        {"unknown desktop", {QStringLiteral("sway")}, "htop"},
        {"no desktop", {}, "htop"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = SystemMonitorApp::find(folders, c.desktops);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->id, QString::fromUtf8(c.id));
        EXPECT_EQ(found->path, system + QLatin1Char('/') + QString::fromUtf8(c.id) + QStringLiteral(".desktop"));
    }
}

TEST_F(SystemMonitorAppTest, HiddenWrongTypeAndMissingCategoriesDoNotCount)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        bool found;
    };
    // Both System and Monitor are required, in the entry's own group. The search runs as GNOME, so
    // OnlyShowIn=KDE and NotShowIn=GNOME each exclude the entry.
    const Case cases[] = {
        {"a monitor", monitorEntry, true},
        {"system only", "[Desktop Entry]\nType=Application\nCategories=System;\n", false},
        {"monitor only", "[Desktop Entry]\nType=Application\nCategories=Monitor;\n", false},
        {"a link", "[Desktop Entry]\nType=Link\nCategories=System;Monitor;\n", false},
        {"no display", QByteArray(monitorEntry) + "NoDisplay=true\n", false},
        {"hidden", QByteArray(monitorEntry) + "Hidden=true\n", false},
        {"another desktop's", QByteArray(monitorEntry) + "OnlyShowIn=KDE;\n", false},
        {"not on this desktop", QByteArray(monitorEntry) + "NotShowIn=GNOME;\n", false},
        {"categories in an action",
         "[Desktop Entry]\nType=Application\n[Desktop Action x]\nCategories=System;Monitor;\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that an entry written earlier cannot be found by a later
        // one.
        QTemporaryDir scratch;
        write(scratch.path(), QStringLiteral("tool.desktop"), c.text);
        EXPECT_EQ(SystemMonitorApp::find({scratch.path()}, {QStringLiteral("GNOME")}).has_value(), c.found);
    }
    // A folder that does not exist gives no result and no failure.
    EXPECT_FALSE(SystemMonitorApp::find({dir.filePath(QStringLiteral("missing"))}, {}));
}

// The user's folder comes first and decides for its ids, also when it hides one; sub-folders
// form ids with "-".
TEST_F(SystemMonitorAppTest, TheUsersEntriesOverrideTheSystems)
{
    write(system, QStringLiteral("htop.desktop"), monitorEntry);
    // The hidden entry still claims the id "htop", so the search does not fall back to the visible
    // one in the system folder.
    write(user, QStringLiteral("htop.desktop"), QByteArray(monitorEntry) + "Hidden=true\n");
    EXPECT_FALSE(SystemMonitorApp::find({user, system}, {}));
    const QString mine = write(user, QStringLiteral("tools/mymon.desktop"), monitorEntry);
    // The hidden id does not end the search: another entry in the same folder is still found.
    const auto found = SystemMonitorApp::find({user, system}, {});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, QStringLiteral("tools-mymon"));
    EXPECT_EQ(found->path, mine);
}

// The entry opens through `gio launch`, argv only; nothing starts without a launcher.
TEST(SystemMonitorAppOpen, LaunchesThroughGio)
{
    QString executable;
    QStringList arguments;
    // Stores the command and reports success, so the result of open can be checked without running
    // anything.
    const SystemMonitorApp::Launcher record = [&](const QString &program, const QStringList &argv) {
        executable = program;
        arguments = argv;
        return true;
    };
    const SystemMonitorApp::Entry entry{QStringLiteral("htop"), QStringLiteral("/usr/share/applications/htop.desktop")};
    EXPECT_TRUE(SystemMonitorApp::open(entry, record));
    EXPECT_EQ(executable, QStringLiteral("/usr/bin/gio"));
    // The entry's path is passed as one argument of its own, so no shell quoting is involved.
    EXPECT_EQ(arguments, (QStringList{QStringLiteral("launch"), entry.path}));
    EXPECT_FALSE(SystemMonitorApp::open(entry, {}));
    // An entry without id and path is refused even though a launcher is present.
    EXPECT_FALSE(SystemMonitorApp::open(SystemMonitorApp::Entry{}, record));
}
