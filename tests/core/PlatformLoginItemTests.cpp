/*
 * Checks how the program is started at login through an XDG autostart entry. XdgAutostartLoginItem
 * derives the entry's path from a folder; registering writes the desktop file, status reads it
 * back, and unregistering removes it. Both changing calls return an optional text, where nullopt
 * means success. SystemAdapters hands out the login item in use and lets a test put a fake in its
 * place, which has to be taken out again afterwards.
 */
#include "Platform/LoginItem.h"
#include "Platform/SystemAdapters.h"
#include "support/PlatformFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PlatformLoginItem, RegisterWritesAndUnregisterRemovesTheEntry)
{
    QTemporaryDir dir;
    // The folder "config/autostart" does not exist yet, so registering has to create it with its
    // parent.
    XdgAutostartLoginItem item(dir.filePath("config/autostart"), QStringLiteral("/opt/Corvane/bin/Corvane"));
    EXPECT_EQ(item.entryPath(), dir.filePath("config/autostart/com.quellmarch.corva.desktop"));
    EXPECT_EQ(item.status(), LoginItemService::Status::notRegistered);

    EXPECT_EQ(item.registerItem(), std::nullopt);
    // The whole file is compared, so the order of the keys and the final newline are part of what
    // must stay stable.
    EXPECT_EQ(platformReadFile(item.entryPath()), QByteArray("[Desktop Entry]\n"
                                                             "Type=Application\n"
                                                             "Name=Corvane\n"
                                                             "Icon=com.quellmarch.corva\n"
                                                             "Exec=\"/opt/Corvane/bin/Corvane\"\n"
                                                             "X-GNOME-Autostart-enabled=true\n"));
    EXPECT_EQ(item.status(), LoginItemService::Status::enabled);
    // Registering again rewrites the same entry.
    EXPECT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItemService::Status::enabled);

    EXPECT_EQ(item.unregisterItem(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(item.entryPath()));
    EXPECT_EQ(item.status(), LoginItemService::Status::notRegistered);
    EXPECT_EQ(item.unregisterItem(), std::nullopt); // nothing left to remove
}

TEST(PlatformLoginItem, ExecLineQuoting)
{
    // Two stages build the Exec value. Quoting turns a quote, dollar, backtick or backslash into a
    // backslash pair, then string escaping doubles each backslash: one backslash in the path
    // becomes two, then four. A percent sign is doubled because it would otherwise start a field
    // code.
    const struct
    {
        const char *path;
        const char *exec;
    } cases[] = {
        {"/usr/bin/corvane", R"("/usr/bin/corvane")"},
        {"/home/a b/Corvane", R"("/home/a b/Corvane")"},
        // String escapes apply on top of the quoting: "\$" in the file is a literal "$".
        {"/x/\"q\"/$HOME/`id`", R"("/x/\\"q\\"/\\$HOME/\\`id\\`")"},
        {"/x/100%/%f", R"("/x/100%%/%%f")"},
        // The quoting backslash is itself escaped once more as a string value.
        {"/x/back\\slash", R"("/x/back\\\\slash")"},
    };
    for (const auto &c : cases) {
        const QByteArray entry = XdgAutostartLoginItem::desktopEntry(QString::fromUtf8(c.path));
        // The newlines on both sides pin the complete line, so extra arguments after the path
        // would fail the check.
        EXPECT_TRUE(entry.contains("\nExec=" + QByteArray(c.exec) + "\n")) << c.path << "\n" << entry.constData();
    }
    // execArgument does the quoting stage only: one backslash gives two here, and desktopEntry
    // makes them four.
    EXPECT_EQ(XdgAutostartLoginItem::execArgument(QStringLiteral("/a\\b")), QStringLiteral("\"/a\\\\b\""));
}

TEST(PlatformLoginItem, StatusOfExistingEntries)
{
    QTemporaryDir dir;
    XdgAutostartLoginItem item(dir.path(), QStringLiteral("/bin/true"));
    // An entry counts as enabled unless its [Desktop Entry] group holds Hidden=true or
    // X-GNOME-Autostart-enabled=false. The last row shows that Hidden in another group has no
    // effect.
    const struct
    {
        const char *content;
        LoginItemService::Status status;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=x\n", LoginItemService::Status::enabled},
        {"[Desktop Entry]\nHidden=true\n", LoginItemService::Status::notRegistered},
        {"[Desktop Entry]\nHidden=false\n", LoginItemService::Status::enabled},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", LoginItemService::Status::notRegistered},
        {"[Desktop Action x]\nHidden=true\n", LoginItemService::Status::enabled},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(platformWriteFile(item.entryPath(), c.content));
        EXPECT_EQ(item.status(), c.status) << c.content;
    }
}

