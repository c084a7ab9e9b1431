// The daemon's Trash work in this process: the guards between a check and the rename that
// follows it (swaps through test hooks), the same-file-system rule (a mount in a private
// mount namespace), the top-directory Trash, and the shared Trash and name rules.

#include "daemon/ChildDaemon.h"
#include "sablewick/SablewickFiles.h"
#include "support/ForkAlone.h"
#include "support/ImmutableFile.h"

#include "Common/TrashRules.h"
#include "Sablewick/UserTrash.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// A new folder that a child running as nobody can reach: under the temporary folder when
// others may search every folder from there up, else under /tmp. Empty when none can be made.
std::string reachableTemporaryFolder()
{
    const auto everyoneReaches = [](std::string path) {
        for (;;) {
            struct stat info
            { };
            if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !(info.st_mode & S_IXOTH))
                return false;
            if (path == "/")
                return true;
            path = fs::path(path).parent_path().string();
        }
    };
    std::error_code ignored;
    std::string base = fs::temp_directory_path(ignored).string();
    if (base.empty() || base.front() != '/' || !everyoneReaches(base))
        base = "/tmp";
    std::string pattern = base + "/trash-rules-XXXXXX";
    if (!::mkdtemp(pattern.data()) || ::chmod(pattern.c_str(), 0755) != 0)
        return {};
    return pattern;
}

