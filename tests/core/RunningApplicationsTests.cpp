#include "Services/RunningApplications.h"

#include "Foundation/TextFormat.h"
#include "support/CleanerFixtures.h"
#include "support/PolicyFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray infoPlist(const QString &identifier, const char *extra = "")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\"><dict>")
           + (identifier.isEmpty() ? QByteArray()
                                   : "<key>CFBundleIdentifier</key><string>" + identifier.toUtf8() + "</string>")
           + extra + "</dict></plist>\n";
}

QSet<QString> set(std::initializer_list<const char *> items)
{
    QSet<QString> out;
    for (const char *item : items)
        out.insert(QString::fromUtf8(item));
    return out;
}

} // namespace

TEST(RunningOwner, EmptyRunningSetOwnsNothing)
{
    EXPECT_FALSE(runningOwnerBundleID(QStringLiteral("/Users/me/Library/Caches/com.example.App/x"), {}));
    EXPECT_FALSE(runningOwnerBundleID(QStringLiteral("/Users/me/Library/Caches/Google/Chrome/x"), {}));
}

TEST(RunningOwner, Cases)
{
    const QString home = QStringLiteral("/Users/me");
    const struct
    {
        const char *relative;
        QSet<QString> running;
        std::optional<QString> owner;
    } cases[] = {
        {"Library/Caches/Google/Chrome/Default/Cache", set({"com.google.Chrome.canary", "com.google.Chrome"}),
         QStringLiteral("com.google.Chrome")},
        {"Library/Caches/Google/Chrome Canary/x", set({"com.google.Chrome.canary"}),
         QStringLiteral("com.google.Chrome.canary")},
        {"Library/Caches/Google/Chrome/x", set({"com.google.chrome"}), std::nullopt},
        {"Library/Caches/Firefox/Profiles/x", set({"org.mozilla.firefoxdeveloperedition"}),
         QStringLiteral("org.mozilla.firefoxdeveloperedition")},
        {"Library/Caches/com.example.App/data", set({"com.example.App"}), QStringLiteral("com.example.App")},
        {"Library/Caches/com.example.App/data", set({"com.example.app"}), std::nullopt},
        {"Library/Group Containers/group.com.example.shared/x", set({"com.example.shared"}),
         QStringLiteral("com.example.shared")},
        {"Library/Caches/group.com.example.App/x", set({"com.example.App"}), QStringLiteral("com.example.App")},
        {"Library/Caches/group.com.example.App/x", set({"group.com.example.App"}), std::nullopt},
        {"Library/Containers/com.example.App", set({"com.example.App"}), QStringLiteral("com.example.App")},
        {"Library/Caches/", set({"com.example.App"}), std::nullopt},
        {"Library/Caches/com.apple.Safari/x", set({"com.example.App"}), std::nullopt},
        {"Library/Caches/com.apple.Safari/x", set({"com.apple.Safari"}), QStringLiteral("com.apple.Safari")},
        {"Library/Caches/a/Library/Logs/com.example.Logger/x", set({"com.example.Logger"}),
         QStringLiteral("com.example.Logger")},
        {"Library/Caches/a/Library/Logs/com.example.Logger/x", set({"a", "com.example.Logger"}), QStringLiteral("a")},
        {"Library/Caches/x/../com.example.App/y", set({"com.example.App"}), QStringLiteral("com.example.App")},
        {"Library/Caches/com.example.App/../other/y", set({"com.example.App"}), std::nullopt},
        {"Library/Logs/com.example.App/log.txt", set({"com.example.App"}), QStringLiteral("com.example.App")},
        {".cache/org.mozilla.firefox/x", set({"org.mozilla.firefox"}), std::nullopt},
    };
    for (const auto &c : cases) {
        const QString path = home + QLatin1Char('/') + QString::fromUtf8(c.relative);
        EXPECT_EQ(runningOwnerBundleID(path, c.running), c.owner) << c.relative;
    }
    // The markers are found anywhere, not only below a home folder.
    EXPECT_EQ(runningOwnerBundleID(QStringLiteral("/Library/Caches/com.example.App"), set({"com.example.App"})),
              QStringLiteral("com.example.App"));
}

