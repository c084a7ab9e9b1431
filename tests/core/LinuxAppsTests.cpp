#include "Foundation/Localization.h"
#include "Platform/AppImages.h"
#include "Platform/Flatpak.h"
#include "Services/AppInventory.h"
#include "Services/AppLeftovers.h"
#include "Services/AppUninstall.h"

#include "support/ProcessFixtures.h"
#include "support/StagesFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace {

const LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};

bool writeText(const QString &path, const QByteArray &text, QFile::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text);
    file.close();
    return permissions == QFile::Permissions() || file.setPermissions(permissions);
}

constexpr QFile::Permissions executable =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser;

// A fake flatpak in a scratch folder that notes its arguments and answers from a table.
struct FakeFlatpak
{
    ScratchFolder folder;
    Flatpak::Environment environment = Flatpak::Environment::installed();

    FakeFlatpak(const std::string &list, const std::string &ps = {}, const std::string &uninstall = "exit 0\n")
    {
        writeWholeFile(folder.file("list.out"), list);
        writeWholeFile(folder.file("ps.out"), ps);
        environment.flatpakPath =
            folder.script("flatpak", "printf '%s|' \"$@\" >> '" + folder.file("flatpak.log") + "'\necho >> '"
                                         + folder.file("flatpak.log") + "'\ncase \"$1\" in\n  list) cat '"
                                         + folder.file("list.out") + "' ;;\n  ps) cat '" + folder.file("ps.out")
                                         + "' ;;\n  uninstall) " + uninstall
                                         + " ;;\n  *) echo 'error: unknown command' >&2; exit 1 ;;\nesac\n");
        environment.listTimeoutSeconds = 20;
        environment.uninstallTimeoutSeconds = 20;
    }

    std::string log() const { return readWholeFile(folder.file("flatpak.log")).value_or(""); }
};

TEST(FlatpakAdapter, AppIDsFollowFlatpaksRule)
{
    for (const char *id : {"org.gnome.Maps", "com.github.tchx84.Flatseal", "org.example.App-Name", "io._private.tool",
                           "org.Example.App_2"})
        EXPECT_TRUE(Flatpak::isValidAppID(QString::fromUtf8(id))) << id;
    const QString tooLong = QStringLiteral("org.example.") + QString(250, QLatin1Char('a'));
    for (const QString &id :
         {QString(), QStringLiteral("org.gnome"), QStringLiteral("../../etc.passwd.x"), QStringLiteral(".."),
          QStringLiteral("org/gnome.Maps.x"), QStringLiteral("-org.gnome.Maps"), QStringLiteral("--user.a.b"),
          QStringLiteral("org.gnome.Maps\nevil"), QStringLiteral("org.a-b.c"), QStringLiteral("org.1a.b"),
          QStringLiteral("org..a.b"), QStringLiteral(".org.a.b"), QStringLiteral("org.a.b."),
          QStringLiteral("org.a.b c"), QStringLiteral("org.é.b"), tooLong})
        EXPECT_FALSE(Flatpak::isValidAppID(id)) << id.toStdString();
}

