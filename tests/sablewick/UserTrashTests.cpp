// The daemon's Trash work in this process: the guards between a check and the rename that
// follows it (swaps through test hooks), the same-file-system rule (a mount in a private
// mount namespace), the top-directory Trash, and the shared Trash and name rules.

#include "daemon/ChildDaemon.h"
#include "sablewick/SablewickFiles.h"

#include "Common/TrashRules.h"
#include "Sablewick/UserTrash.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct UserTrashTest : ::testing::Test
{
    TemporaryFolder folder;
    std::string home = folder.path() + "/home";
    std::string trash = home + "/.local/share/Trash";
    std::string files = trash + "/files";
    std::string records = folder.path() + "/records";
    std::string applications = folder.path() + "/Applications";
    UserAccount account{::getuid(), ::getgid(), home};

    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        fs::create_directories(files);
        fs::create_directories(applications);
        ASSERT_EQ(::mkdir(records.c_str(), 0700), 0);
    }

    std::optional<UserTrash> open(const TrashRules::TrashFolder &where)
    {
        auto opened = UserTrash::open(account, where, records);
        if (const auto *error = std::get_if<std::string>(&opened)) {
            ADD_FAILURE() << *error;
            return std::nullopt;
        }
        return std::move(std::get<UserTrash>(opened));
    }
    std::optional<UserTrash> openHome() { return open(TrashRules::homeTrash(home, "")); }
};

TEST_F(UserTrashTest, AnEntrySwappedBeforeItIsSetAsideIsNotDeleted)
{
    writeAll(files + "/entry", "confirmed");
    const UninstallIdentity confirmed = identityOf(files + "/entry");
    auto trash = openHome();
    ASSERT_TRUE(trash);
    // Between the checks and the rename the confirmed entry goes and another takes its name.
    trash->setHooks({[&](const std::string &name) {
                         fs::rename(files + "/" + name, folder.path() + "/moved-away");
                         writeAll(files + "/" + name, "swapped in");
                     },
                     {}});
    const auto failure = trash->deleteEntry("entry", confirmed);
    ASSERT_TRUE(failure);
    EXPECT_EQ(readAll(files + "/entry"), "swapped in") << "put back under its name";
    EXPECT_EQ(readAll(folder.path() + "/moved-away"), "confirmed");
    EXPECT_TRUE(fs::is_empty(records));
    for (const auto &entry : fs::directory_iterator(files))
        EXPECT_EQ(entry.path().filename(), "entry");
}

TEST_F(UserTrashTest, AnEntryOnAnotherFileSystemIsNotDeleted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    fs::create_directories(files + "/mounted");
    // In a child with mounts of its own: a small file system mounted on the entry.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", (files + "/mounted").c_str(), "tmpfs", 0, "size=1m") != 0)
            ::_exit(77);
        writeAll(files + "/mounted/inside", "keep");
        const auto identity = UninstallIdentity::capture(files + "/mounted");
        auto opened = UserTrash::open(account, TrashRules::homeTrash(home, ""), records);
        if (!identity || opened.index() != 0)
            ::_exit(2);
        const auto failure = std::get<UserTrash>(opened).deleteEntry("mounted", *identity);
        if (!failure || failure->find("another file system") == std::string::npos)
            ::_exit(3);
        if (readAll(files + "/mounted/inside") != "keep")
            ::_exit(4);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no Trash, 3: not refused as another file system, 4: contents gone";
    EXPECT_TRUE(exists(files + "/mounted"));
}

TEST_F(UserTrashTest, WhatArrivesInTheTrashInsteadOfTheBundleIsNotPutBack)
{
    fs::create_directories(applications + "/Tool.app/Contents");
    const UninstallIdentity confirmed = identityOf(applications + "/Tool.app");
    fs::create_directories(folder.path() + "/users-own.app");
    writeAll(folder.path() + "/users-own.app/payload", "not for /Applications");
    auto trash = openHome();
    ASSERT_TRUE(trash);
    // Right after the move the user swaps a folder of theirs in under the Trash name.
    trash->setHooks({{}, [&](const std::string &trashName) {
                         fs::rename(files + "/" + trashName, files + "/bundle-elsewhere");
                         fs::rename(folder.path() + "/users-own.app", files + "/" + trashName);
                     }});
    const auto outcome = trash->moveIn(applications + "/Tool.app", confirmed, "Tool-X.app", applications);
    ASSERT_EQ(outcome.index(), 1u);
    EXPECT_NE(std::get<1>(outcome).find("left at " + files + "/Tool-X.app"), std::string::npos) << std::get<1>(outcome);
    EXPECT_FALSE(exists(applications + "/Tool.app")) << "nothing was put into the applications folder";
    EXPECT_EQ(readAll(files + "/Tool-X.app/payload"), "not for /Applications");
    EXPECT_TRUE(exists(files + "/bundle-elsewhere/Contents"));
    EXPECT_TRUE(exists(home + "/.local/share/Trash/info/Tool-X.app.trashinfo")) << "what stays can be restored";

    // A link in the bundle's place is not the bundle either.
    fs::create_directories(applications + "/Back.app");
    const UninstallIdentity back = identityOf(applications + "/Back.app");
    struct stat bundle
    { };
    ASSERT_EQ(::lstat((applications + "/Back.app").c_str(), &bundle), 0);
    bool swapped = false;
    trash->setHooks({{}, [&](const std::string &trashName) {
                         // Gone at the first look, there again at the second.
                         if (!swapped) {
                             swapped = true;
                             fs::rename(files + "/" + trashName, folder.path() + "/aside");
                             ASSERT_EQ(::symlink("aside", (files + "/" + trashName).c_str()), 0);
                         }
                     }});
    const auto second = trash->moveIn(applications + "/Back.app", back, "Back-X.app", applications);
    ASSERT_EQ(second.index(), 1u);
    EXPECT_FALSE(exists(applications + "/Back.app")) << "a link is not the bundle";
    EXPECT_TRUE(exists(folder.path() + "/aside"));
}