TEST(RunningOwner, BrowserCacheOwnersFirstRowWins)
{
    EXPECT_EQ(browserCacheOwnerIDs(QStringLiteral("/Users/me/Library/Caches/Google/Chrome/x")).size(), 4);
    EXPECT_EQ(browserCacheOwnerIDs(QStringLiteral("/Users/me/Library/Caches/Firefox")),
              set({"org.mozilla.firefox", "org.mozilla.firefoxdeveloperedition"}));
    // An earlier row wins over a later one in the same path.
    EXPECT_EQ(browserCacheOwnerIDs(
                  QStringLiteral("/Users/me/Library/Caches/com.brave.Browser/Library/Caches/com.apple.Safari")),
              set({"com.apple.Safari"}));
    EXPECT_TRUE(browserCacheOwnerIDs(QStringLiteral("/Users/me/Library/Caches/com.example")).isEmpty());
}

TEST(RunningApplicationsList, BackgroundOnlyApplicationsNeedTheFlag)
{
    const QList<RunningApplication> applications{
        {1, QStringLiteral("com.example.Regular"), false},
        {2, QStringLiteral("com.example.Agent"), true},
        {3, QString(), false},
        {4, QStringLiteral("com.example.Regular"), false},
    };
    EXPECT_EQ(runningApplicationBundleIDs(true, applications), set({"com.example.Regular", "com.example.Agent"}));
    EXPECT_EQ(runningApplicationBundleIDs(false, applications), set({"com.example.Regular"}));
    EXPECT_TRUE(runningApplicationBundleIDs(true, {}).isEmpty());
}

TEST(RunningApplicationsList, DesktopEntryIDsFromCgroups)
{
    const struct
    {
        const char *cgroup;
        std::optional<QString> id;
    } cases[] = {
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.gnome.Terminal-3456.scope\n",
         QStringLiteral("org.gnome.Terminal")},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.kde.konsole-5f1a2c.scope\n",
         QStringLiteral("org.kde.konsole")},
        {"0::/user.slice/user@1000.service/app.slice/app-gnome-google\\x2dchrome-1234.scope\n",
         QStringLiteral("google-chrome")},
        {"0::/user.slice/user@1000.service/app.slice/app-flatpak-org.mozilla.firefox-99.scope\n",
         QStringLiteral("org.mozilla.firefox")},
        {"0::/user.slice/user@1000.service/app.slice/app-org.gnome.Evolution\\x2dalarm\\x2dnotify@autostart.service\n",
         QStringLiteral("org.gnome.Evolution-alarm-notify")},
        {"0::/user.slice/user@1000.service/app.slice/app-gnome-code.desktop-77.scope\n", QStringLiteral("code")},
        {"12:pids:/user.slice\n1:name=systemd:/user.slice/user@1000.service/app-gnome-org.gnome.Calculator-5.scope\n",
         QStringLiteral("org.gnome.Calculator")},
        {"0::/user.slice/user-1000.slice/session-2.scope\n", std::nullopt},
        {"0::/user.slice/user@1000.service/app.slice/pipewire.service\n", std::nullopt},
        {"0::/user.slice/user@1000.service/app.slice/app-x.scope\n", std::nullopt},
        {"0::/user.slice/user@1000.service/app.slice/app-gnome-x-.scope\n", std::nullopt},
        {"0::/user.slice/user@1000.service/app.slice/app.slice\n", std::nullopt},
        {"0::/\n", std::nullopt},
        {"", std::nullopt},
        // The unified line wins; an empty one leaves the named hierarchy.
        {"1:name=systemd:/app-gnome-org.gnome.Calculator-5.scope\n0::/app.slice/app-gnome-org.gnome.Maps-6.scope\n",
         QStringLiteral("org.gnome.Maps")},
        {"0::\n1:name=systemd:/user.slice/app-gnome-org.gnome.Calculator-5.scope\n",
         QStringLiteral("org.gnome.Calculator")},
        {"0::/app.slice/app-gnome-org.gnome.Maps-6.scope/\n", QStringLiteral("org.gnome.Maps")},
        {"0::/app.slice/app-gnome-org.gnome.Maps-6.scope", QStringLiteral("org.gnome.Maps")},
        {"0::app-gnome-org.gnome.Maps-6.scope \n", QStringLiteral("org.gnome.Maps")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RunningApplications::desktopEntryIDFromCgroup(QByteArray(c.cgroup)), c.id) << c.cgroup;
}