TEST(FlatpakAdapter, ListingsKeepOnlyUsableRows)
{
    const QByteArray output = "org.ok.App\tOk App\t1.0\tuser\t85.3 MB\n"
                              "../../etc.x.y\tEvil\t1\tuser\t1 MB\n"
                              "-rf.a.b\tDash\t1\tsystem\t1 kB\n"
                              "org.custom.App\tCustom\t1\tmyinstallation\t1 MB\n"
                              "org.sys.App\t\t\tsystem\t1,2 GB\n"
                              "org.ctl.App\tName\x1b[31m/../x\t2\tuser\t?\n"
                              "org.short.App\tShort\n"
                              "\n";
    const QList<Flatpak::App> apps = Flatpak::parseAppList(output);
    ASSERT_EQ(apps.size(), 3);
    EXPECT_EQ(apps[0], (Flatpak::App{"org.ok.App", "Ok App", "1.0", Flatpak::Installation::user, 85'300'000}));
    EXPECT_EQ(apps[1], (Flatpak::App{"org.sys.App", "org.sys.App", "", Flatpak::Installation::system, 1'200'000'000}));
    EXPECT_EQ(apps[2].name, "Name [31m/../x") << "outside text stays text, on one line";
    EXPECT_EQ(apps[2].bytes, 0);

    EXPECT_EQ(Flatpak::parseRunning("org.ok.App\n../x.y.z\norg.ok.App\n-a.b.c\nnot-an-id\n"),
              QSet<QString>{"org.ok.App"});

    struct Size
    {
        const char *text;
        std::optional<qint64> bytes;
    };
    for (const Size &c : {Size{"12 bytes", 12}, Size{"1.5 kB", 1500}, Size{"85.3 MB", 85'300'000},
                          Size{"2,0 GB", 2'000'000'000}, Size{"1 TB", 1'000'000'000'000}, Size{"", std::nullopt},
                          Size{"12", std::nullopt}, Size{"-1 MB", std::nullopt}, Size{"1 MiB", std::nullopt},
                          Size{"nan MB", std::nullopt}, Size{"1e30 PB", std::nullopt}})
        EXPECT_EQ(Flatpak::parseSize(QString::fromUtf8(c.text)), c.bytes) << c.text;

    EXPECT_EQ(Flatpak::deployFolder("/home/u", "org.ok.App", Flatpak::Installation::user),
              "/home/u/.local/share/flatpak/app/org.ok.App");
    EXPECT_EQ(Flatpak::deployFolder("/home/u", "org.ok.App", Flatpak::Installation::system),
              "/var/lib/flatpak/app/org.ok.App");
}

TEST(FlatpakAdapter, RunsTheToolWithArgumentListsAndReportsItsFailures)
{
    LocalizationBundle::ScopedMainOverride language{chinese};
    FakeFlatpak tool("org.ok.App\tOk\t1.0\tuser\t1 MB\n", "org.ok.App\n");
    const auto listed = Flatpak::listApps(tool.environment);
    ASSERT_TRUE(listed.hasValue());
    ASSERT_EQ(listed->size(), 1);
    EXPECT_EQ(Flatpak::runningApps(tool.environment).value(), QSet<QString>{"org.ok.App"});

    EXPECT_FALSE(Flatpak::uninstall(tool.environment, "org.ok.App", Flatpak::Installation::system));
    // An id that is no Flatpak id never reaches the tool.
    const auto refused = Flatpak::uninstall(tool.environment, "--system.a.b", Flatpak::Installation::user);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, EINVAL);
    EXPECT_EQ(tool.log(), "list|--app|--columns=application,name,version,installation,size|\n"
                          "ps|--columns=application|\n"
                          "uninstall|--noninteractive|--system|org.ok.App|\n");

    struct Case
    {
        const char *name;
        std::string uninstall;
        int code;
        const char *message;
    };
    for (const Case &c :
         {Case{"fails",
               "echo 'Note: x' >&2; echo 'error: org.ok.App/x86_64/stable not installed' >&2; "
               "exit 1",
               EIO, "error: org.ok.App/x86_64/stable not installed"},
          Case{"not allowed", "echo 'error: Flatpak system operation Uninstall not allowed for user' >&2; exit 1",
               EACCES, "error: Flatpak system operation Uninstall not allowed for user"},
          Case{"hangs", "exec sleep 30", ETIMEDOUT, nullptr}}) {
        FakeFlatpak failing("", "", c.uninstall);
        failing.environment.uninstallTimeoutSeconds = 0.5;
        const auto error = Flatpak::uninstall(failing.environment, "org.ok.App", Flatpak::Installation::user);
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->code, c.code) << c.name;
        if (c.message) {
            EXPECT_EQ(error->localizedDescription, c.message) << c.name;
        }
        EXPECT_TRUE(error->debugDescription.value_or("").startsWith("flatpak uninstall --noninteractive --user "
                                                                    "org.ok.App"))
            << c.name;
    }

    // Missing: no apps, and a removal says what is missing.
    Flatpak::Environment missing = tool.environment;
    missing.flatpakPath = tool.folder.file("not-there/flatpak");
    EXPECT_TRUE(Flatpak::listApps(missing).value().isEmpty());
    EXPECT_TRUE(Flatpak::listApps(Flatpak::Environment{}).value().isEmpty());
    const auto gone = Flatpak::uninstall(missing, "org.ok.App", Flatpak::Installation::user);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->code, ENOENT);
    EXPECT_EQ(gone->localizedDescription, "未找到 flatpak。");

    // A listing that fails lists nothing in the inventory.
    FakeFlatpak broken("", "", "exit 0");
    writeWholeFile(broken.folder.file("flatpak"), "#!/bin/sh\necho 'error: broken' >&2\nexit 3\n", 0755);
    EXPECT_FALSE(Flatpak::listApps(broken.environment).hasValue());
    EXPECT_TRUE(AppInventory::loadFlatpaks(broken.environment, "/home/u", {}).isEmpty());
}

TEST(AppImageInventory, NamesComeFromTheIntegratorsEntryElseTheFileName)
{
    struct Name
    {
        const char *file;
        const char *name;
    };
    for (const Name &c : {Name{"Krita-5.2.2-x86_64.AppImage", "Krita"}, Name{"Obsidian-1.4.16.AppImage", "Obsidian"},
                          Name{"balenaEtcher_v1.18.11_x64.AppImage", "balenaEtcher"}, Name{"Tool.appimage", "Tool"},
                          Name{"my-app-aarch64.AppImage", "my-app"}, Name{"1.0.AppImage", "1"}})
        EXPECT_EQ(AppImages::nameFromFileName(QString::fromUtf8(c.file)), c.name) << c.file;

    struct Exec
    {
        const char *value;
        std::optional<QString> program;
    };
    for (const Exec &c : {Exec{"/a/Tool.AppImage %U", "/a/Tool.AppImage"},
                          Exec{"\"/a/My Tool.AppImage\" --no-sandbox %U", "/a/My Tool.AppImage"},
                          Exec{"\"/a/q\\\"t.AppImage\"", "/a/q\"t.AppImage"}, Exec{"  ", std::nullopt},
                          Exec{"\"/a/open", std::nullopt}})
        EXPECT_EQ(AppImages::execProgram(QString::fromUtf8(c.value)), c.program) << c.value;

    QTemporaryDir dir;
    const QString home = dir.path();
    const QString apps = home + "/Applications";
    ASSERT_TRUE(writeText(apps + "/Krita-5.2.2-x86_64.AppImage", "ELF", executable));
    ASSERT_TRUE(writeText(apps + "/Plain-1.0.AppImage", "ELF", executable));
    ASSERT_TRUE(writeText(apps + "/NotExecutable.AppImage", "ELF"));
    ASSERT_TRUE(writeText(home + "/.local/bin/tool", "ELF", executable));
    ASSERT_TRUE(writeText(home + "/AppImages/.Hidden.AppImage", "ELF", executable));
    QDir().mkpath(apps + "/Folder.AppImage");
    ASSERT_EQ(::symlink(QFile::encodeName(apps + "/Plain-1.0.AppImage").constData(),
                        QFile::encodeName(home + "/AppImages/Link.AppImage").constData()),
              0);
    const QString entry = home + "/.local/share/applications/appimagekit_1f2e-Krita.desktop";
    ASSERT_TRUE(writeText(entry, "[Desktop Entry]\nType=Application\nName=Krita (AppImage)\nX-AppImage-Name=Krita\n"
                                 "X-AppImage-Version=5.2.2\nExec=\""
                                     + (apps + "/Krita-5.2.2-x86_64.AppImage").toUtf8()
                                     + "\" %F\nIcon=appimagekit_1f2e_krita\n"));

    const QList<InstalledApp> listed =
        AppInventory::loadAppImages(AppImages::Folders::defaults(home), {}, {apps + "/Plain-1.0.AppImage"});
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].kind, InstalledApp::Kind::appImage);
    EXPECT_EQ(listed[0].name, "Krita");
    EXPECT_EQ(listed[0].version, "5.2.2");
    EXPECT_EQ(listed[0].bundleID, "appimagekit_1f2e-Krita");
    EXPECT_EQ(listed[0].desktopEntry, entry);
    EXPECT_EQ(listed[0].iconPath, entry);
    EXPECT_GT(listed[0].bytes, 0);
    EXPECT_FALSE(listed[0].isRunning);
    EXPECT_EQ(listed[1].name, "Plain");
    EXPECT_EQ(listed[1].version, "—");
    EXPECT_EQ(listed[1].bundleID, "Plain-1.0.AppImage");
    EXPECT_TRUE(listed[1].desktopEntry.isEmpty());
    EXPECT_TRUE(listed[1].isRunning) << "its file runs";

    EXPECT_TRUE(AppInventory::isUnchanged(listed[1]));
    ASSERT_TRUE(writeText(apps + "/new", "other", executable));
    ASSERT_EQ(::rename(QFile::encodeName(apps + "/new").constData(),
                       QFile::encodeName(apps + "/Plain-1.0.AppImage").constData()),
              0);
    EXPECT_FALSE(AppInventory::isUnchanged(listed[1])) << "another file at the same place";
}

