// The installed application's trust in its daemons, judged by the real check on this machine's
// own layout rather than on folders of the test's own.

#include "Common/IndrovaWire.h"
#include "Common/SablewickWire.h"
#include "Services/IndrovaAvailability.h"
#include "Services/IndrovaClient.h"
#include "Services/SystemdUnits.h"
#include "Services/UninstallAuthorizationEnvironment.h"
#include "support/ProcessFixtures.h"
#include "support/ProtectedFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Check = std::function<bool(const std::string &path)>;

// One row per daemon, so that a single loop can put both through the same expectations; the name
// only labels a failure.
struct InstalledChecks
{
    const char *name;
    std::string unitFolder;
    Check isProtected;
    Check folderIsProtected;
};

// Indrova's two checks come from separate objects, its environment and its client options, while
// Sablewick's environment holds both.
std::vector<InstalledChecks> installedChecks()
{
    const IndrovaEnvironment indrova = IndrovaEnvironment::installed();
    const IndrovaClientOptions client = IndrovaClientOptions::installed();
    const auto sablewick = UninstallAuthorizationClient::Environment::installed();
    return {
        {"Indrova", indrova.unitFolder, indrova.isProtected, client.folderIsProtected},
        {"Sablewick", sablewick.unitFolder, sablewick.isProtected, sablewick.folderIsProtected},
    };
}

// Replaces the first occurrence only; a text without the placeholder comes back unchanged, which
// lets socket and service units share one path below.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    const auto at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

} // namespace

// Where units are installed on this machine (/lib/systemd/system on Debian 12, a path through
// root's link /lib -> usr/lib), the installed checks trust the folder, for any user.
TEST(InstalledTrust, TheUnitFolderOfThisMachineIsTrusted)
{
    for (const InstalledChecks &checks : installedChecks()) {
        struct stat info
        { };
        // The skip returns from the whole test, so a missing folder for the first daemon also
        // leaves the second unchecked.
        if (::stat(checks.unitFolder.c_str(), &info) != 0)
            GTEST_SKIP() << checks.unitFolder << " does not exist here";
        EXPECT_TRUE(checks.isProtected(checks.unitFolder)) << checks.name << ": " << checks.unitFolder;
        EXPECT_TRUE(checks.folderIsProtected(checks.unitFolder)) << checks.name << ": " << checks.unitFolder;
    }
}

// The shipped units in a merged-/usr layout of root's: found through "lib -> usr/lib" they pass
// the installed check; through a link of a user's they do not.
TEST(InstalledTrust, ShippedUnitsBehindRootsLinkPassTheInstalledCheck)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to own the layout";
    const std::string top = ProtectedFolder::make("merged-usr");
    if (top.empty())
        GTEST_SKIP() << "no protected folder to test in (/run)";
    const std::string real = top + "/usr/lib/systemd/system";
    std::filesystem::create_directories(real);
    // The modes of newly created folders depend on the umask, so they are set outright. The walk
    // goes up from system through systemd and lib to usr and stops before top, whose mode is left
    // alone.
    for (std::string folder = real; folder != top; folder = folder.substr(0, folder.find_last_of('/')))
        ::chmod(folder.c_str(), 0755);
    const std::string link = top + "/lib";
    // A relative target is resolved from the link's own folder, so top/lib leads to top/usr/lib
    // and not to the machine's /usr/lib.
    std::filesystem::create_symlink("usr/lib", link);
    // The same folder as real, but spelled through the link, so that the check meets the link on
    // its way.
    const std::string unitFolder = link + "/systemd/system";

    const std::string source = std::string(CORVANE_SOURCE_DIR) + "/Resources/systemd/";
    const std::string libexec = "/usr/libexec";
    // Service units are read from their .in templates and get the libexec folder filled in; socket
    // units are read as they are. A failed ASSERT in here leaves only the lambda, and the test
    // goes on.
    const auto place = [&](const std::string &unit, bool configured) {
        const auto text = readWholeFile(source + unit + (configured ? ".in" : ""));
        ASSERT_TRUE(text) << unit;
        ASSERT_TRUE(writeWholeFile(real + "/" + unit, replaced(*text, "@CMAKE_INSTALL_FULL_LIBEXECDIR@", libexec)));
    };
    place(indrovaSocketUnit, false);
    place(indrovaServiceUnit, true);
    place(sablewickSocketUnit, false);
    place(sablewickServiceUnit, true);

    // The daemon path is built from the same libexec that was written into the service unit,
    // giving /usr/libexec/Indrova.
    const SystemdUnits::UnitPair indrova{indrovaSocketUnit, indrovaServiceUnit, indrovaSocketPath,
                                         libexec + "/Indrova"};
    auto sablewick = UninstallAuthorizationClient::Environment::installed();
    // Set before units() is called, so that the pair is made from an environment that already
    // names this path.
    sablewick.daemonPath = libexec + "/Sablewick";
    const SystemdUnits::UnitPair sablewickUnits = sablewick.units();
    const Check check = IndrovaEnvironment::installed().isProtected;

    EXPECT_TRUE(SystemdUnits::unitPairValid(indrova, unitFolder, check));
    EXPECT_TRUE(SystemdUnits::unitPairValid(sablewickUnits, unitFolder, sablewick.isProtected));

    // lchown changes the owner of the link itself, where chown would follow it to usr/lib. Files,
    // folders and modes stay as they were when the pairs passed, so the link's owner alone
    // accounts for the refusal.
    ASSERT_EQ(::lchown(link.c_str(), 12345, 12345), 0);
    EXPECT_FALSE(SystemdUnits::unitPairValid(indrova, unitFolder, check)) << "a user's link";
    EXPECT_FALSE(SystemdUnits::unitPairValid(sablewickUnits, unitFolder, sablewick.isProtected)) << "a user's link";
    ProtectedFolder::remove(top);
}
