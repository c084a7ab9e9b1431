/*
 * Covers the way of a setting from the store to its readers and to the system. An AppSettings
 * works on a UserDefaults store: setters write to it, and a second AppSettings on the same store
 * shows what was really kept. Effects outside the store, such as appearance, notifications and the
 * login item, go through SystemAdapters, where a fixture puts recorders. Tests about folders
 * replace the home folder for their own scope, because the folder lists are built from it.
 */
#include "Models/AppSettings.h"
#include "Platform/HomeFolder.h"
#include "Platform/NativePath.h"
#include "Platform/SystemAdapters.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Policy, activation and appearance calls share one list, so a test can check their order across
// the three methods and not just their number.
struct RecordingApplication : ApplicationAdapter
{
    QStringList calls;
    bool accessory = false;
    void setActivationPolicy(bool value) override
    {
        // Kept besides the log so that isAccessory answers with the last policy set.
        accessory = value;
        calls << (value ? "accessory" : "regular");
    }
    bool isAccessory() const override { return accessory; }
    void activateIgnoringOtherApps() override { calls << "activate"; }
    void setAppearance(bool followSystem) override { calls << (followSystem ? "system" : "dark"); }
};

struct RecordingNotifications : NotificationAdapter
{
    int requests = 0;
    void requestAuthorization() override { ++requests; }
};

// Plays the system's login item. The outcome of a change and the status reported are set
// separately by the test; registering does not alter the status.
struct ScriptedLoginItem : LoginItemService
{
    // No value means that the change succeeds; a text is returned as the error of both registering
    // and unregistering.
    std::optional<QString> failure;
    Status reported = Status::notRegistered;
    QStringList calls;
    std::optional<QString> registerItem() override
    {
        calls << "register";
        return failure;
    }
    std::optional<QString> unregisterItem() override
    {
        calls << "unregister";
        return failure;
    }
    Status status() const override { return reported; }
};

// Installs recording adapters for one test and removes them afterwards.
struct AppSettingsSideEffects : ::testing::Test
{
    RecordingApplication app;
    RecordingNotifications notifications;
    ScriptedLoginItem loginItem;
    void SetUp() override
    {
        // Runs before the test body, and so before any AppSettings exists. That matters because
        // creating one already applies the appearance, which the recorder must see.
        SystemAdapters::setApplication(&app);
        SystemAdapters::setNotifications(&notifications);
        SystemAdapters::setLoginItem(&loginItem);
    }
    void TearDown() override
    {
        // The adapters are members of this fixture and are passed as plain pointers. They must be
        // taken out before the fixture is destroyed, or later tests would call into dead objects.
        SystemAdapters::setApplication(nullptr);
        SystemAdapters::setNotifications(nullptr);
        SystemAdapters::setLoginItem(nullptr);
    }
};
} // namespace

TEST(AppSettings, EmptyStoreGivesEveryDefault)
{
    // Made without a file name, so it holds none of the settings and each getter below has to
    // supply its default.
    UserDefaults store;
    AppSettings settings(store);
    EXPECT_EQ(settings.largeFileThresholdMB(), 500);
    EXPECT_EQ(settings.largeFileMinAgeDays(), 30);
    EXPECT_EQ(settings.largeFileRootTexts(), (QStringList{"desktop", "downloads", "movies"}));
    EXPECT_TRUE(settings.duplicateRoots().isEmpty());
    EXPECT_TRUE(settings.scanAppLeftovers());
    EXPECT_FALSE(settings.includeContainers());
    EXPECT_FALSE(settings.menuBarOnly());
    EXPECT_FALSE(settings.diskAlertEnabled());
    EXPECT_EQ(settings.diskAlertThresholdGB(), 10);
    EXPECT_FALSE(settings.launchAtLogin());
    EXPECT_FALSE(settings.launchAtLoginError().has_value());
    EXPECT_EQ(settings.panelStyle(), PanelStyle::cards);
    EXPECT_EQ(settings.menuBarMetric(), MenuBarMetric::cpu);
    EXPECT_EQ(settings.appSkin(), AppSkin::classic);
    EXPECT_TRUE(settings.customScanRules().isEmpty());
    EXPECT_TRUE(settings.scanExclusions().isEmpty());
    EXPECT_TRUE(settings.disabledBuiltinRules().isEmpty());
    // Modules are listed in a fixed order of their own, not alphabetically: "power" stands before
    // "storage" and "vpn" comes last.
    EXPECT_EQ(settings.menuBarMonitorModuleTexts(),
              (QStringList{"cpu", "memory", "network", "power", "storage", "vpn"}));
    // 500 MB times 1048576 bytes is 524288000, so a megabyte counts as 1024 times 1024 bytes.
    EXPECT_EQ(settings.scanSettings().largeFileThresholdBytes, 524288000);
}