TEST(RunningApplicationsList, FlatpakAndSnapIdentity)
{
    EXPECT_EQ(RunningApplications::flatpakApplicationName("[Application]\nname=org.mozilla.firefox\nruntime=runtime/"
                                                          "org.freedesktop.Platform\n\n[Instance]\nname=x\n"),
              QStringLiteral("org.mozilla.firefox"));
    EXPECT_EQ(RunningApplications::flatpakApplicationName("[Instance]\nname=x\n[Application]\n name = org.a.B \n"),
              QStringLiteral("org.a.B"));
    EXPECT_FALSE(RunningApplications::flatpakApplicationName("[Instance]\nname=x\n"));
    EXPECT_FALSE(RunningApplications::flatpakApplicationName("[Application]\nname=\n"));
    EXPECT_FALSE(RunningApplications::flatpakApplicationName(""));

    EXPECT_EQ(RunningApplications::applicationIDFromEnvironment({"SNAP_NAME=firefox", "FLATPAK_ID=org.a.B"}),
              QStringLiteral("org.a.B"));
    EXPECT_EQ(RunningApplications::applicationIDFromEnvironment({"HOME=/h", "SNAP_NAME=firefox"}),
              QStringLiteral("firefox"));
    EXPECT_FALSE(RunningApplications::applicationIDFromEnvironment({"SNAP_NAME=", "MY_FLATPAK_ID=x"}));
}

class RunningApplicationsFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(RunningApplicationsFixture, BundleIdentifierFromTheEnclosingApp)
{
    const QString outer = dir.path() + QStringLiteral("/Applications/Outer.app");
    policyWriteFile(outer + QStringLiteral("/Contents/Info.plist"), infoPlist(QStringLiteral("com.example.Outer")));
    const QString helper = outer + QStringLiteral("/Contents/Frameworks/Helper.app");
    policyWriteFile(helper + QStringLiteral("/Contents/Info.plist"),
                    infoPlist(QStringLiteral("com.example.Outer.helper"), "<key>LSBackgroundOnly</key><true/>"));
    const QString bare = outer + QStringLiteral("/Contents/Frameworks/Bare.app");
    policyMakeFolder(bare + QStringLiteral("/Contents/MacOS"));
    const QString unnamed = dir.path() + QStringLiteral("/Applications/Unnamed.app");
    policyWriteFile(unnamed + QStringLiteral("/Contents/Info.plist"), infoPlist(QString()));
    const QString linked = dir.path() + QStringLiteral("/Applications/Linked.app");
    ASSERT_TRUE(policyMakeLink(outer + QStringLiteral("/Contents/Info.plist"),
                               linked + QStringLiteral("/Contents/Info.plist")));

    auto identify = [](const QString &exe) { return RunningApplications::enclosingBundle(exe); };
    auto outerID = identify(outer + QStringLiteral("/Contents/MacOS/Outer"));
    ASSERT_TRUE(outerID);
    EXPECT_EQ(outerID->identifier, QStringLiteral("com.example.Outer"));
    EXPECT_FALSE(outerID->backgroundOnly);
    auto helperID = identify(helper + QStringLiteral("/Contents/MacOS/Helper"));
    ASSERT_TRUE(helperID);
    EXPECT_EQ(helperID->identifier, QStringLiteral("com.example.Outer.helper"));
    EXPECT_TRUE(helperID->backgroundOnly);
    // A helper without its own Info.plist belongs to the app around it.
    EXPECT_EQ(identify(bare + QStringLiteral("/Contents/MacOS/Bare"))->identifier, QStringLiteral("com.example.Outer"));
    EXPECT_FALSE(identify(unnamed + QStringLiteral("/Contents/MacOS/x")));
    EXPECT_FALSE(identify(linked + QStringLiteral("/Contents/MacOS/x")));
    // The executable must lie in the Contents folder.
    EXPECT_FALSE(identify(outer + QStringLiteral("/Outer")));
    EXPECT_FALSE(identify(outer));
    EXPECT_FALSE(identify(QStringLiteral("/usr/bin/bash")));
    EXPECT_FALSE(identify(QStringLiteral("relative/X.app/Contents/MacOS/x")));
}