TEST(PlatformLoginItem, FailuresGiveTheReason)
{
    QTemporaryDir dir;
    // "blocked" is a regular file, so the autostart folder below it cannot be created.
    ASSERT_TRUE(platformWriteFile(dir.filePath("blocked")));
    XdgAutostartLoginItem item(dir.filePath("blocked/autostart"), QStringLiteral("/bin/true"));
    const auto error = item.registerItem();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->startsWith(QStringLiteral("无法添加登录项："))) << error->toStdString();
    // A text longer than the prefix shows that a reason follows it.
    EXPECT_GT(error->size(), QStringLiteral("无法添加登录项：").size());
    EXPECT_EQ(item.status(), LoginItemService::Status::notRegistered);
}

// An older version's "corvane.desktop" takes the application id's name once; when both
// exist the old one goes, so the program never starts twice; a link under the old name stays.
TEST(PlatformLoginItem, TheOlderEntryMovesToTheApplicationIdOnce)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("autostart");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray old = "[Desktop Entry]\nType=Application\nName=Corvane\nExec=\"/usr/bin/Corvane\"\n";
    ASSERT_TRUE(platformWriteFile(folder + "/corvane.desktop", old));
    {
        // Constructing the item is enough to move the old entry; nothing is registered here. The
        // content is carried over byte for byte.
        XdgAutostartLoginItem item(folder, QStringLiteral("/usr/bin/Corvane"));
        EXPECT_FALSE(QFileInfo::exists(item.legacyEntryPath()));
        EXPECT_EQ(platformReadFile(item.entryPath()), old);
        EXPECT_EQ(item.status(), LoginItemService::Status::enabled);
    }
    // The new entry is still there from the block above, so this time both names exist.
    ASSERT_TRUE(platformWriteFile(folder + "/corvane.desktop", old));
    {
        XdgAutostartLoginItem item(folder, QStringLiteral("/usr/bin/Corvane"));
        EXPECT_FALSE(QFileInfo::exists(item.legacyEntryPath()));
        EXPECT_TRUE(QFileInfo::exists(item.entryPath()));
    }
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere.desktop"), folder + "/corvane.desktop"));
    XdgAutostartLoginItem item(folder, QStringLiteral("/usr/bin/Corvane"));
    // The link has no target, so QFileInfo::exists would report false even if the link had stayed;
    // the test asks about the link itself.
    EXPECT_TRUE(QFileInfo(item.legacyEntryPath()).isSymLink());
}

TEST(PlatformLoginItem, DefaultsFollowTheEnvironment)
{
    QTemporaryDir dir;
    // The variable must be set before the item is built with its default arguments.
    PlatformScopedEnvironment config("XDG_CONFIG_HOME", dir.path());
    XdgAutostartLoginItem item;
    EXPECT_EQ(item.entryPath(), dir.filePath("autostart/com.quellmarch.corva.desktop"));
    EXPECT_EQ(item.registerItem(), std::nullopt);
    const QByteArray entry = platformReadFile(item.entryPath());
    const QString running = XdgAutostartLoginItem::runningExecutablePath();
    ASSERT_FALSE(running.isEmpty());
    EXPECT_TRUE(entry.contains("Exec=\"" + running.toUtf8() + "\"\n")) << entry.constData();
}

namespace {
// Counts registrations and gives fixed answers otherwise. Its unregisterItem reports a failure
// text and its status is requiresApproval.
struct RecordingLoginItem : LoginItemService
{
    int registrations = 0;
    std::optional<QString> registerItem() override
    {
        ++registrations;
        return std::nullopt;
    }
    std::optional<QString> unregisterItem() override { return QStringLiteral("no"); }
    Status status() const override { return Status::requiresApproval; }
};
} // namespace

TEST(PlatformSystemAdapters, RegistryFallsBackToTheAutostartEntry)
{
    // A dynamic_cast on a pointer gives null for another type, so this checks which implementation
    // is in use without throwing.
    EXPECT_NE(dynamic_cast<XdgAutostartLoginItem *>(&SystemAdapters::loginItem()), nullptr);

    RecordingLoginItem fake;
    SystemAdapters::setLoginItem(&fake);
    EXPECT_EQ(&SystemAdapters::loginItem(), &fake);
    EXPECT_EQ(SystemAdapters::loginItem().registerItem(), std::nullopt);
    EXPECT_EQ(fake.registrations, 1);
    // The registry refers to the local fake by address, so it must be reset before the fake goes
    // out of scope. The checks above use EXPECT, which carries on after a failure, so a failed
    // check does not skip this line.
    SystemAdapters::setLoginItem(nullptr);
    EXPECT_NE(dynamic_cast<XdgAutostartLoginItem *>(&SystemAdapters::loginItem()), nullptr);
}
