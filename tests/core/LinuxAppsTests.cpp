#include "Foundation/Localization.h"
#include "Platform/AppImages.h"
#include "Platform/Flatpak.h"
#include "Services/AppInventory.h"
#include "Services/AppLeftovers.h"
#include "Services/AppUninstall.h"
#include "Services/CleanJournal.h"
#include "Services/OperationStore.h"

#include "support/ProcessFixtures.h"
#include "support/CleanerFixtures.h"
#include "support/StagesFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <csignal>
#include <sys/wait.h>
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
        // polkit's answer before a system removal: the exit status in pkcheck.status.
        writeWholeFile(folder.file("pkcheck.status"), "0");
        environment.pkcheckPath =
            folder.script("pkcheck", "printf '%s|' \"$@\" >> '" + folder.file("pkcheck.log") + "'\nexit $(cat '"
                                         + folder.file("pkcheck.status") + "')\n");
    }

    std::string log() const { return readWholeFile(folder.file("flatpak.log")).value_or(""); }
    std::string pkcheckLog() const { return readWholeFile(folder.file("pkcheck.log")).value_or(""); }
};

// What flatpak 1.14 printed here for two apps installed from a local repository, under the
// runner's LC_ALL=C.UTF-8 and, for comparison, under LC_ALL=C.
const QByteArray realListUtf8 = "org.corvtest.Hello\tHello\t\tsystem\t3.0\u00a0MB\n"
                                "org.corvtest.Hello\tHello\t\tuser\t3.0\u00a0MB\n"
                                "org.corvtest.Tiny\tTiny\t\tsystem\t1.0\u00a0kB\n";
const QByteArray realListC = "org.corvtest.Hello\tHello\t\tsystem\t3.0?MB\n";
// flatpak uninstall -y --system, refused by polkit (no agent, or the prompt dismissed).
const std::string realRefusal = "printf '\\n\\n 1.\\t   \\torg.ok.App\\t1\\tr\\n\\n\\nUninstalling…\\n'; "
                                "echo 'Error: Flatpak system operation Uninstall not allowed for user' >&2; "
                                "echo 'error: Failed to uninstall org.ok.App: Flatpak system operation Uninstall not "
                                "allowed for user' >&2; exit 1";