TEST_F(RunningApplicationsFixture, ListsTheApplicationsOfTheUsersProcesses)
{
    const QString app = dir.path() + QStringLiteral("/Applications/Editor.app");
    policyWriteFile(app + QStringLiteral("/Contents/Info.plist"), infoPlist(QStringLiteral("com.example.Editor")));
    const QString procRoot = dir.path() + QStringLiteral("/proc");
    PolicyFakeProc proc(procRoot);
    proc.add({.pid = 100, .realUid = 1000, .comm = "Editor", .exe = app + QStringLiteral("/Contents/MacOS/Editor")});
    proc.add({.pid = 101,
              .realUid = 1000,
              .comm = "firefox",
              .exe = "/app/lib/firefox/firefox",
              .flatpakInfo = "[Application]\nname=org.mozilla.firefox\n"});
    proc.add({.pid = 102,
              .realUid = 1000,
              .comm = "spotify",
              .exe = "/snap/spotify/1/spotify",
              .environ = PolicyFakeProc::record({"HOME=/h", "SNAP_NAME=", "MY_FLATPAK_ID=x", "SNAP_NAME=spotify"})});
    proc.add({.pid = 103,
              .realUid = 1000,
              .comm = "gnome-terminal-",
              .exe = "/usr/libexec/gnome-terminal-server",
              .cgroup = "0::/user.slice/user@1000.service/app.slice/app-gnome-org.gnome.Terminal-103.scope\n"});
    proc.add({.pid = 104,
              .realUid = 1000,
              .comm = "bash",
              .exe = "/usr/bin/bash",
              .cgroup = "0::/user.slice/user-1000.slice/session-2.scope\n"});
    proc.add({.pid = 105, .realUid = 0, .comm = "Editor", .exe = app + QStringLiteral("/Contents/MacOS/Editor")});

    ProcessTable::Options options;
    options.procRoot = procRoot;
    options.uid = 1000;
    const QList<RunningApplication> applications = RunningApplications::list(options);
    EXPECT_EQ(applications, (QList<RunningApplication>{{100, "com.example.Editor", false},
                                                       {101, "org.mozilla.firefox", false},
                                                       {102, "spotify", false},
                                                       {103, "org.gnome.Terminal", false}}));

    options.procRoot = dir.path() + QStringLiteral("/noproc");
    EXPECT_TRUE(RunningApplications::list(options).isEmpty());
}

// An identity far into a long environment counts; a kernel thread is never an application,
// whatever its folder shows.
TEST_F(RunningApplicationsFixture, ReadsLongEnvironmentsAndPassesOverKernelThreads)
{
    const QString procRoot = dir.path() + QStringLiteral("/proc");
    PolicyFakeProc proc(procRoot);
    QStringList environment;
    for (int i = 0; i < 400; ++i)
        environment << QStringLiteral("VARIABLE_%1=%2").arg(i).arg(QString(60, QLatin1Char('v')));
    proc.add({.pid = 200,
              .realUid = 1000,
              .comm = "tool",
              .exe = "/usr/bin/tool",
              .environ = PolicyFakeProc::record(environment + QStringList{"FLATPAK_ID=org.example.Long"})});
    proc.add({.pid = 201,
              .realUid = 1000,
              .comm = "kworker/0:1",
              .exe = "/usr/bin/firefox",
              .environ = PolicyFakeProc::record({"SNAP_NAME=spotify"}),
              .cgroup = "0::/app.slice/app-gnome-org.gnome.Maps-6.scope\n",
              .kernelThread = true});
    proc.add({.pid = 202,
              .realUid = 1000,
              .comm = "maps",
              .exe = "/usr/bin/gnome-maps",
              .cgroup = "0::/app.slice/app-gnome-org.gnome.Maps-6.scope\n"});

    ProcessTable::Options options;
    options.procRoot = procRoot;
    options.uid = 1000;
    EXPECT_EQ(RunningApplications::list(options),
              (QList<RunningApplication>{{200, "org.example.Long", false}, {202, "org.gnome.Maps", false}}));
    const auto processes = ProcessTable::currentUserProcesses(options);
    ASSERT_TRUE(processes);
    ASSERT_EQ(processes->size(), 3); // the kernel thread stays in the table
    EXPECT_TRUE(processes->at(1).kernelThread);
    EXPECT_EQ(processes->at(1).name, QStringLiteral("kworker/0:1"));
    EXPECT_EQ(processes->at(1).executablePath, QString()); // runs no program; the link is not read
    EXPECT_FALSE(processes->at(0).kernelThread);
    EXPECT_FALSE(RunningApplications::identify(processes->at(1), procRoot));
}