TEST(AppSettings, StoredValuesReadBackByType)
{
    // A value of the wrong type gives the default and is not converted: the text "200" reads as
    // 500. A number must be whole, so 300.0 is accepted and 200.5 is not. Switches take numbers,
    // where 0 is off and 2 is on, but not the text "true". An empty list is a choice and stays
    // empty. Unknown names are dropped from a list, while an element that is not text rejects the
    // whole list and brings back the default.
    const struct
    {
        const char *key;
        QVariant stored;
        // Wraps each getter in a QVariant, so that numbers, switches, texts and lists fit into one
        // table.
        std::function<QVariant(const AppSettings &)> read;
        QVariant expected;
    } cases[] = {
        {"settings.largeFileThresholdMB", 200, [](auto &s) { return QVariant(s.largeFileThresholdMB()); }, 200},
        {"settings.largeFileThresholdMB", QString("500x"), [](auto &s) { return QVariant(s.largeFileThresholdMB()); },
         500},
        {"settings.largeFileThresholdMB", QString("200"), [](auto &s) { return QVariant(s.largeFileThresholdMB()); },
         500},
        {"settings.largeFileThresholdMB", 200.5, [](auto &s) { return QVariant(s.largeFileThresholdMB()); }, 500},
        {"settings.largeFileThresholdMB", 300.0, [](auto &s) { return QVariant(s.largeFileThresholdMB()); }, 300},
        {"settings.scanAppLeftovers", 0, [](auto &s) { return QVariant(s.scanAppLeftovers()); }, false},
        {"settings.scanAppLeftovers", 2, [](auto &s) { return QVariant(s.scanAppLeftovers()); }, true},
        {"settings.includeContainers", true, [](auto &s) { return QVariant(s.includeContainers()); }, true},
        {"settings.includeContainers", QString("true"), [](auto &s) { return QVariant(s.includeContainers()); }, false},
        {"settings.appSkin", QString("Classic"), [](auto &s) { return QVariant(s.appSkinText()); }, QString("classic")},
        {"settings.appSkin", QString("steam"), [](auto &s) { return QVariant(s.appSkinText()); }, QString("steam")},
        {"settings.appSkin", 3, [](auto &s) { return QVariant(s.appSkinText()); }, QString("classic")},
        {"settings.panelStyle", QString("ring"), [](auto &s) { return QVariant(s.panelStyleText()); }, QString("ring")},
        {"settings.menuBarMetric", QString("VPN"), [](auto &s) { return QVariant(s.menuBarMetricText()); },
         QString("cpu")},
        {"settings.largeFileRoots", QVariantList{}, [](auto &s) { return QVariant(s.largeFileRootTexts()); },
         QStringList{}},
        {"settings.largeFileRoots", QVariantList{"movies", "nonsense"},
         [](auto &s) { return QVariant(s.largeFileRootTexts()); }, QStringList{"movies"}},
        {"settings.largeFileRoots", QVariantList{"movies", 3}, [](auto &s) { return QVariant(s.largeFileRootTexts()); },
         QStringList{"desktop", "downloads", "movies"}},
        {"settings.monitorModules", QVariantList{}, [](auto &s) { return QVariant(s.menuBarMonitorModuleTexts()); },
         QStringList{}},
        {"settings.monitorModules", QVariantList{"trends", "cpu", "x"},
         [](auto &s) { return QVariant(s.menuBarMonitorModuleTexts()); }, QStringList{"cpu", "trends"}},
        {"settings.duplicateRoots", QVariantList{"/b", "/a"}, [](auto &s) { return QVariant(s.duplicateRoots()); },
         QStringList{"/b", "/a"}},
        {"settings.disabledBuiltinRules", QString("x"), [](auto &s) { return QVariant(s.disabledBuiltinRuleList()); },
         QStringList{}},
    };
    for (const auto &c : cases) {
        // A new store for each case keeps an earlier key from affecting the next one. The value is
        // stored before the AppSettings is built on it.
        UserDefaults store;
        store.setObject(c.key, c.stored);
        AppSettings settings(store);
        EXPECT_EQ(c.read(settings), c.expected) << c.key << " " << c.stored.toString().toStdString();
    }
}