TEST(LinuxAppLeftovers, AnAppImagesFoldersAreFoundByNameNeverByAnotherAppsName)
{
    QTemporaryDir dir;
    const QString home = dir.path();
    const QString entry = home + "/.local/share/applications/krita.desktop";
    ASSERT_TRUE(writeText(entry, "[Desktop Entry]\nType=Application\nName=Krita\nExec=/x/Krita.AppImage\n"
                                 "Icon=appimagekit_krita\n"));
    struct Case
    {
        const char *path; // below home; a trailing "/" makes an empty folder
        qint64 bytes;
        bool offered;
    };
    const Case cases[] = {
        {".config/krita/kritarc", 8192, true},
        {".cache/Krita/thumbs", 16384, true},
        {".local/share/KRITA/brushes", 4096, true},
        {".config/kritadisplayrc", 4096, false}, // a file whose name only starts with the name
        {".config/gimp/gimprc", 4096, false},    // another name
        {".config/krita-old/x", 4096, false},
        {".config/.krita/x", 4096, false},
        {".local/share/icons/hicolor/256x256/apps/appimagekit_krita.png", 4096, true},
        {".local/share/icons/hicolor/scalable/apps/appimagekit_krita.svg", 4096, true},
        {".local/share/icons/hicolor/48x48/apps/other.png", 4096, false},
    };
    for (const Case &c : cases)
        ASSERT_TRUE(stagesWriteFile(home + "/" + c.path, c.bytes)) << c.path;
    QDir().mkpath(home + "/.cache/krita-empty");
    // A link named like the app is never offered.
    QDir().mkpath(home + "/elsewhere");
    ASSERT_TRUE(stagesWriteFile(home + "/elsewhere/data", 4096));
    ASSERT_EQ(::symlink(QFile::encodeName(home + "/elsewhere").constData(),
                        QFile::encodeName(home + "/.config/Krita").constData()),
              0);

    AppLeftovers::NameSearch search;
    search.names = {"krita"};
    search.desktopEntry = entry;
    search.includesIcons = true;
    QStringList found;
    for (const AppLeftover &l : AppLeftovers::findByName(home, search))
        found.append(l.path.mid(home.size() + 1) + " " + l.kind);
    found.sort();
    EXPECT_EQ(found, (QStringList{".cache/Krita 缓存", ".config/krita 偏好设置", ".local/share/KRITA 应用数据",
                                  ".local/share/applications/krita.desktop 桌面入口",
                                  ".local/share/icons/hicolor/256x256/apps/appimagekit_krita.png 图标",
                                  ".local/share/icons/hicolor/scalable/apps/appimagekit_krita.svg 图标"}));

    // A name that another app's entry or a running process goes by is not this app's.
    search.claimed = {"krita", "appimagekit_krita"};
    QStringList claimed;
    for (const AppLeftover &l : AppLeftovers::findByName(home, search))
        claimed.append(l.kind);
    EXPECT_EQ(claimed, QStringList{"桌面入口"});

    // Without names in use nothing but the entry.
    AppLeftovers::NameSearch unknown;
    unknown.desktopEntry = entry;
    EXPECT_EQ(AppLeftovers::findByName(home, unknown).size(), 1);

    // An entry outside the user's applications folder is not offered.
    AppLeftovers::NameSearch outside;
    outside.desktopEntry = home + "/elsewhere/krita.desktop";
    EXPECT_TRUE(AppLeftovers::findByName(home, outside).isEmpty());

    // The claimed names of other entries: id, its last element, Name, WM class, Icon, program.
    AppImages::DesktopEntry gimp{"/u/org.gimp.GIMP.desktop",
                                 "org.gimp.GIMP",
                                 {{"Name", "GNU Image"},
                                  {"Exec", "/usr/bin/gimp-2.10 %U"},
                                  {"Icon", "gimp"},
                                  {"StartupWMClass", "Gimp-2.10"}}};
    AppImages::DesktopEntry own{entry, "krita", {{"Name", "Krita"}}};
    EXPECT_EQ(AppImages::claimedNames({gimp, own}, entry),
              (QSet<QString>{"org.gimp.gimp", "gimp", "gnu image", "gimp-2.10"}));
}