// What `body` answers in a child process running as nobody (uid and gid 65534, no groups)
// when this process is root, else as this user; nothing when the child fails. The child is
// forked while no other thread runs.
std::optional<std::string> answerAsNobody(const std::function<std::string()> &body)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return std::nullopt;
    const pid_t child = forkWhenAlone();
    if (child == 0) {
        ::close(ends[0]);
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
                || ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(2);
        const std::string answer = body();
        ::_exit(::write(ends[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size()) ? 0 : 3);
    }
    ::close(ends[1]);
    std::string answer;
    char buffer[512];
    for (ssize_t got; child > 0 && (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<size_t>(got));
    ::close(ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return answer;
}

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
    const pid_t child = forkWhenAlone();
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
        if (!failure || !failure->error || failure->error->find("another file system") == std::string::npos)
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
    EXPECT_NE(std::get<1>(outcome).error.value_or("").find("left at " + files + "/Tool-X.app"), std::string::npos)
        << std::get<1>(outcome).error.value_or("");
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
    ASSERT_EQ(moved.index(), 0u) << std::get<1>(moved).error.value_or("");
    EXPECT_EQ(std::get<0>(moved), top + "/.Trash-" + id + "/files/Tool-X.app");
    struct stat info
    { };
    ASSERT_EQ(::stat((top + "/.Trash-" + id + "/info").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A shared ".Trash" counts only as a real folder with the sticky bit, and the user's folder
    // in it only as the user's own real folder; else the user's own Trash at the top is used.
    const TrashRules::TrashFolder shared{top, ".Trash/" + id, true, true};
    const std::string own = top + "/.Trash-" + id + "/files";
    const auto filesOf = [&](const TrashRules::TrashFolder &where) {
        auto opened = UserTrash::open(account, where, records);
        return opened.index() == 0 ? std::get<0>(opened).filesPath() : "refused: " + std::get<1>(opened);
    };
    fs::create_directories(top + "/.Trash/" + id + "/files");
    ASSERT_EQ(::chmod((top + "/.Trash").c_str(), 0777), 0);
    EXPECT_EQ(filesOf(shared), own) << "not sticky";
    ASSERT_EQ(::chmod((top + "/.Trash").c_str(), 01777), 0);
    EXPECT_EQ(filesOf(shared), top + "/.Trash/" + id + "/files");
    fs::rename(top + "/.Trash", top + "/shared");
    ASSERT_EQ(::symlink("shared", (top + "/.Trash").c_str()), 0);
    EXPECT_EQ(filesOf(shared), own) << "a link to a sticky folder";
    ASSERT_EQ(::unlink((top + "/.Trash").c_str()), 0);
    fs::rename(top + "/shared", top + "/.Trash");
    // Someone took the user's name in the shared folder: a link to a folder of the user's, or
    // (made by root) another user's folder.
    fs::rename(top + "/.Trash/" + id, top + "/.Trash/taken");
    ASSERT_EQ(::symlink("taken", (top + "/.Trash/" + id).c_str()), 0);
    EXPECT_EQ(filesOf(shared), own) << "a link in the user's name";
    if (::geteuid() == 0) {
        ASSERT_EQ(::unlink((top + "/.Trash/" + id).c_str()), 0);
        fs::create_directories(top + "/.Trash/" + id + "/files");
        ASSERT_EQ(::chown((top + "/.Trash/" + id).c_str(), 4242, 4242), 0);
        EXPECT_EQ(filesOf(shared), own) << "another user's folder in the user's name";
    }
    // Nor is the user's own Trash a link.
    fs::rename(top + "/.Trash-" + id, top + "/real");
    ASSERT_EQ(::symlink("real", (top + "/.Trash-" + id).c_str()), 0);
    EXPECT_EQ(UserTrash::open(account, {top, ".Trash-" + id, false, true}, records).index(), 1u);
}

// Where the user's folder in the shared ".Trash" holds a "files" or "info" that is not the
// user's own real folder, the rule and the daemon both leave the shared folder for the user's
// own Trash at the top, which the client readies then.
TEST_F(UserTrashTest, ForeignFilesOrInfoInTheSharedFolderSendBothSidesToTheUsersOwnTrash)
{
    const uid_t uid = ::getuid();
    const std::string id = std::to_string(uid);
    struct Case
    {
        const char *state;
        const char *child;
        std::function<void(const std::string &path)> arrange;
        bool needsRoot;
    };
    const auto link = [&](const std::string &path) {
        fs::create_directories(path + "-real");
        ASSERT_EQ(::symlink((path + "-real").c_str(), path.c_str()), 0);
    };
    const auto file = [](const std::string &path) { writeAll(path, ""); };
    const auto foreign = [](const std::string &path) {
        fs::create_directories(path);
        ASSERT_EQ(::chown(path.c_str(), 4242, 4242), 0);
    };
    const Case cases[] = {
        {"both the user's", nullptr, {}, false},        {"files a link", "files", link, false},
        {"files a file", "files", file, false},         {"files another user's", "files", foreign, true},
        {"info a link", "info", link, false},           {"info a file", "info", file, false},
        {"info another user's", "info", foreign, true},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        const std::string top = folder.path() + "/top-" + std::to_string(index++);
        const std::string mine = top + "/.Trash/" + id;
        fs::create_directories(mine);
        ASSERT_EQ(::chmod((top + "/.Trash").c_str(), 01777), 0);
        fs::create_directories(top + "/.Trash-" + id + "/files");
        for (const char *child : {"files", "info"}) {
            if (c.child && std::string(c.child) == child)
                c.arrange(mine + "/" + child);
            else
                fs::create_directories(mine + "/" + child);
        }
        const TrashRules::TrashFolder shared{top, ".Trash/" + id, true, true};
        const TrashRules::TrashFolder chosen = c.child ? TrashRules::ownTopDirectoryTrash(top, uid) : shared;
        EXPECT_EQ(TrashRules::topDirectoryTrash(top, uid), chosen);
        // Handed the shared folder all the same (it changed after the rule looked), the daemon
        // leaves it too.
        const auto trash = open(shared);
        EXPECT_EQ(trash ? trash->filesPath() : "", chosen.filesPath());
    }
}

// Root searches any folder, so the case of an ordinary user is asked in a child running as
// nobody (as this user when not root): the shared ".Trash" is sticky but the user may not
// search it, so whether the name is taken cannot be seen, and the rule takes the user's own.
TEST(TrashRules, ASharedFolderTheUserCannotSearchIsLeft)
{
    const std::string base = reachableTemporaryFolder();
    ASSERT_FALSE(base.empty());
    const std::string top = base + "/top";
    ASSERT_EQ(::mkdir(top.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((top + "/.Trash").c_str(), 0700), 0);
    ASSERT_EQ(::chmod((top + "/.Trash").c_str(), 01000), 0);
    const std::optional<std::string> answer =
        answerAsNobody([&] { return TrashRules::topDirectoryTrash(top, ::getuid()).path(); });
    ::chmod((top + "/.Trash").c_str(), 0700);
    fs::remove_all(base);
    const uid_t asked = ::geteuid() == 0 ? 65534 : ::getuid();
    EXPECT_EQ(answer, top + "/.Trash-" + std::to_string(asked));
}

// Where the top is root's and another user holds this user's name in the shared ".Trash",
// the user's own "<top>/.Trash-<uid>" is made for the move, the user's and private; the
// user could not make it, and the move was refused.
TEST_F(UserTrashTest, TheUsersOwnTopDirectoryTrashIsMadeWhereTheTopIsRoots)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a top of root's and another user's folder need root";
    const UserAccount user{65534, 65534, home};
    const std::string top = folder.path() + "/top";
    const std::string squatted = top + "/.Trash/65534";
    const std::string own = top + "/.Trash-65534";
    ASSERT_EQ(::mkdir(top.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((top + "/.Trash").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((top + "/.Trash").c_str(), 01777), 0);
    ASSERT_EQ(::mkdir(squatted.c_str(), 0700), 0);
    ASSERT_EQ(::chown(squatted.c_str(), 4242, 4242), 0);
    // The folder both sides choose, and the one the client decided on before it found out.
    EXPECT_EQ(TrashRules::topDirectoryTrash(top, user.uid), TrashRules::ownTopDirectoryTrash(top, user.uid));
    for (const TrashRules::TrashFolder &where :
         {TrashRules::TrashFolder{top, ".Trash/65534", true, true}, TrashRules::ownTopDirectoryTrash(top, user.uid)}) {
        SCOPED_TRACE(where.path());
        fs::remove_all(own);
        fs::create_directories(applications + "/Tool.app");
        auto opened = UserTrash::open(user, where, records);
        ASSERT_EQ(opened.index(), 0u) << std::get<1>(opened);
        auto &trash = std::get<UserTrash>(opened);
        const auto moved = trash.moveIn(applications + "/Tool.app", identityOf(applications + "/Tool.app"),
                                        "Tool-X.app", applications);
        ASSERT_EQ(moved.index(), 0u) << std::get<1>(moved).error.value_or("");
        EXPECT_EQ(std::get<0>(moved), own + "/files/Tool-X.app");
        EXPECT_TRUE(exists(own + "/files/Tool-X.app"));
        for (const std::string &made : {own, own + "/files", own + "/info", own + "/info/Tool-X.app.trashinfo"}) {
            struct stat info
            { };
            ASSERT_EQ(::lstat(made.c_str(), &info), 0) << made;
            EXPECT_EQ(info.st_uid, 65534u) << made;
            EXPECT_EQ(info.st_mode & 0777, made.ends_with(".trashinfo") ? 0600u : 0700u) << made;
        }
        EXPECT_TRUE(fs::is_empty(squatted)) << "another user's folder is not touched";
    }
    // One that is there already is taken only as the user's own real folder.
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
    };
    for (const Case &c : {Case{"a link",
                               [&] {
                                   fs::create_directories(folder.path() + "/elsewhere/files");
                                   ASSERT_EQ(::symlink((folder.path() + "/elsewhere").c_str(), own.c_str()), 0);
                               }},
                          Case{"another user's folder", [&] {
                                   fs::create_directories(own + "/files");
                                   ASSERT_EQ(::chown(own.c_str(), 4242, 4242), 0);
                               }}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(own);
        c.arrange();
        EXPECT_EQ(UserTrash::open(user, TrashRules::ownTopDirectoryTrash(top, user.uid), records).index(), 1u);
    }
}

// The rule both sides decide the top-directory Trash by: the shared folder only where it is a
// real sticky folder and the user's name in it is missing or the user's own real folder.
TEST(TrashRules, TheSharedTopDirectoryTrashOnlyWhereItIsSafe)
{
    TemporaryFolder scratch;
    const std::string top = scratch.path();
    const uid_t uid = ::getuid();
    const std::string id = std::to_string(uid);
    const TrashRules::TrashFolder shared{top, ".Trash/" + id, true, true};
    const TrashRules::TrashFolder own{top, ".Trash-" + id, false, true};
    EXPECT_EQ(TrashRules::ownTopDirectoryTrash(top, uid), own);
    const std::string trash = top + "/.Trash";
    const std::string mine = trash + "/" + id;
    struct Step
    {
        const char *state;
        std::function<void()> arrange;
        TrashRules::TrashFolder expected;
        uid_t asking;
    };
    const uid_t other = uid + 1;
    for (const Step &step : std::vector<Step>{
             {"no shared folder", [] {}, own, uid},
             {"a sticky shared folder", [&] { ASSERT_EQ(::mkdir(trash.c_str(), 01777), 0); }, shared, uid},
             {"the user's folder in it", [&] { ASSERT_EQ(::mkdir(mine.c_str(), 0700), 0); }, shared, uid},
             {"another user's folder under that user's name", [] {}, TrashRules::ownTopDirectoryTrash(top, other),
              other},
             {"a file under the user's name",
              [&] {
                  ASSERT_EQ(::rmdir(mine.c_str()), 0);
                  writeAll(mine, "");
              },
              own, uid},
             {"a link under the user's name",
              [&] {
                  ASSERT_EQ(::unlink(mine.c_str()), 0);
                  ASSERT_EQ(::mkdir((trash + "/elsewhere").c_str(), 0700), 0);
                  ASSERT_EQ(::symlink("elsewhere", mine.c_str()), 0);
              },
              own, uid},
             {"the shared folder without the sticky bit",
              [&] {
                  ASSERT_EQ(::unlink(mine.c_str()), 0);
                  ASSERT_EQ(::chmod(trash.c_str(), 0777), 0);
              },
              own, uid},
             {"the shared folder a link to a sticky folder",
              [&] {
                  ASSERT_EQ(::chmod(trash.c_str(), 01777), 0);
                  fs::rename(trash, top + "/sticky");
                  ASSERT_EQ(::symlink("sticky", trash.c_str()), 0);
              },
              own, uid},
         }) {
        step.arrange();
        // The user's own is asked for as another uid, so no root is needed to make it foreign.
        if (step.asking == other) {
            ASSERT_EQ(::mkdir((trash + "/" + std::to_string(other)).c_str(), 0700), 0);
        }
        EXPECT_EQ(TrashRules::topDirectoryTrash(top, step.asking), step.expected) << step.state;
    }
}

// The daemon's staging record is read strictly: whatever the lenient reader once took (a
// negative number, a sixth one, a uid past 32 bits) is no record.
TEST(StagingRecord, OnlyOneLineOfFiveUnsignedNumbersInRangeIsARecord)
{
    EXPECT_EQ(parseStagingRecord("1000 2049 12 2049 13\n"), (StagingRecord{1000, 2049, 12, 2049, 13}));
    EXPECT_EQ(parseStagingRecord("0 0 0 0 0\n"), (StagingRecord{}));
    EXPECT_EQ(parseStagingRecord("4294967294 18446744073709551615 1 2 3\n"),
              (StagingRecord{4294967294u, 18446744073709551615ull, 1, 2, 3}));
    for (const std::string &text : {
             std::string(),
             std::string("1000 2049 12 2049 13"),     // no line feed
             std::string("-1 2049 12 2049 13\n"),     // negative
             std::string("1000 -2049 12 2049 13\n"),  // negative
             std::string("+1000 2049 12 2049 13\n"),  // a sign
             std::string("1000 2049 12 2049 13 7\n"), // a sixth number
             std::string("1000 2049 12 2049\n"),      // four
             std::string("1000 2049 12 2049 13\n\n"), // a second line
             std::string("1000 2049 12 2049 13\nx"),  // something after the line
             std::string("1000 2049 12 2049 13x\n"),
             std::string("1000 2049 12 2049 13\r\n"),
             std::string("1000  2049 12 2049 13\n"), // two spaces
             std::string(" 1000 2049 12 2049 13\n"),
             std::string("1000\t2049 12 2049 13\n"),
             std::string("01000 2049 12 2049 13\n"),                  // a leading zero
             std::string("4294967296 2049 12 2049 13\n"),             // a uid past 32 bits
             std::string("4294968296 2049 12 2049 13\n"),             // 1000 + 2^32
             std::string("4294967295 2049 12 2049 13\n"),             // (uid_t)-1
             std::string("1000 2049 12 2049 18446744073709551616\n"), // past 64 bits
             std::string("1000 2049 12 2049 13\0\n", 22),
         })
        EXPECT_FALSE(parseStagingRecord(text)) << text;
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
    using Choice = TrashRules::Choice;
    // On the home's file system (the Trash still to be made): the home Trash.
    EXPECT_EQ(TrashRules::trashFolderFor(home + "/Applications/Tool.app", home, "", 1000),
              Choice(TrashRules::homeTrash(home, "")));
    EXPECT_EQ(TrashRules::trashFolderFor(home + "/missing.app", home, "", 1000),
              Choice(TrashRules::NoTrash::unreadable));
    // Elsewhere: the top of that file system (the process table's here).
    EXPECT_EQ(TrashRules::mountTopOf("/proc/self/fd"), std::optional<std::string>("/proc"));
    EXPECT_EQ(TrashRules::trashFolderFor("/proc/self", home, "", 1000),
              Choice(TrashRules::TrashFolder{"/proc", ".Trash-1000", false, true}));
    EXPECT_EQ(TrashRules::mountTopOf("/"), std::optional<std::string>("/"));
}

// The home's file system is the home folder's own: a link where the home Trash belongs says
// nothing (it once sent an application beside the home to a Trash made at the top of "/"),
// and no Trash is chosen at the top of the file system that holds "/" (for a home on a file
// system of its own, the process table's standing in here).
TEST(TrashRules, NoTrashAtTheTopOfTheSystemsFileSystem)
{
    TemporaryFolder scratch;
    struct stat root
    { };
    struct stat here
    { };
    ASSERT_EQ(::stat("/", &root), 0);
    ASSERT_EQ(::stat(scratch.path().c_str(), &here), 0);
    if (here.st_dev != root.st_dev)
        GTEST_SKIP() << "the temporary folder is not on the file system that holds /";
    const std::string home = scratch.path() + "/home";
    const std::string tool = scratch.path() + "/Applications/Tool.app";
    fs::create_directories(home + "/.local/share");
    fs::create_directories(tool);
    ASSERT_EQ(::symlink("/proc", (home + "/.local/share/Trash").c_str()), 0);
    EXPECT_EQ(TrashRules::trashFolderFor(tool, home, "", 1000), TrashRules::Choice(TrashRules::homeTrash(home, "")));
    EXPECT_EQ(TrashRules::trashFolderFor(tool, "/proc", "", 1000),
              TrashRules::Choice(TrashRules::NoTrash::systemFileSystem));
}

} // namespace

// A deletion that stops part way says where, below the entry's own name (not the staging
// name it had meanwhile), how often, and why, beside the text older readers show.
TEST_F(UserTrashTest, ADeletionThatStopsPartWaySaysWhereAndHowOften)
{
    fs::create_directories(files + "/Big/sub");
    fs::create_directories(files + "/Big/other");
    writeAll(files + "/Big/sub/locked", "x");
    writeAll(files + "/Big/other/held", "x");
    writeAll(files + "/Big/free", "x");
    const ImmutableFile locked(files + "/Big/sub/locked");
    const ImmutableFile held(files + "/Big/other/held");
    if (!locked.marked() || !held.marked())
        GTEST_SKIP() << "no immutable files here (root on a file system that has them)";
    const UninstallIdentity confirmed = identityOf(files + "/Big");
    auto trash = openHome();
    ASSERT_TRUE(trash);
    const auto failure = trash->deleteEntry("Big", confirmed);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->errorCode, std::optional<std::string>(SablewickRefusal::incomplete));
    EXPECT_EQ(failure->errorNumber, std::optional<int64_t>(EPERM));
    EXPECT_EQ(failure->failureCount, std::optional<int64_t>(2));
    ASSERT_TRUE(failure->failurePath);
    EXPECT_TRUE(*failure->failurePath == "Big/sub/locked" || *failure->failurePath == "Big/other/held")
        << *failure->failurePath;
    EXPECT_EQ(failure->error, std::optional<std::string>(
                                  "removal incomplete, the rest is removed on the next call: Operation not permitted"));
    EXPECT_FALSE(exists(files + "/Big/free"));
}