TEST(FlatpakAdapter, AppIDsFollowFlatpaksRule)
{
    for (const char *id : {"org.gnome.Maps", "com.github.tchx84.Flatseal", "org.example.App-Name", "io._private.tool",
                           "org.Example.App_2"})
        EXPECT_TRUE(Flatpak::isValidAppID(QString::fromUtf8(id))) << id;
    // At most 255 characters: the edge on both sides.
    const QString longest = QStringLiteral("org.example.") + QString(243, QLatin1Char('a'));
    ASSERT_EQ(longest.size(), 255);
    EXPECT_TRUE(Flatpak::isValidAppID(longest));
    const QString tooLong = longest + QLatin1Char('a');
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
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    for (const Size &c :
         {Size{"12 bytes", 12}, Size{"1 byte", 1}, Size{"0 bytes", 0}, Size{"1.5 kB", 1500},
          Size{"85.3 MB", 85'300'000}, Size{"2,0 GB", 2'000'000'000}, Size{"1 TB", 1'000'000'000'000},
          // GLib's own form: a no-break space, and the "?" the C locale prints for it.
          Size{"85.3\u00a0MB", 85'300'000}, Size{"1.0\u00a0kB", 1000}, Size{"3.0?MB", 3'000'000},
          Size{"1.5\u00a0TB", 1'500'000'000'000}, Size{"2.0\u00a0PB", 2'000'000'000'000'000},
          Size{"9.0\u00a0EB", 9'000'000'000'000'000'000}, Size{"18.4\u00a0EB", most}, Size{"1e30 PB", most},
          Size{"", std::nullopt}, Size{"12", std::nullopt}, Size{"-1 MB", std::nullopt}, Size{"1 MiB", std::nullopt},
          Size{"nan MB", std::nullopt}, Size{"MB", std::nullopt}, Size{"\u00a0MB", std::nullopt},
          Size{"3.0\u00a0\u00a0MB", std::nullopt}})
        EXPECT_EQ(Flatpak::parseSize(QString::fromUtf8(c.text)), c.bytes) << c.text;

    const QList<Flatpak::App> real = Flatpak::parseAppList(realListUtf8);
    ASSERT_EQ(real.size(), 3);
    EXPECT_EQ(real[0], (Flatpak::App{"org.corvtest.Hello", "Hello", "", Flatpak::Installation::system, 3'000'000}));
    EXPECT_EQ(real[1].installation, Flatpak::Installation::user);
    EXPECT_EQ(real[2].bytes, 1000);
    EXPECT_EQ(Flatpak::parseAppList(realListC).value(0).bytes, 3'000'000);

    struct Deployed
    {
        QString path;
        std::optional<Flatpak::Installation> installation;
    };
    for (const Deployed &c : {Deployed{"/home/u/.local/share/flatpak/app/org.ok.App", Flatpak::Installation::user},
                              Deployed{"/var/lib/flatpak/app/org.ok.App", Flatpak::Installation::system},
                              Deployed{"/var/lib/flatpak/app/org.ok.App/", Flatpak::Installation::system},
                              Deployed{"/var/lib/flatpak/app/x/../org.ok.App", Flatpak::Installation::system},
                              Deployed{"/var/lib/flatpak/app/org.ok", std::nullopt},
                              Deployed{"/var/lib/flatpak/runtime/org.ok.App", std::nullopt},
                              Deployed{"/home/v/.local/share/flatpak/app/org.ok.App", std::nullopt},
                              Deployed{"/home/u/Applications/org.ok.App", std::nullopt}}) {
        const auto found = Flatpak::fromDeployFolder("/home/u", c.path);
        EXPECT_EQ(found.has_value(), c.installation.has_value()) << c.path.toStdString();
        if (found && c.installation) {
            EXPECT_EQ(found->id, "org.ok.App");
            EXPECT_EQ(found->installation, *c.installation) << c.path.toStdString();
        }
    }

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
    EXPECT_FALSE(Flatpak::uninstall(tool.environment, "org.ok.App", Flatpak::Installation::user));
    // An id that is no Flatpak id never reaches the tool.
    const auto refused = Flatpak::uninstall(tool.environment, "--system.a.b", Flatpak::Installation::user);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, EINVAL);
    // The system removal leaves polkit's interaction on; only it asks pkcheck first.
    EXPECT_EQ(tool.log(), "list|--app|--columns=application,name,version,installation,size|\n"
                          "ps|--columns=application|\n"
                          "uninstall|-y|--system|org.ok.App|\n"
                          "uninstall|--noninteractive|--user|org.ok.App|\n");
    EXPECT_EQ(tool.pkcheckLog(),
              "--action-id|org.freedesktop.Flatpak.app-uninstall|--process|" + std::to_string(::getpid()) + "|");

    struct Case
    {
        const char *name;
        Flatpak::Installation installation;
        const char *pkcheckStatus; // nullptr: no pkcheck
        std::string uninstall;
        int code; // 0: a user cancellation
        const char *message;
        const char *words; // in the debug description
    };
    const auto user = Flatpak::Installation::user;
    const auto system = Flatpak::Installation::system;
    const char *notAllowed = "Flatpak system operation Uninstall not allowed for user";
    const char *refusal = "系统不允许此账户卸载这个系统范围安装的应用。";
    for (const Case &c : {
             Case{"fails", user, "0",
                  "echo 'Note: x' >&2; echo 'error: org.ok.App/x86_64/stable not installed' >&2; exit 1", EIO,
                  "error: org.ok.App/x86_64/stable not installed", "Note: x"},
             Case{"not allowed for the user installation", user, "2",
                  "echo 'error: Flatpak system operation Uninstall not allowed for user' >&2; exit 1", EACCES, refusal,
                  notAllowed},
             Case{"allowed without a prompt, refused all the same", system, "0", realRefusal, EACCES, refusal,
                  notAllowed},
             Case{"never allowed", system, "1", realRefusal, EACCES, refusal, notAllowed},
             Case{"the prompt was dismissed", system, "2", realRefusal, 0, "已取消卸载，未继续清理关联文件。",
                  notAllowed},
             Case{"polkit could not be asked", system, "4", realRefusal, EACCES, refusal, notAllowed},
             Case{"no pkcheck", system, nullptr, realRefusal, EACCES, refusal, notAllowed},
             Case{"hangs", user, "0", "exec sleep 30", ETIMEDOUT, nullptr, nullptr},
         }) {
        FakeFlatpak failing("", "", c.uninstall);
        failing.environment.uninstallTimeoutSeconds = 0.5;
        if (c.pkcheckStatus)
            writeWholeFile(failing.folder.file("pkcheck.status"), c.pkcheckStatus);
        else
            failing.environment.pkcheckPath.clear();
        const auto error = Flatpak::uninstall(failing.environment, "org.ok.App", c.installation);
        ASSERT_TRUE(error) << c.name;
        if (c.code == 0) {
            EXPECT_EQ(error->domain, ErrorDomain::cocoa) << c.name;
            EXPECT_EQ(error->code, CocoaError::userCancelled) << c.name;
        } else {
            EXPECT_EQ(error->code, c.code) << c.name;
        }
        if (c.message) {
            EXPECT_EQ(error->localizedDescription, c.message) << c.name;
        }
        const QString debug = error->debugDescription.value_or("");
        EXPECT_TRUE(debug.startsWith(c.installation == system ? "flatpak uninstall -y --system org.ok.App"
                                                              : "flatpak uninstall --noninteractive --user org.ok.App"))
            << c.name << ": " << debug.toStdString();
        if (c.words) {
            EXPECT_NE(debug.indexOf(c.words), -1) << c.name;
        }
    }

    // flatpak runs in the UTF-8 C locale, so its non-ASCII text survives.
    FakeFlatpak locale("", "", "exit 0");
    writeWholeFile(locale.folder.file("flatpak"),
                   "#!/bin/sh\nprintf 'org.ok.App\\t%s\\t1\\tuser\\t1 MB\\n' \"$LC_ALL\"\n", 0755);
    EXPECT_EQ(Flatpak::listApps(locale.environment).value().value(0).name, "C.UTF-8");

    // Missing: no apps, and a removal says what is missing.
    Flatpak::Environment missing = tool.environment;
    missing.flatpakPath = tool.folder.file("not-there/flatpak");
    EXPECT_TRUE(Flatpak::listApps(missing).value().isEmpty());
    EXPECT_TRUE(Flatpak::listApps(Flatpak::Environment{}).value().isEmpty());
    const auto gone = Flatpak::uninstall(missing, "org.ok.App", Flatpak::Installation::user);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->code, ENOENT);
    EXPECT_EQ(gone->localizedDescription, "未找到 flatpak。");

    // A listing that fails is an error of the inventory too, with flatpak's words; a missing
    // flatpak lists nothing without a word.
    FakeFlatpak broken("", "", "exit 0");
    writeWholeFile(broken.folder.file("flatpak"), "#!/bin/sh\necho 'error: broken' >&2\nexit 3\n", 0755);
    EXPECT_FALSE(Flatpak::listApps(broken.environment).hasValue());
    const auto unreadable = AppInventory::loadFlatpaks(broken.environment, "/home/u", {});
    ASSERT_FALSE(unreadable.hasValue());
    EXPECT_NE(unreadable.error().debugDescription.value_or("").indexOf("error: broken"), -1);
    Flatpak::Environment notInstalled = broken.environment;
    notInstalled.flatpakPath.clear();
    const auto none = AppInventory::loadFlatpaks(notInstalled, "/home/u", {});
    ASSERT_TRUE(none.hasValue());
    EXPECT_TRUE(none->isEmpty());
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

// Each kind of claim on its own: an entry whose other keys claim nothing of the probe.
TEST(LinuxAppLeftovers, EachKeyOfAnotherEntryClaimsItsName)
{
    struct Case
    {
        const char *kind;
        QString id;
        QHash<QString, QString> fields;
        const char *claimed;
    };
    const Case cases[] = {
        {"id", "notesapp", {}, "notesapp"},
        {"last id element", "org.example.Quill", {}, "quill"},
        {"Name", "org.example.a1", {{"Name", "Pad Pro"}}, "pad pro"},
        {"StartupWMClass", "org.example.a2", {{"StartupWMClass", "Scribe"}}, "scribe"},
        {"Icon", "org.example.a3", {{"Icon", "inkwell"}}, "inkwell"},
        {"Exec program", "org.example.a4", {{"Exec", "\"/opt/x/ledger-bin\" --new %U"}}, "ledger-bin"},
    };
    for (const Case &c : cases) {
        const AppImages::DesktopEntry entry{"/u/" + c.id + ".desktop", c.id, c.fields};
        const QSet<QString> names = AppImages::claimedNames({entry}, QString());
        EXPECT_TRUE(names.contains(QString::fromUtf8(c.claimed))) << c.kind;
        // The own entry claims nothing.
        EXPECT_TRUE(AppImages::claimedNames({entry}, entry.path).isEmpty()) << c.kind;
    }
    // An icon given as a path names a file, not an app.
    EXPECT_FALSE(AppImages::claimedNames({{"/u/a.b.c.desktop", "a.b.c", {{"Icon", "/opt/icons/pad.png"}}}}, QString())
                     .contains("/opt/icons/pad.png"));
}

// Folders the desktop shares never go by an app's name, nor what the junk clean protects.
TEST(LinuxAppLeftovers, SharedAndProtectedFoldersAreNeverOfferedByName)
{
    QTemporaryDir dir;
    const QString home = dir.path();
    for (const char *path :
         {".config/pulse/cookie", ".cache/pulse/x", ".config/autostart/x.desktop", ".config/systemd/user/x.service",
          ".local/share/keyrings/login.keyring", ".config/fontconfig/fonts.conf", ".local/share/applications/x.desktop",
          ".config/dconf/user", ".config/gtk-3.0/settings.ini", ".local/share/Notes/n.txt", ".config/Notes/n.conf"})
        ASSERT_TRUE(stagesWriteFile(home + "/" + path, 4096)) << path;
    // The user keeps their documents in a folder that happens to carry an app's name.
    ASSERT_TRUE(writeText(home + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/.local/share/Notes\"\n"));

    AppLeftovers::NameSearch search;
    search.names = {"pulse",        "autostart", "systemd", "keyrings", "fontconfig",
                    "applications", "dconf",     "gtk-3.0", "notes"};
    QStringList found;
    for (const AppLeftover &l : AppLeftovers::findByName(home, search))
        found.append(l.path.mid(home.size() + 1));
    EXPECT_EQ(found, QStringList{".config/Notes"});
    for (const char *name : {"pulse", "Autostart", "systemd", "keyrings", "icons", "flatpak", "dconf", "gtk-3.0"})
        EXPECT_TRUE(AppLeftovers::sharedFolderNames().contains(QString::fromLatin1(name).toCaseFolded())) << name;
}

// A folder of AppImages that is a link to another lists each file once.
TEST(AppImageInventory, AFileReachedThroughALinkedFolderIsListedOnce)
{
    QTemporaryDir dir;
    const QString home = dir.path();
    ASSERT_TRUE(writeText(home + "/Applications/Notes-3.2-x86_64.AppImage", "ELF", executable));
    ASSERT_EQ(::symlink(QFile::encodeName(home + "/Applications").constData(),
                        QFile::encodeName(home + "/AppImages").constData()),
              0);
    AppImages::Folders folders = AppImages::Folders::defaults(home);
    folders.roots = {home + "/AppImages", home + "/Applications"};
    const QList<AppImages::AppImage> found = AppImages::list(folders);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].path, home + "/AppImages/Notes-3.2-x86_64.AppImage") << "found first through the first root";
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

    // flatpak refusing the removal is reported in Chinese, with its own words in the record's
    // diagnostics; no privileged retry.
    FakeFlatpak tool("", "", "echo 'error: Flatpak system operation Uninstall not allowed for user' >&2; exit 1");
    const auto failed = AppUninstall::removeFlatpak(app, tool.environment, ScratchJournal(), [] { return false; });
    ASSERT_FALSE(failed.hasValue());
    const AppUninstall::Failure failure = AppUninstall::failure(app, failed.error(), false);
    EXPECT_FALSE(failure.requiresRetry);
    EXPECT_EQ(failure.message, "未能卸载「Ok」，已停止关联文件清理。系统不允许此账户卸载这个系统范围安装的应用。");
    ASSERT_TRUE(failure.record);
    EXPECT_EQ(failure.record->state, CleanRecord::State::failed);
    EXPECT_NE(failure.record->failureReason.value_or("").indexOf("Uninstall not allowed for user"), -1);
    EXPECT_TRUE(failure.record->failureReason.value_or("").startsWith("系统不允许此账户卸载这个系统范围安装的应用。"))
        << "not the hint that offers the privileged daemon";

    // Running, or not known to be stopped: flatpak is not asked to remove it.
    for (const std::optional<bool> running : {std::optional<bool>(true), std::optional<bool>()}) {
        FakeFlatpak quiet("");
        const auto busy =
            AppUninstall::removeFlatpak(app, quiet.environment, ScratchJournal(), [&] { return running; });
        ASSERT_FALSE(busy.hasValue());
        EXPECT_EQ(busy.error().code, EBUSY);
        EXPECT_EQ(quiet.log(), "");
    }
}

} // namespace

