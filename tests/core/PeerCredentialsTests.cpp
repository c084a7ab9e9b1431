// Who is on the other end of a socket, and whether a file is one that only its owner (or
// root) could have put in place.

#include "Common/PeerAdmission.h"
#include "Common/PeerCredentials.h"
#include "support/ProtectedFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A folder of the test's own that the check trusts: the checkout's ancestors may not be (a
// clone under /tmp).
class ProtectedScratch
{
public:
    // make() may come back with an empty path where no suitable folder exists. A test must then
    // skip before it calls file(), which would otherwise write "/client" in the root folder.
    ProtectedScratch() : m_path(ProtectedFolder::make("peer")) { }
    ~ProtectedScratch() { ProtectedFolder::remove(m_path); }
    const std::string &path() const { return m_path; }
    // Gives back the full path of a one-byte file with exactly the mode asked for. The name may
    // contain folders, as in "usr/lib/units/a.service", but they must exist already.
    std::string file(const std::string &name, mode_t mode) const
    {
        const std::string path = m_path + "/" + name;
        // The unnamed stream closes at the end of this statement, so the byte is written before
        // the mode changes. The mode needs its own chmod because creation is subject to the umask:
        // with 022, a file asked for as 0775 would end up 0755 and no longer be group-writable.
        std::ofstream(path) << "x";
        ::chmod(path.c_str(), mode);
        return path;
    }

private:
    // Removed along with the object, so paths from file() hold only while it lives.
    std::string m_path;
};

TEST(PeerCredentials, SocketPeerIsThisProcess)
{
    int ends[2];
    // Both ends are made here, so the peer of either is this process and the expected pid and uid
    // are known without starting another one.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    // Asked while both ends are open but asserted after they are closed, so a failed assertion
    // leaves no descriptor behind.
    const auto identity = peerIdentity(ends[0]);
    ::close(ends[0]);
    ::close(ends[1]);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->pid, ::getpid());
    EXPECT_EQ(identity->uid, ::getuid());
    // A descriptor that cannot be valid yields no identity, not one filled with defaults.
    EXPECT_FALSE(peerIdentity(-1));
}