TEST(AppSettings, BadFolderRuleDataGivesEmptyListAndStaysUntilAssigned)
{
    UserDefaults store;
    // Valid JSON, but the entry has three keys, while the rule built below takes four values. It
    // must count as bad data and not be filled up with a guess.
    const QByteArray bad = R"([{"id":"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0","path":"/x","minAgeDays":3}])";
    store.setData("settings.customScanRules", bad);
    AppSettings settings(store);
    EXPECT_TRUE(settings.customScanRules().isEmpty());
    // Reading leaves the stored bytes alone, so data that cannot be read is not lost merely by
    // starting the program.
    EXPECT_EQ(store.object("settings.customScanRules").toByteArray(), bad);

    CustomScanRule rule{QUuid::createUuid(), "/tmp/x", 7, true};
    // The first assignment replaces the bad data, and a fresh AppSettings then reads the rule back
    // unchanged.
    settings.setCustomScanRules({rule});
    AppSettings reread(store);
    ASSERT_EQ(reread.customScanRules().size(), 1);
    EXPECT_EQ(reread.customScanRules().first(), rule);
}

TEST(AppSettings, StoredSetsAreSortedAndRoundTrip)
{
    UserDefaults store;
    AppSettings settings(store);
    // Rules and modules are sets without an order, so they are stored sorted by text and the same
    // set gives the same stored list. Duplicate folders are a list whose order belongs to the
    // user, so "/z" stays before "/a".
    settings.setDisabledBuiltinRules({"z.rule", "a.rule", "m.rule"});
    settings.setMenuBarMonitorModules({MonitorModule::vpn, MonitorModule::battery});
    settings.setDuplicateRoots({"/z", "/a"});
    EXPECT_EQ(store.object("settings.disabledBuiltinRules").toStringList(),
              (QStringList{"a.rule", "m.rule", "z.rule"}));
    EXPECT_EQ(store.object("settings.monitorModules").toStringList(), (QStringList{"battery", "vpn"}));
    EXPECT_EQ(store.object("settings.duplicateRoots").toStringList(), (QStringList{"/z", "/a"}));
    ScanExclusion exclusion{QUuid::createUuid(), "/tmp/keep", true};
    settings.setScanExclusions({exclusion});
    AppSettings reread(store);
    EXPECT_EQ(reread.scanExclusions(), QList<ScanExclusion>{exclusion});
    EXPECT_EQ(reread.menuBarMonitorModules(), (QSet<MonitorModule>{MonitorModule::vpn, MonitorModule::battery}));
}