// A Flatpak removal killed with the model lands in the history at the next start: flatpak is
// asked whether the app is still installed, and while its uninstall runs on (it has its own
// process group) the journal waits for a later start.
TEST(LinuxAppUninstall, AFlatpakRemovalCutOffLandsInTheHistoryAtTheNextStart)
{
    enum class Moment { afterFlatpakExits, beforeFlatpakExits, afterFlatpakFailed };
    struct Case
    {
        const char *name;
        Moment moment;
        std::string uninstall;
        CleanRecord::State state;
    };
    const char *listed = "org.ok.Viewer\tViewer\t2.1\tuser\t12.0\u00a0MB\n";
    const Case cases[] = {
        {"between flatpak's exit and the outcome line", Moment::afterFlatpakExits, "", CleanRecord::State::removed},
        {"before flatpak exits", Moment::beforeFlatpakExits, "", CleanRecord::State::removed},
        {"after flatpak failed", Moment::afterFlatpakFailed, "echo 'error: Failed' >&2; exit 1",
         CleanRecord::State::failed},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString home = dir.filePath("home");
        const QString historyFile = dir.filePath("Corvane/operations.json");
        FakeFlatpak tool(listed, "", ". \"$(dirname \"$0\")/uninstall.sh\"");
        const std::string started = tool.folder.file("started");
        const std::string go = tool.folder.file("go");
        const std::string list = tool.folder.file("list.out");
        writeWholeFile(tool.folder.file("uninstall.sh"),
                       c.moment == Moment::afterFlatpakFailed
                           ? c.uninstall
                           : ": > '" + started + "'\n"
                                 + (c.moment == Moment::beforeFlatpakExits
                                        ? "while [ ! -e '" + go + "' ]; do sleep 0.01; done\n"
                                        : std::string())
                                 + ": > '" + list + "'\n");
        const InstalledApp app =
            AppInventory::fromFlatpak({"org.ok.Viewer", "Viewer", "2.1", Flatpak::Installation::user, 12'000'000},
                                      home);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto journal = CleanJournal::begin(historyFile);
            if (!journal)
                ::_exit(2);
            Flatpak::Environment flatpak = tool.environment;
            flatpak.run = [inner = tool.environment.run, moment = c.moment,
                           started](const std::string &executable, const std::vector<std::string> &arguments,
                                    double timeout, const ProcessRunOptions &options) -> ProcessRun {
                if (arguments.front() == "uninstall" && moment == Moment::beforeFlatpakExits) {
                    // flatpak started in a group of its own; the model dies while it runs.
                    const pid_t runner = ::fork();
                    if (runner == 0) {
                        ::setpgid(0, 0);
                        std::vector<char *> argv{const_cast<char *>(executable.c_str())};
                        for (const std::string &argument : arguments)
                            argv.push_back(const_cast<char *>(argument.c_str()));
                        argv.push_back(nullptr);
                        ::execv(executable.c_str(), argv.data());
                        ::_exit(127);
                    }
                    while (::access(started.c_str(), F_OK) != 0)
                        ::usleep(1000);
                    ::raise(SIGKILL);
                }
                ProcessRun ran = inner(executable, arguments, timeout, options);
                if (arguments.front() == "uninstall")
                    ::raise(SIGKILL);
                return ran;
            };
            AppUninstall::removeFlatpak(app, flatpak, *journal->get(), [] { return std::optional<bool>(false); });
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child) << c.name;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.name << " " << status;

        const CleanJournal::RemovalCheck check = AppUninstall::flatpakRemovalCheck(tool.environment, home);
        const QString trash = home + "/.local/share/Trash";
        if (c.moment == Moment::beforeFlatpakExits) {
            EXPECT_TRUE(CleanJournal::recover(historyFile, trash, nullptr, check).isEmpty())
                << "flatpak still runs: not known yet";
            EXPECT_TRUE(CleanJournal::anyLeftBehind(historyFile));
            writeWholeFile(go, "");
        }
        QList<CleanJournal::Recovered> recovered;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                recovered = CleanJournal::recover(historyFile, trash, nullptr, check);
                return !recovered.isEmpty();
            },
            30'000))
            << c.name;
        ASSERT_EQ(recovered.size(), 1);
        const CleanOperation &operation = recovered[0].operation;
        ASSERT_EQ(operation.records.size(), 1) << c.name;
        const CleanRecord &record = operation.records[0];
        EXPECT_EQ(record.state, c.state) << c.name;
        EXPECT_EQ(record.originalPath, app.path);
        EXPECT_EQ(record.size, 12'000'000);
        EXPECT_EQ(operation.bytes, AppUninstall::makeOperation(operation.records).bytes)
            << c.name << ": the total a finished removal records";
        if (c.state == CleanRecord::State::failed) {
            EXPECT_EQ(record.failureReason, "卸载被中断，flatpak 之后仍列出该应用：它未被卸载。");
        }

        OperationStore store(historyFile);
        EXPECT_TRUE(CleanJournal::land(store, recovered, {}).isEmpty());
        ASSERT_EQ(OperationStore(historyFile).operations().size(), 1);
        EXPECT_FALSE(CleanJournal::anyLeftBehind(historyFile)) << c.name;
    }
}