TEST(LinuxAppLeftovers, AFlatpaksSandboxHomeIsFoundByItsValidID)
{
    QTemporaryDir dir;
    const QString home = dir.path();
    ASSERT_TRUE(stagesWriteFile(home + "/.var/app/org.ok.App/config/settings", 64 * 1024));
    ASSERT_TRUE(stagesWriteFile(home + "/Library/Caches/org.ok.App/blob", 8192));
    QDir().mkpath(home + "/.var/app/org.empty.App");
    const QList<AppLeftover> found = AppLeftovers::findFlatpak(home, "org.ok.App");
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].path, home + "/.var/app/org.ok.App");
    EXPECT_EQ(found[0].kind, "容器");
    EXPECT_EQ(found[1].kind, "缓存");
    EXPECT_TRUE(AppLeftovers::findFlatpak(home, "org.empty.App").isEmpty());
    for (const char *id : {"..", "org.ok", "../.var/app/org.ok.App", "org.ok.App/config"})
        EXPECT_TRUE(AppLeftovers::findFlatpak(home, QString::fromUtf8(id)).isEmpty()) << id;
}

TEST(LinuxAppUninstall, AFlatpakRemovalIsRecordedAsRemovedAndCountsItsLeftoversMoves)
{
    LocalizationBundle::ScopedMainOverride language{chinese};
    InstalledApp app =
        AppInventory::fromFlatpak({"org.ok.App", "Ok", "1.0", Flatpak::Installation::user, 5'000'000}, "/home/u");
    EXPECT_EQ(app.path, "/home/u/.local/share/flatpak/app/org.ok.App");
    const CleanRecord removed = AppUninstall::appRemoved(app);
    EXPECT_EQ(removed.state, CleanRecord::State::removed);
    EXPECT_FALSE(removed.trashedPath);
    EXPECT_EQ(removed.category, JunkCategory::application);
    EXPECT_EQ(removed.ruleID, "app.uninstall");
    EXPECT_EQ(removed.displayName, "Ok");
    AppLeftover leftover{QUuid::createUuid(), "/home/u/.var/app/org.ok.App", 1'000'000, "容器", true, {}};
    const CleanOperation both =
        AppUninstall::makeOperation({removed, AppUninstall::leftoverMoved(leftover, QString("/t/org.ok.App"))});
    EXPECT_EQ(both.bytes, 6'000'000);
    EXPECT_EQ(AppUninstall::resultMessage(both), "已卸载 Ok。已移入废纸篓 1 项 · 1 MB");
    EXPECT_EQ(AppUninstall::resultMessage(AppUninstall::makeOperation({removed})), "已卸载 Ok。");

    // flatpak refusing the removal is reported in its own words; no privileged retry.
    FakeFlatpak tool("", "", "echo 'error: Flatpak system operation Uninstall not allowed for user' >&2; exit 1");
    const auto failed = AppUninstall::removeFlatpak(app, tool.environment, nullptr, [] { return false; });
    ASSERT_FALSE(failed.hasValue());
    const AppUninstall::Failure failure = AppUninstall::failure(app, failed.error(), false);
    EXPECT_FALSE(failure.requiresRetry);
    EXPECT_EQ(failure.message, "未能卸载「Ok」，已停止关联文件清理。error: Flatpak system operation Uninstall not "
                               "allowed for user");
    ASSERT_TRUE(failure.record);
    EXPECT_EQ(failure.record->state, CleanRecord::State::failed);

    // Running, or not known to be stopped: flatpak is not asked to remove it.
    for (const std::optional<bool> running : {std::optional<bool>(true), std::optional<bool>()}) {
        FakeFlatpak quiet("");
        const auto busy = AppUninstall::removeFlatpak(app, quiet.environment, nullptr, [&] { return running; });
        ASSERT_FALSE(busy.hasValue());
        EXPECT_EQ(busy.error().code, EBUSY);
        EXPECT_EQ(quiet.log(), "");
    }
}

} // namespace