TEST_F(UserTrashTest, TopDirectoryTrashes)
{
    const std::string top = folder.path() + "/top";
    const std::string id = std::to_string(::getuid());
    fs::create_directories(top + "/.Trash-" + id + "/files");
    fs::create_directories(applications + "/Tool.app");
    auto trash = open({top, ".Trash-" + id, false, true});
    ASSERT_TRUE(trash);
    EXPECT_EQ(trash->filesPath(), top + "/.Trash-" + id + "/files");
    const auto moved =
        trash->moveIn(applications + "/Tool.app", identityOf(applications + "/Tool.app"), "Tool-X.app", applications);
    ASSERT_EQ(moved.index(), 0u) << std::get<1>(moved);
    EXPECT_EQ(std::get<0>(moved), top + "/.Trash-" + id + "/files/Tool-X.app");
    struct stat info
    { };
    ASSERT_EQ(::stat((top + "/.Trash-" + id + "/info").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A shared ".Trash" counts only with the sticky bit and not as a link.
    fs::create_directories(top + "/.Trash/" + id + "/files");
    ASSERT_EQ(::chmod((top + "/.Trash").c_str(), 0777), 0);
    EXPECT_EQ(UserTrash::open(account, {top, ".Trash/" + id, true, true}, records).index(), 1u);
    ASSERT_EQ(::chmod((top + "/.Trash").c_str(), 01777), 0);
    EXPECT_TRUE(open({top, ".Trash/" + id, true, true}));
    fs::rename(top + "/.Trash", top + "/shared");
    ASSERT_EQ(::symlink("shared", (top + "/.Trash").c_str()), 0);
    EXPECT_EQ(UserTrash::open(account, {top, ".Trash/" + id, true, true}, records).index(), 1u);
    // Nor is the user's own Trash a link.
    fs::rename(top + "/.Trash-" + id, top + "/real");
    ASSERT_EQ(::symlink("real", (top + "/.Trash-" + id).c_str()), 0);
    EXPECT_EQ(UserTrash::open(account, {top, ".Trash-" + id, false, true}, records).index(), 1u);
}

TEST(TrashRules, NamesAndFolders)
{
    for (const char *name : {"Tool.app", "Tool.APP", "My.Tool.App", "名字.app"})
        EXPECT_TRUE(TrashRules::isApplicationBundleName(name)) << name;
    for (const std::string &name : {std::string(".app"), std::string("Tool"), std::string("Tool.apps"),
                                    std::string("a/b.app"), std::string("a\0.app", 6), std::string("Tool.ap")})
        EXPECT_FALSE(TrashRules::isApplicationBundleName(name)) << name;

    EXPECT_EQ(TrashRules::homeTrash("/home/u/", "/home/u/data").path(), "/home/u/data/Trash");
    EXPECT_EQ(TrashRules::homeTrash("/home/u", "/elsewhere").filesPath(), "/home/u/.local/share/Trash/files");
    EXPECT_EQ((TrashRules::TrashFolder{"/", ".Trash-7", false, true}.path()), "/.Trash-7");

    TemporaryFolder scratch;
    const std::string home = scratch.path() + "/home";
    fs::create_directories(home + "/Applications/Tool.app");
    // On the home's file system (the Trash still to be made): the home Trash.
    EXPECT_EQ(TrashRules::trashFolderFor(home + "/Applications/Tool.app", home, "", 1000),
              TrashRules::homeTrash(home, ""));
    EXPECT_FALSE(TrashRules::trashFolderFor(home + "/missing.app", home, "", 1000));
    // Elsewhere: the top of that file system (the process table's here).
    EXPECT_EQ(TrashRules::mountTopOf("/proc/self/fd"), std::optional<std::string>("/proc"));
    EXPECT_EQ(TrashRules::trashFolderFor("/proc/self", home, "", 1000),
              (TrashRules::TrashFolder{"/proc", ".Trash-1000", false, true}));
    EXPECT_EQ(TrashRules::mountTopOf("/"), std::optional<std::string>("/"));
}

} // namespace