// The Linux cache roots of browsers, mail and Electron apps belong to the same applications,
// by whichever id they run under.
TEST(RunningOwner, LinuxCacheRoots)
{
    const QString home = QStringLiteral("/home/me");
    const struct
    {
        const char *relative;
        QSet<QString> running;
        std::optional<QString> owner;
    } cases[] = {
        {".cache/mozilla/firefox/abcd.default-esr/cache2/entries/x", set({"firefox-esr"}),
         QStringLiteral("firefox-esr")},
        {".cache/mozilla/firefox/abcd.default/cache2", set({"firefox"}), QStringLiteral("firefox")},
        {".cache/mozilla/firefox/x", set({"org.mozilla.firefox", "firefox"}), QStringLiteral("firefox")},
        {".cache/mozilla/firefox/x", set({"chromium", "thunderbird"}), std::nullopt},
        {"snap/firefox/common/.cache/mozilla/firefox/x", set({"firefox"}), QStringLiteral("firefox")},
        {".cache/thunderbird/abcd.default/cache2", set({"thunderbird"}), QStringLiteral("thunderbird")},
        {".cache/google-chrome/Default/Cache", set({"google-chrome"}), QStringLiteral("google-chrome")},
        {".cache/google-chrome-beta/Default/Cache", set({"google-chrome-beta"}), QStringLiteral("google-chrome-beta")},
        {".cache/chromium/Default/Cache", set({"chromium"}), QStringLiteral("chromium")},
        {"snap/chromium/common/.cache/chromium/Default", set({"chromium"}), QStringLiteral("chromium")},
        {".cache/microsoft-edge/Default/Cache", set({"microsoft-edge"}), QStringLiteral("microsoft-edge")},
        {".cache/BraveSoftware/Brave-Browser/Default", set({"brave-browser"}), QStringLiteral("brave-browser")},
        {".cache/opera/x", set({"opera"}), QStringLiteral("opera")},
        // The caches inside the profiles of ~/.config and Firefox's crash reports and dumps.
        {".config/google-chrome/Default/Code Cache/js", set({"google-chrome"}), QStringLiteral("google-chrome")},
        {".config/google-chrome/GrShaderCache/data_0", set({"com.google.Chrome"}), QStringLiteral("com.google.Chrome")},
        {".config/google-chrome/Default/Cache", set({"chromium"}), std::nullopt},
        {".config/chromium/Profile 1/Service Worker/CacheStorage/x", set({"chromium"}), QStringLiteral("chromium")},
        {".config/microsoft-edge/Default/GPUCache", set({"microsoft-edge"}), QStringLiteral("microsoft-edge")},
        {".config/BraveSoftware/Brave-Browser/ShaderCache", set({"brave"}), QStringLiteral("brave")},
        {".mozilla/firefox/Crash Reports/pending", set({"firefox"}), QStringLiteral("firefox")},
        {".mozilla/firefox/abcd.default/minidumps/x.dmp", set({"firefox-esr"}), QStringLiteral("firefox-esr")},
        {"snap/firefox/common/.mozilla/firefox/Crash Reports/x", set({"firefox"}), QStringLiteral("firefox")},
        {".cache/spotify/Data/x", set({"spotify"}), QStringLiteral("spotify")},
        {".config/Slack/Cache/x", set({"com.slack.Slack"}), QStringLiteral("com.slack.Slack")},
        {".config/discord/Code Cache/x", set({"discord"}), QStringLiteral("discord")},
        {".config/teams-for-linux/GPUCache/x", set({"teams-for-linux"}), QStringLiteral("teams-for-linux")},
        {".config/Microsoft/Microsoft Teams/Cache/x", set({"teams"}), QStringLiteral("teams")},
        // A flatpak's and a snap's own folders name their owner.
        {".var/app/org.gnome.Epiphany/cache/x", set({"org.gnome.Epiphany"}), QStringLiteral("org.gnome.Epiphany")},
        {"snap/telegram-desktop/common/.cache/x", set({"telegram-desktop"}), QStringLiteral("telegram-desktop")},
        {".var/app/", set({"org.gnome.Epiphany"}), std::nullopt},
        {".cache/example/x", set({"firefox", "example"}), std::nullopt},
    };
    for (const auto &c : cases) {
        const QString path = home + QLatin1Char('/') + QString::fromUtf8(c.relative);
        EXPECT_EQ(runningOwnerBundleID(path, c.running), c.owner) << c.relative;
    }
}