TEST(PeerCredentials, OwnedAndProtectedChecksTheFileAndEveryFolderAbove)
{
    const ProtectedScratch scratch;
    if (scratch.path().empty())
        GTEST_SKIP() << "no protected folder to test in (runtime folder, /run or home)";
    const std::string mine = scratch.file("client", 0755);
    // Its folders belong to this user or to root, writable by neither group nor others.
    ASSERT_TRUE(isOwnedAndProtected(scratch.path(), ::getuid()));

    struct Case
    {
        const char *name;
        std::string path;
        bool expected;
    };
    // This and the next file each add a single write bit to 0755: 0775 sets only the group's
    // (020), 0757 only the others' (002). A check that forgot either bit fails exactly one case.
    const std::string groupWritable = scratch.file("group-writable", 0775);
    const std::string worldWritable = scratch.file("world-writable", 0757);
    const std::string link = scratch.path() + "/link";
    // The link belongs to whoever runs the test. Its target is the accepted file, so a refusal
    // comes from the link itself, and the expected result below turns on whether the test runs as
    // root.
    std::filesystem::create_symlink(mine, link);
    const std::string openFolder = scratch.path() + "/open";
    std::filesystem::create_directory(openFolder);
    ::chmod(openFolder.c_str(), 0777);
    // The file itself is 0755 and the caller's own, leaving the folder's 0777 as the only ground
    // for refusal.
    const std::string inOpenFolder = openFolder + "/client";
    std::ofstream(inOpenFolder) << "x";
    ::chmod(inOpenFolder.c_str(), 0755);
    // A protected folder to step into and back out of. It pairs with the open folder:
    // "inner/../client" and "open/../client" reach the same file, but only the second passes
    // through a folder that anyone may change.
    const std::string inner = scratch.path() + "/inner";
    std::filesystem::create_directory(inner);
    ::chmod(inner.c_str(), 0755);

    for (const Case &check :
         {Case{"protected file", mine, true}, Case{"group-writable file", groupWritable, false},
          Case{"world-writable file", worldWritable, false}, // Followed only where root made it.
          Case{"link", link, ::geteuid() == 0}, Case{"in a world-writable folder", inOpenFolder, false},
          Case{"missing", scratch.path() + "/missing", false}, Case{"relative", "client", false},
          Case{"empty", "", false},
          // Nothing lies below a file: a name, "/", "/." or "/.." after it fails as stat's ENOTDIR.
          Case{"a file followed by /", mine + "/", false}, Case{"a file followed by /.", mine + "/.", false},
          Case{"a file followed by /..", mine + "/..", false},
          Case{"a file followed by /../ and itself", mine + "/../client", false},
          Case{"a folder followed by /", scratch.path() + "/", true},
          Case{"a folder followed by /.", scratch.path() + "/.", true},
          Case{"back through ..", inner + "/../client", true},
          Case{"back through a world-writable folder", openFolder + "/../client", false}}) {
        EXPECT_EQ(isOwnedAndProtected(check.path, ::getuid()), check.expected) << check.name;
    }
    // Any uid but the caller's will do: 12345, or 12346 if the caller happens to be 12345.
    const uid_t someoneElse = ::getuid() == 12345 ? 12346 : 12345;
    EXPECT_FALSE(isOwnedAndProtected(mine, someoneElse)) << "the file must be the owner's";
    EXPECT_FALSE(isOwnedAndProtected("/tmp", 0)) << "world-writable, sticky or not";
    // Where the plain path is not accepted, the refusals below would hold for another reason and
    // prove nothing, so they are tried only after it passes.
    if (isOwnedAndProtected("/etc/passwd", 0)) {
        for (const char *below : {"/etc/passwd/", "/etc/passwd/.", "/etc/passwd/..", "/etc/passwd/../passwd"})
            EXPECT_FALSE(isOwnedAndProtected(below, 0)) << below;
    }
}

TEST(PeerCredentials, RootOwnedFoldersAboveAnotherOwnersFileAreTrusted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand a file to another user";
    const ProtectedScratch scratch;
    if (scratch.path().empty())
        GTEST_SKIP() << "no protected folder to test in (runtime folder, /run or home)";
    const std::string theirs = scratch.file("theirs", 0755);
    // The number needs no account behind it, since root can give a file to any uid.
    ASSERT_EQ(::chown(theirs.c_str(), 12345, 12345), 0);
    EXPECT_TRUE(isOwnedAndProtected(theirs, 12345)) << "root's folders above are fine";
    EXPECT_FALSE(isOwnedAndProtected(theirs, 0)) << "but the file must be root's for root";

    // A folder of a third user above the file is not.
    const std::string folder = scratch.path() + "/third";
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 0755);
    // 23456 is neither root nor the owner asked about. The file inside goes to 12345 with mode
    // 0755, so only this folder can cause the refusal.
    ASSERT_EQ(::chown(folder.c_str(), 23456, 23456), 0);
    const std::string inside = folder + "/theirs";
    std::ofstream(inside) << "x";
    ::chmod(inside.c_str(), 0755);
    ASSERT_EQ(::chown(inside.c_str(), 12345, 12345), 0);
    EXPECT_FALSE(isOwnedAndProtected(inside, 12345));
}

// Debian 12's merged /usr: /lib, /bin and /sbin are root's links into /usr, and what lies
// behind them is trusted as it is behind /usr. Holds for any user.
TEST(PeerCredentials, TheSystemsOwnLinksIntoUsrAreFollowed)
{
    struct stat info
    { };
    // lstat describes the link itself; stat would follow it and S_ISLNK could not hold.
    if (::lstat("/lib", &info) != 0 || !S_ISLNK(info.st_mode))
        GTEST_SKIP() << "/lib is no link on this machine";
    for (const char *folder : {"/lib/systemd/system", "/bin/sh", "/sbin", "/lib"}) {
        // Resolves every link first. Asserting on the real path separates a machine whose target
        // is not protected from a failure to follow the link.
        const std::string real = std::filesystem::canonical(folder).string();
        ASSERT_TRUE(isOwnedAndProtected(real, 0)) << real;
        EXPECT_TRUE(isOwnedAndProtected(folder, 0)) << folder;
    }
}