// Folders whose names are not UTF-8 come back from the settings file as the same text, so
// that they name the same bytes.
TEST(AppSettings, FoldersWhoseNamesAreNotUtf8SurviveTheSettingsFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("defaults.json");
    // The bytes E9, FF and FE do not form valid UTF-8 here, so decode has to represent them by
    // escapes in the text.
    const QString odd = NativePath::decode("/home/u/caf\xe9/\xff\xfe");
    // Makes sure the sample really contains escapes; without them the test would pass and prove
    // nothing.
    ASSERT_TRUE(NativePath::hasEscapes(odd));
    const ScanExclusion exclusion{QUuid::createUuid(), odd, true};
    const CustomScanRule rule{QUuid::createUuid(), odd, 3, true};
    {
        // The inner scope destroys the first store before the second one opens the same file. What
        // is read afterwards can therefore come only from the file, not from memory.
        UserDefaults store(file);
        AppSettings settings(store);
        settings.setScanExclusions({exclusion});
        settings.setCustomScanRules({rule});
        settings.setDuplicateRoots({odd});
    }
    UserDefaults store(file);
    AppSettings reread(store);
    EXPECT_EQ(reread.scanExclusions(), QList<ScanExclusion>{exclusion});
    EXPECT_EQ(reread.customScanRules(), QList<CustomScanRule>{rule});
    EXPECT_EQ(reread.duplicateRoots(), QStringList{odd});
}

TEST(AppSettings, ScanSettingsLeaveOutMissingLargeFileFolders)
{
    QTemporaryDir home;
    // Downloads is the only one of the three default folders that exists here, so Desktop and
    // Movies have to drop out of the scan.
    QDir(home.path()).mkpath("Downloads");
    // Must outlive the calls below, which look up the home folder. The name is allowed because
    // override is a keyword only in certain places.
    HomeFolder::ScopedOverride override(home.path());
    UserDefaults store;
    AppSettings settings(store);
    // Folders chosen for the duplicate search are passed on even when they do not exist; only the
    // large file folders are filtered.
    settings.setDuplicateRoots({"/no/such/folder"});
    const ScanSettings scan = settings.scanSettings();
    EXPECT_EQ(scan.largeFileRoots, QStringList{home.path() + "/Downloads"});
    EXPECT_EQ(scan.duplicateRoots, QStringList{"/no/such/folder"});
    // The filter works on the scan's copy. The setting keeps all three names, so a folder that
    // appears later is scanned again.
    EXPECT_EQ(settings.largeFileRootTexts(), (QStringList{"desktop", "downloads", "movies"}));
}

// On Linux the personal folders also go by their XDG names, localised in user-dirs.dirs.
TEST(AppSettings, LargeFileFoldersIncludeTheXdgPersonalFolders)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    HomeFolder::ScopedOverride override(home.path());
    const QString h = home.path() + QLatin1Char('/');
    // With no user-dirs.dirs file, movies stands for two folders, Movies and Videos, while the
    // other two give one each. Missing folders are still listed here; scanSettings is what removes
    // them.
    EXPECT_EQ(AppSettings::largeFileRootURLs(defaultLargeFileRoots()),
              (QStringList{h + "Downloads", h + "Desktop", h + "Movies", h + "Videos"}));

    QDir(home.path()).mkpath(".config");
    QFile file(h + ".config/user-dirs.dirs");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // $HOME stands for the home folder. The downloads entry adds a second folder after Downloads,
    // the desktop entry repeats the usual one and so adds nothing, and the videos entry takes the
    // place of Videos.
    file.write("XDG_DOWNLOAD_DIR=\"$HOME/下载\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
               "XDG_VIDEOS_DIR=\"$HOME/视频\"\nXDG_PICTURES_DIR=\"/elsewhere/Pictures\"\n");
    // Closing writes out the buffered text, so that the lookup below reads the full file.
    file.close();
    EXPECT_EQ(AppSettings::largeFileRootURLs(defaultLargeFileRoots()),
              (QStringList{h + "Downloads", h + "下载", h + "Desktop", h + "Movies", h + "视频"}));
    // The file names a pictures folder outside the home folder, which is ignored, so only the
    // usual one remains.
    EXPECT_EQ(AppSettings::largeFileRootURLs({LargeFileRoot::pictures}), QStringList{h + "Pictures"});

    // Creates the named folders but neither Downloads nor Movies, so exactly those two vanish from
    // the scan while the order of the rest is kept.
    for (const char *folder : {"下载", "Desktop", "视频"})
        QDir(home.path()).mkpath(QString::fromUtf8(folder));
    UserDefaults store;
    AppSettings settings(store);
    EXPECT_EQ(settings.scanSettings().largeFileRoots, (QStringList{h + "下载", h + "Desktop", h + "视频"}));
}