TEST(RunningApplicationsList, KnownApplicationExecutables)
{
    const struct
    {
        const char *exe;
        std::optional<QString> id;
    } cases[] = {
        {"/usr/lib/firefox-esr/firefox-esr", QStringLiteral("firefox-esr")},
        {"/usr/lib/firefox-esr/firefox-esr (deleted)", QStringLiteral("firefox-esr")},
        {"/home/me/opt/firefox/firefox", QStringLiteral("firefox")},
        {"/usr/lib/thunderbird/thunderbird", QStringLiteral("thunderbird")},
        {"/usr/lib/chromium/chromium", QStringLiteral("chromium")},
        {"/opt/google/chrome/chrome", QStringLiteral("google-chrome")},
        {"/opt/google/chrome-beta/chrome", QStringLiteral("google-chrome-beta")},
        {"/snap/chromium/2900/usr/lib/chromium-browser/chrome", QStringLiteral("chromium")},
        {"/opt/microsoft/msedge/msedge", QStringLiteral("microsoft-edge")},
        {"/opt/microsoft/msedge-dev/msedge", QStringLiteral("microsoft-edge-dev")},
        {"/opt/brave.com/brave/brave", QStringLiteral("brave-browser")},
        {"/usr/share/discord/Discord", QStringLiteral("discord")},
        {"/usr/share/code/code", QStringLiteral("code")},
        {"/usr/libexec/tracker-miner-fs-3", QStringLiteral("tracker-miner-fs-3")},
        {"/usr/bin/baloo_file", QStringLiteral("baloo_file")},
        {"/opt/other/chrome", std::nullopt},
        {"/usr/bin/firefoxx", std::nullopt},
        {"firefox", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RunningApplications::applicationIDFromExecutable(QString::fromUtf8(c.exe)), c.id) << c.exe;
}

// Debian's browser started from a terminal runs in the terminal's unit: it is known by its
// executable, and so are its content processes; it then vetoes cleaning its cache.
TEST_F(RunningApplicationsFixture, ARunningFirefoxKeepsItsCache)
{
    const QString procRoot = dir.path() + QStringLiteral("/proc");
    PolicyFakeProc proc(procRoot);
    const QByteArray terminalScope = "0::/user.slice/user@1000.service/app.slice/app-gnome-xterm-77.scope\n";
    proc.add({.pid = 10, .realUid = 1000, .comm = "xterm", .exe = "/usr/bin/xterm", .cgroup = terminalScope});
    proc.add({.pid = 11,
              .realUid = 1000,
              .comm = "firefox-esr",
              .exe = "/usr/lib/firefox-esr/firefox-esr",
              .cgroup = terminalScope});
    proc.add({.pid = 12,
              .realUid = 1000,
              .comm = "Isolated Web Co",
              .exe = "/usr/lib/firefox-esr/firefox-esr",
              .cgroup = terminalScope});
    ProcessTable::Options options;
    options.procRoot = procRoot;
    options.uid = 1000;
    const QSet<QString> running = runningApplicationBundleIDs(true, RunningApplications::list(options));
    EXPECT_EQ(running, set({"xterm", "firefox-esr"}));

    CleanerFixtureHome home;
    home.writeFile(QStringLiteral(".cache/mozilla/firefox/abcd.default-esr/cache2/entries/E1"));
    home.writeFile(QStringLiteral(".cache/mozilla/firefox/abcd.default-esr/startupCache/scriptCache.bin"));
    home.writeFile(QStringLiteral(".cache/chromium/Default/Cache/f"));
    CleanerFakeActivity activity;
    activity.runningApps = running;
    const CleanerEngine engine = home.engine(activity);
    const QList<JunkItem> items{
        home.item(QStringLiteral(".cache/mozilla/firefox/abcd.default-esr/cache2"), QStringLiteral("cache.firefox")),
        home.item(QStringLiteral(".cache/mozilla/firefox/abcd.default-esr/startupCache"),
                  QStringLiteral("cache.firefox")),
        home.item(QStringLiteral(".cache/chromium/Default"), QStringLiteral("cache.chromium")),
    };
    const QString firefoxRunning = formatText(cleanerText("App 正在运行（%@），跳过"), {QStringLiteral("firefox-esr")});
    const CleanPlan plan = engine.makePlan(items, running);
    ASSERT_EQ(plan.skipped.size(), 2);
    EXPECT_EQ(plan.skipped[0], (CleanPlan::Skip{items[0], firefoxRunning}));
    EXPECT_EQ(plan.skipped[1], (CleanPlan::Skip{items[1], firefoxRunning}));
    EXPECT_EQ(plan.allowed, QList<JunkItem>{items[2]});
    // Once the browser has quit, its cache may go.
    EXPECT_EQ(engine.makePlan(items, set({"xterm"})).allowed, items);
}