// Where a link lies and whose it is decides: a root link in a folder only root may change is
// followed and its target judged the same way; any other link refuses.
TEST(PeerCredentials, ALinkIsFollowedOnlyWhereOnlyRootCouldHaveMadeIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to own the links";
    const ProtectedScratch scratch;
    if (scratch.path().empty())
        GTEST_SKIP() << "no protected folder to test in (/run)";
    // The scratch folder's path, not the user; links and folders below are named relative to it.
    const std::string root = scratch.path();
    // Only the last folder gets the mode and owner given. Parents made on the way, such as usr and
    // usr/lib, belong to root and take their mode from the umask. The check inside is an EXPECT
    // because an ASSERT cannot be used in a lambda that returns a value.
    const auto folder = [&](const std::string &name, mode_t mode, uid_t uid = 0) {
        const std::string path = root + "/" + name;
        std::filesystem::create_directories(path);
        ::chmod(path.c_str(), mode);
        EXPECT_EQ(::lchown(path.c_str(), uid, uid), 0);
        return path;
    };
    // The target is stored as written and need not exist, which the loop and the dangling link
    // rely on. A relative one is read from the folder holding the link, hence "../usr/lib" for
    // links one level down. lchown changes the link's own owner; chown would change the target's.
    const auto link = [&](const std::string &name, const std::string &target, uid_t uid = 0) {
        const std::string path = root + "/" + name;
        std::filesystem::create_symlink(target, path);
        EXPECT_EQ(::lchown(path.c_str(), uid, uid), 0);
        return path;
    };
    folder("usr/lib/units", 0755);
    const std::string unit = scratch.file("usr/lib/units/a.service", 0644);
    scratch.file("usr/lib/units/open.service", 0666);
    const std::string theirs = scratch.file("usr/lib/units/theirs", 0755);
    ASSERT_EQ(::chown(theirs.c_str(), 12345, 12345), 0);
    link("lib", "usr/lib");
    link("absolute", root + "/usr/lib");
    link("chain", "lib");
    link("alias.service", "lib/units/a.service");
    link("dotted", "./usr/../usr/lib/");
    // Lies in root's folder and differs from "lib" only in its owner, so the owner alone decides.
    link("users", "usr/lib", 12345);
    // Sticky and world-writable, like /tmp. The link put in it is root's, leaving the folder as
    // the reason to refuse.
    folder("open", 01777);
    link("open/lib", "../usr/lib");
    // The folder is 0755 but its owner can still replace entries in it, so a link there proves
    // nothing about root even when root owns it.
    folder("home", 0755, 12345);
    link("home/lib", "../usr/lib");
    // Root's folder inside the user's: stepping back from it with ".." must bring back the owner
    // of home, not keep root as the last owner seen.
    folder("home/roots", 0755);
    folder("usr/lib/units/theirs-folder", 0755, 12345);
    link("usr/lib/units/here", ".");
    // Leads to usr/lib, so "up/units/a.service" comes back to the same unit by way of its parent.
    link("usr/lib/units/up", "..");
    link("usr/lib/units/file-as-folder", "a.service/");
    link("loop-a", "loop-b");
    link("loop-b", "loop-a");
    link("dangling", "usr/nothing");

    struct Case
    {
        const char *name;
        std::string path;
        uid_t owner;
        bool expected;
    };
    for (const Case &check : {
             // Shows that the unit passes with no link involved, so the refusals of links to it
             // below are down to the links.
             Case{"the real path", unit, 0, true},
             Case{"through a relative link of root's", root + "/lib/units/a.service", 0, true},
             Case{"the folder behind the link", root + "/lib/units", 0, true},
             Case{"through an absolute link", root + "/absolute/units/a.service", 0, true},
             Case{"through a link to a link", root + "/chain/units/a.service", 0, true},
             Case{"a link as the last name", root + "/alias.service", 0, true},
             Case{"a link with . and ..", root + "/dotted/units/a.service", 0, true},
             Case{"its target is judged too", root + "/lib/units/open.service", 0, false},
             Case{"a user's link", root + "/users/units/a.service", 0, false},
             Case{"in a sticky world-writable folder", root + "/open/lib/units/a.service", 0, false},
             Case{"directly, another owner's file", theirs, 12345, true},
             Case{"root's link in a folder its owner may change", root + "/home/lib/units/theirs", 12345, false},
             // ".." takes the owner of the folder it reaches: the link beside is still in a
             // folder its owner may change.
             Case{"the same link reached back through ..", root + "/home/roots/../lib/units/theirs", 12345, false},
             // What a last ".." or a link to "." or ".." reaches is judged as the file itself.
             Case{"a last .. reaching root's folder", root + "/usr/lib/units/theirs-folder/..", 12345, false},
             Case{"a last .. reaching the owner's folder", root + "/home/roots/..", 12345, true},
             Case{"a link to . in root's folder", root + "/usr/lib/units/here", 12345, false},
             Case{"a link to .. in root's folder", root + "/usr/lib/units/up", 12345, false},
             Case{"a link to . for root", root + "/usr/lib/units/here", 0, true},
             Case{"a link to .. for root", root + "/usr/lib/units/up/units/a.service", 0, true},
             Case{"a link to a file as a folder", root + "/usr/lib/units/file-as-folder", 0, false},
             Case{"a link to a file followed by /", root + "/alias.service/", 0, false},
             Case{"a loop", root + "/loop-a", 0, false},
             Case{"a dangling link", root + "/dangling", 0, false},
         })
        EXPECT_EQ(isOwnedAndProtected(check.path, check.owner), check.expected) << check.name;
}

} // namespace