TEST(AppSettings, ThresholdProductSaturates)
{
    UserDefaults store;
    // The number is too large for an int and must be held at 2147483647, not wrapped to a negative
    // value.
    store.setInteger("settings.largeFileThresholdMB", std::numeric_limits<qint64>::max());
    AppSettings settings(store);
    EXPECT_EQ(settings.largeFileThresholdMB(), std::numeric_limits<int>::max());
    // The cast comes before the multiplication, so the product is computed in 64 bits: 2147483647
    // times 1048576 is 2251799812636672, which fits.
    EXPECT_EQ(settings.scanSettings().largeFileThresholdBytes, qint64(std::numeric_limits<int>::max()) * 1048576);
}

TEST_F(AppSettingsSideEffects, SideEffectsFollowEachAssignment)
{
    UserDefaults store;
    AppSettings settings(store);
    EXPECT_EQ(app.calls, QStringList{"system"}); // appearance applied once at creation
    app.calls.clear();

    settings.setAppSkin(AppSkin::cyberpunk);
    settings.setAppSkin(AppSkin::cyberpunk); // same value: written and applied again
    settings.setAppSkin(AppSkin::precision);
    // Precision asks for the system's appearance although it is not the default skin, while
    // cyberpunk forces dark.
    EXPECT_EQ(app.calls, (QStringList{"dark", "dark", "system"}));
    app.calls.clear();

    // Switching on only changes the policy. Switching off restores the regular policy first and
    // then activates the app.
    settings.setMenuBarOnly(true);
    settings.setMenuBarOnly(false);
    EXPECT_EQ(app.calls, (QStringList{"accessory", "regular", "activate"}));

    settings.setDiskAlertEnabled(true);
    settings.setDiskAlertEnabled(false);
    settings.setDiskAlertEnabled(true);
    // Permission is asked for only when the alert is switched on. On, off and on again makes two
    // requests.
    EXPECT_EQ(notifications.requests, 2);
    EXPECT_TRUE(store.object("settings.diskAlertEnabled").toBool());
}

TEST_F(AppSettingsSideEffects, FailedLoginItemChangeFollowsTheSystem)
{
    UserDefaults store;
    AppSettings settings(store);
    // The change is refused and the system does not report the item as enabled, so the setting
    // must fall back to off although true was assigned.
    loginItem.failure = QStringLiteral("refused");
    loginItem.reported = LoginItemService::Status::requiresApproval;
    settings.setLaunchAtLogin(true);
    EXPECT_EQ(loginItem.calls, QStringList{"register"}); // the sync assignment does not apply again
    EXPECT_FALSE(settings.launchAtLogin());
    EXPECT_EQ(settings.launchAtLoginError(), std::optional<QString>("refused"));
    // The stored value is corrected too, so the next start does not claim a login item that was
    // refused.
    EXPECT_FALSE(store.object("settings.launchAtLogin").toBool());

    // The reported status still says that approval is required. The setting nevertheless stays on,
    // so after a successful change the status does not overrule it, and the old error is cleared.
    loginItem.failure.reset();
    settings.setLaunchAtLogin(true);
    EXPECT_TRUE(settings.launchAtLogin());
    EXPECT_FALSE(settings.launchAtLoginError().has_value());
}