// Each refusal on its own: a check that hid behind another would go unnoticed.
TEST(PeerCredentials, ExecutableVerdictRefusesEachMismatchAlone)
{
    const std::string client = "/usr/bin/Corvane";
    struct stat file
    { };
    file.st_mode = S_IFREG | 0755;
    // The values are arbitrary; what counts is that both copies share them until a case changes
    // one.
    file.st_dev = 8;
    file.st_ino = 42;
    struct Case
    {
        const char *name;
        std::string link;
        // Edits either copy before the comparison. std::function lets lambdas of different types
        // share one column.
        std::function<void(struct stat &running, struct stat &installed)> change;
        PeerVerdict expected;
    };
    // Each refused case departs from the first in one respect. " (deleted)" is what Linux appends
    // to a process's exe link once its file is unlinked, and the "2" catches a comparison by
    // prefix. The link and folder cases keep device and inode equal, so only the file type can
    // refuse them.
    const Case cases[] = {
        {"the installed image", client, [](auto &, auto &) {}, PeerVerdict::admitted},
        {"another path", "/usr/bin/true", [](auto &, auto &) {}, PeerVerdict::notClient},
        {"a replaced image", client + " (deleted)", [](auto &, auto &) {}, PeerVerdict::notClient},
        {"a longer path", client + "2", [](auto &, auto &) {}, PeerVerdict::notClient},
        {"another inode", client, [](auto &running, auto &) { running.st_ino = 43; }, PeerVerdict::notClient},
        {"another device", client, [](auto &running, auto &) { running.st_dev = 9; }, PeerVerdict::notClient},
        {"a link at the path", client, [](auto &, auto &installed) { installed.st_mode = S_IFLNK | 0777; },
         PeerVerdict::notClient},
        {"a folder at the path", client, [](auto &, auto &installed) { installed.st_mode = S_IFDIR | 0755; },
         PeerVerdict::notClient},
    };
    for (const Case &c : cases) {
        // Fresh copies for each case, so that one case's change does not carry into the next.
        struct stat running = file;
        struct stat installed = file;
        c.change(running, installed);
        EXPECT_EQ(executableVerdict(c.link, running, installed, client), c.expected) << c.name;
    }
}
