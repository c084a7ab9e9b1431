// The privileged daemon's test build as a child process through an inherited listening
// socket, with a fake polkit (a script whose exit status is the answer), a scratch home with
// a Trash, and files outside it that must never change.

#include "daemon/ChildDaemon.h"
#include "daemon/ConnectionFlood.h"
#include "daemon/ForeignPeer.h"
#include "sablewick/SablewickFiles.h"
#include "support/ForkAlone.h"
#include "support/HomeOnItsOwnDisk.h"

#include "Common/Frames.h"
#include "Common/PeerAdmission.h"
#include "Common/SablewickWire.h"
#include "Sablewick/SablewickDaemon.h"
#include "Sablewick/SablewickService.h"
#include "Sablewick/UserTrash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <poll.h>
#include <set>
#include <tuple>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string authorization()
{
    return std::string(sablewickAuthorizationBytes, '\x5a');
}

// Everything below `root`, as path → kind and content, to show nothing changed.
std::string snapshot(const std::string &root)
{
    std::string out;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        struct stat info
        { };
        ::lstat(entry.path().c_str(), &info);
        out += entry.path().string() + " " + std::to_string(info.st_mode) + " " + std::to_string(info.st_ino) + " "
               + std::to_string(info.st_size);
        if (S_ISREG(info.st_mode))
            out += " " + readAll(entry.path());
        out += "\n";
    }
    return out;
}

// Whether the daemon closed `fd` without a word (waiting at most 20 s).
bool closedWithoutReply(int fd)
{
    std::string payload;
    return readFrame(fd, payload, std::chrono::steady_clock::now() + 20s) == FrameStatus::closed;
}

// Whether `fd` is still open at the daemon's end and has nothing to read.
bool stillOpen(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

// A tmpfs of root's (mode 0755) mounted on `folder` in a mount namespace this test process
// takes for itself (the daemon it starts afterwards shares it): a disk of its own, such as
// "/media/disk", whose top the user cannot write.
class PrivateDisk
{
public:
    explicit PrivateDisk(std::string folder) : m_folder(std::move(folder))
    {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            m_failure = std::string("no private mount namespace: ") + std::strerror(errno);
        else if (::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=4m,mode=0755,uid=0,gid=0") != 0)
            m_failure = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    ~PrivateDisk()
    {
        if (m_failure.empty())
            (void)::umount2(m_folder.c_str(), MNT_DETACH);
    }
    PrivateDisk(const PrivateDisk &) = delete;
    PrivateDisk &operator=(const PrivateDisk &) = delete;
    const std::string &failure() const { return m_failure; }

private:
    std::string m_folder;
    std::string m_failure;
};

// The values of `key` in the unit file at `path`, in order.
std::vector<std::string> unitValues(const std::string &path, const std::string &key)
{
    std::vector<std::string> values;
    std::ifstream unit(path);
    for (std::string line; std::getline(unit, line);) {
        if (line.starts_with(key + "="))
            values.push_back(line.substr(key.size() + 1));
    }
    return values;
}

struct SablewickProcessTest : ::testing::Test
{
    TemporaryFolder folder;
    std::string home = folder.path() + "/home";
    std::string trash = home + "/.local/share/Trash";
    std::string files = trash + "/files";
    std::string info = trash + "/info";
    std::string outside = folder.path() + "/outside";
    std::string applications = folder.path() + "/Applications";
    std::string pkcheck = folder.path() + "/pkcheck";
    std::string polkitAnswer = folder.path() + "/polkit-answer";
    std::string polkitCalls = folder.path() + "/polkit-calls";
    std::string polkitHold = folder.path() + "/polkit-hold";
    std::string socketPath = folder.path() + "/sablewick.sock";
    std::string records = folder.path() + "/records";
    // Made by the daemon once it has begun to stop.
    std::string stoppingMark = folder.path() + "/stopping";
    int listening = -1;
    std::unique_ptr<ChildDaemon> daemon;

    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        fs::create_directories(files);
        fs::create_directories(info);
        fs::create_directories(outside + "/folder");
        fs::create_directories(applications);
        ASSERT_EQ(::mkdir(records.c_str(), 0700), 0);
        writeAll(outside + "/secret", "keep me");
        writeAll(outside + "/folder/inner", "keep me too");
        writeAll(polkitAnswer, "0");
        // While the hold file is there, the answer waits.
        writeAll(pkcheck, "#!/bin/sh\necho \"$@\" >> '" + polkitCalls + "'\nwhile [ -e '" + polkitHold
                              + "' ]; do sleep 0.01; done\nexit \"$(cat '" + polkitAnswer + "')\"\n");
        ASSERT_EQ(::chmod(pkcheck.c_str(), 0755), 0);

        listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, socketPath.c_str());
        ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        // As deep a queue as systemd's (Backlog= defaults to SOMAXCONN).
        ASSERT_EQ(::listen(listening, SOMAXCONN), 0);
    }
    void TearDown() override
    {
        daemon.reset();
        if (listening >= 0)
            ::close(listening);
    }

    void start(const std::string &client = selfExecutable(), double idleSeconds = 600.0,
               const std::vector<std::string> &more = {})
    {
        std::vector<std::string> environment{"PATH=/usr/bin:/bin",
                                             "TMPDIR=" + folder.path(),
                                             "SABLEWICK_TEST_CLIENT_PATH=" + client,
                                             "SABLEWICK_TEST_IDLE_SECONDS=" + std::to_string(idleSeconds),
                                             "SABLEWICK_TEST_HOME=" + home,
                                             "SABLEWICK_TEST_APPLICATIONS=" + applications,
                                             "SABLEWICK_TEST_PKCHECK=" + pkcheck,
                                             "SABLEWICK_TEST_RECORDS=" + records,
                                             "SABLEWICK_TEST_STOPPING_MARK=" + stoppingMark};
        environment.insert(environment.end(), more.begin(), more.end());
        daemon = std::make_unique<ChildDaemon>(SABLEWICK_TESTABLE, listening, environment);
    }

    // A connection that sends nothing.
    int connectSilently() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath.c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        return fd;
    }

    // One exchange; nothing when the daemon closed without a reply.
    std::optional<std::string> call(SablewickCall which, const std::string &auth, const std::string &json) const
    {
        const int fd = connectSilently();
        const auto reply = callOn(fd, which, auth, json);
        ::close(fd);
        return reply;
    }

    // One exchange on the connection `fd`, made earlier; nothing when the daemon closed it
    // without a reply.
    static std::optional<std::string> callOn(int fd, SablewickCall which, const std::string &auth,
                                             const std::string &json)
    {
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        std::optional<std::string> reply;
        if (writeFrame(fd, SablewickWire::requestPayload(which, auth, json), deadline) == FrameStatus::ok) {
            std::string payload;
            if (readFrame(fd, payload, deadline) == FrameStatus::ok)
                reply = payload;
        }
        return reply;
    }

    // Deletes `names` (identities read now unless given); the replies.
    std::vector<UninstallReply> deleteEntries(const std::vector<std::string> &names,
                                              std::vector<UninstallIdentity> identities = {},
                                              const std::string &auth = authorization())
    {
        TrashDeleteBatch batch;
        for (size_t i = 0; i < names.size(); ++i)
            batch.items.push_back({WireId::random(), names[i],
                                   i < identities.size() ? identities[i] : identityOf(files + "/" + names[i])});
        const auto reply = call(SablewickCall::deleteTrash, auth, batch.encoded());
        if (!reply)
            return {};
        const auto list = UninstallReply::decodeList(*reply);
        EXPECT_TRUE(list) << *reply;
        if (!list)
            return {};
        const bool refusedWhole = list->size() == 1 && !list->front().id;
        if (list->size() == batch.items.size() && !refusedWhole) {
            for (size_t i = 0; i < list->size(); ++i)
                EXPECT_EQ((*list)[i].id, batch.items[i].id);
        }
        return *list;
    }

    std::string polkitLog() const { return exists(polkitCalls) ? readAll(polkitCalls) : std::string(); }
};

TEST_F(SablewickProcessTest, ProbeAnswersTheCapabilitiesAndTheDaemonExitsWhenIdle)
{
    start(selfExecutable(), 1.0);
    const auto reply = call(SablewickCall::move, {}, SablewickCapabilities::probeRequest());
    ASSERT_TRUE(reply);
    const auto capabilities = SablewickCapabilities::decode(*reply);
    ASSERT_TRUE(capabilities) << *reply;
    EXPECT_EQ(capabilities->protocolVersion, 2);
    EXPECT_EQ(capabilities->operations, (std::vector<std::string>{"moveApplication", "deleteTrashItems"}));
    ASSERT_TRUE(capabilities->idleExitSeconds);
    EXPECT_EQ(*capabilities->idleExitSeconds, 1.0);
    EXPECT_TRUE(polkitLog().empty()) << "the probe needs no authorization";
    EXPECT_EQ(daemon->exitStatus(), 0);
}

TEST_F(SablewickProcessTest, StrangersAndMalformedRequestsAreClosedWithoutAReply)
{
    writeAll(files + "/entry", "x");
    start("/usr/bin/true");
    EXPECT_FALSE(call(SablewickCall::move, {}, SablewickCapabilities::probeRequest()));
    EXPECT_TRUE(deleteEntries({"entry"}).empty());
    EXPECT_TRUE(exists(files + "/entry"));
    EXPECT_TRUE(polkitLog().empty());

    daemon.reset();
    start();
    for (const std::string &payload :
         {std::string("\x01"), std::string("\x07\x00{}", 4), std::string("\x02\x05xxxxx{}")}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath.c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        ASSERT_EQ(writeFrame(fd, payload, deadline), FrameStatus::ok);
        std::string reply;
        EXPECT_EQ(readFrame(fd, reply, deadline), FrameStatus::closed);
        ::close(fd);
    }
}

TEST_F(SablewickProcessTest, UnauthorizedCallsAreRefusedBeforeAnythingIsTouched)
{
    writeAll(files + "/entry", "x");
    fs::create_directories(applications + "/Tool.app");
    start();
    struct Case
    {
        const char *name;
        std::string polkit;
        std::string auth;
        bool asksPolkit;
        const char *code; // for the client to tell the user
    };
    for (const Case &c : {Case{"polkit says no", "1", authorization(), true, SablewickRefusal::notAuthorized},
                          Case{"no authorization bytes", "0", {}, false, SablewickRefusal::noAuthorization}}) {
        SCOPED_TRACE(c.name);
        writeAll(polkitAnswer, c.polkit);
        ::unlink(polkitCalls.c_str());
        const auto replies = deleteEntries({"entry"}, {}, c.auth);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_FALSE(replies[0].id) << "the whole batch is refused";
        EXPECT_TRUE(replies[0].error);
        EXPECT_EQ(replies[0].errorCode, std::optional<std::string>(c.code));

        UninstallRequest request{2, WireId::random(), applications + "/Tool.app", "com.example.tool",
                                 identityOf(applications + "/Tool.app")};
        const auto moved = call(SablewickCall::move, c.auth, request.encoded());
        ASSERT_TRUE(moved);
        const auto reply = UninstallReply::decode(*moved);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->id, request.id);
        EXPECT_TRUE(reply->error);
        EXPECT_EQ(reply->errorCode, std::optional<std::string>(c.code));
        EXPECT_FALSE(reply->destination);

        EXPECT_TRUE(exists(files + "/entry"));
        EXPECT_TRUE(exists(applications + "/Tool.app"));
        EXPECT_EQ(!polkitLog().empty(), c.asksPolkit);
    }
    // polkit is asked about the calling process itself, by id, start time and uid.
    writeAll(polkitAnswer, "1");
    deleteEntries({"entry"});
    const std::string asked = polkitLog();
    EXPECT_NE(asked.find("--action-id com.quellmarch.corva.manage --process " + std::to_string(::getpid()) + ","),
              std::string::npos)
        << asked;
    EXPECT_NE(asked.find("," + std::to_string(::geteuid()) + "\n"), std::string::npos) << asked;
    EXPECT_EQ(asked.find("allow-user-interaction"), std::string::npos);
}

TEST_F(SablewickProcessTest, DeletesEntriesOfEveryKindAndNothingOutsideTheTrash)
{
    // A folder with links to an outside file and folder, and a hard link to an outside file.
    fs::create_directories(files + "/links/deeper");
    ASSERT_EQ(::symlink((outside + "/secret").c_str(), (files + "/links/to-file").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/folder").c_str(), (files + "/links/deeper/to-folder").c_str()), 0);
    ASSERT_EQ(::link((outside + "/secret").c_str(), (files + "/links/hard").c_str()), 0);
    // A link at the top, a FIFO, a read-only tree; and names that are no UTF-8 (a file and a
    // folder), which travel as their bytes.
    ASSERT_EQ(::symlink((outside + "/folder").c_str(), (files + "/top-link").c_str()), 0);
    ASSERT_EQ(::mkfifo((files + "/pipe").c_str(), 0600), 0);
    const std::string latin1 = "caf\xe9-\xff";
    const std::string badFolder = "bad\xff\xfe";
    writeAll(files + "/" + latin1, "bytes");
    fs::create_directories(files + "/" + badFolder + "/in\xfe");
    writeAll(files + "/" + badFolder + "/in\xfe/file", "x");
    // Its look-alike by decoded text stays.
    writeAll(files + "/caf\xef\xbf\xbd-\xef\xbf\xbd", "look-alike");
    fs::create_directories(files + "/locked/inside");
    writeAll(files + "/locked/inside/file", "x");
    ASSERT_EQ(::chmod((files + "/locked/inside").c_str(), 0500), 0);
    ASSERT_EQ(::chmod((files + "/locked").c_str(), 0500), 0);
    for (const std::string &name :
         {std::string("links"), std::string("top-link"), std::string("pipe"), std::string("locked"), latin1, badFolder})
        writeAll(info + "/" + name + ".trashinfo", "[Trash Info]\n");
    writeAll(files + "/kept", "not asked for");
    const std::string before = snapshot(outside);

    start();
    const std::vector<std::string> names{"links", "top-link", "pipe", "locked", latin1, badFolder};
    const auto replies = deleteEntries(names);
    ASSERT_EQ(replies.size(), names.size());
    EXPECT_EQ(readAll(files + "/caf\xef\xbf\xbd-\xef\xbf\xbd"), "look-alike");
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_FALSE(replies[i].error) << names[i] << ": " << replies[i].error.value_or("");
        EXPECT_FALSE(exists(files + "/" + names[i])) << names[i];
        EXPECT_FALSE(exists(info + "/" + names[i] + ".trashinfo")) << names[i];
    }
    EXPECT_EQ(snapshot(outside), before);
    EXPECT_TRUE(exists(files + "/kept"));
    EXPECT_EQ(fs::hard_link_count(outside + "/secret"), 1u);
    for (const auto &entry : fs::directory_iterator(files))
        EXPECT_FALSE(entry.path().filename().string().starts_with(stagingPrefix)) << "no staging leftover";
}

TEST_F(SablewickProcessTest, ChangedOrForeignEntriesAreRefusedOneByOne)
{
    fs::create_directories(files + "/swapped/inner");
    writeAll(files + "/swapped/inner/file", "x");
    const UninstallIdentity confirmed = identityOf(files + "/swapped");
    // Between the listing and the deletion the folder is moved away and a link to an outside
    // folder takes its name.
    fs::rename(files + "/swapped", folder.path() + "/moved-away");
    ASSERT_EQ(::symlink((outside + "/folder").c_str(), (files + "/swapped").c_str()), 0);
    writeAll(files + "/touched", "x");
    UninstallIdentity stale = identityOf(files + "/touched");
    stale.changedNanos += 1;
    writeAll(files + "/fine", "x");
    const std::string before = snapshot(outside);

    start();
    const auto replies = deleteEntries({"swapped", "touched", "missing", "fine"},
                                       {confirmed, stale, UninstallIdentity{}, identityOf(files + "/fine")});
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_TRUE(replies[0].error);
    EXPECT_TRUE(replies[1].error);
    EXPECT_TRUE(replies[2].error);
    EXPECT_FALSE(replies[3].error);
    EXPECT_EQ(replies[0].errorCode, std::optional<std::string>(SablewickRefusal::entryChanged));
    EXPECT_EQ(replies[1].errorCode, std::optional<std::string>(SablewickRefusal::entryChanged));
    EXPECT_EQ(replies[2].errorCode, std::optional<std::string>(SablewickRefusal::entryUnreadable));
    EXPECT_EQ(replies[2].errorNumber, std::optional<int64_t>(ENOENT));
    EXPECT_FALSE(replies[3].errorCode);
    EXPECT_TRUE(exists(files + "/swapped"));
    EXPECT_TRUE(exists(files + "/touched"));
    EXPECT_FALSE(exists(files + "/fine"));
    EXPECT_TRUE(exists(folder.path() + "/moved-away/inner/file"));
    EXPECT_EQ(snapshot(outside), before);
}

TEST_F(SablewickProcessTest, BatchesThatNameNoPlainEntryOrBreakTheBoundsAreRefusedWhole)
{
    writeAll(files + "/entry", "x");
    writeAll(outside + "/victim", "x");
    start();
    const UninstallIdentity entry = identityOf(files + "/entry");
    struct Case
    {
        const char *name;
        TrashDeleteBatch batch;
        const char *code = SablewickRefusal::notEntryName;
    };
    TrashDeleteBatch tooMany;
    for (int i = 0; i < 1001; ++i)
        tooMany.items.push_back({WireId::random(), "e" + std::to_string(i), entry});
    const WireId twice = WireId::random();
    const std::vector<Case> cases{
        {"leaves the Trash", {2, {{WireId::random(), "../../../../outside/victim", identityOf(outside + "/victim")}}}},
        {"dot-dot", {2, {{WireId::random(), "..", entry}}}},
        {"empty name", {2, {{WireId::random(), "", entry}}}},
        {"a staging name", {2, {{WireId::random(), std::string(stagingPrefix) + "x", entry}}}},
        {"NUL inside", {2, {{WireId::random(), std::string("entry\0x", 7), entry}}}},
        {"bytes that leave the Trash",
         {2, {{WireId::random(), "\xff/../../../../outside/victim", identityOf(outside + "/victim")}}}},
        {"bytes with NUL", {2, {{WireId::random(), std::string("entry\0\xff", 7), entry}}}},
        {"bytes that are a staging name", {2, {{WireId::random(), std::string(stagingPrefix) + "\xff", entry}}}},
        {"no entries", {2, {}}, SablewickRefusal::batchSize},
        {"1001 entries", tooMany, SablewickRefusal::batchSize},
        {"the same entry twice",
         {2, {{twice, "entry", entry}, {WireId::random(), "entry", entry}}},
         SablewickRefusal::namedTwice},
        {"another version", {3, {{WireId::random(), "entry", entry}}}, SablewickRefusal::unsupportedVersion},
    };
    // A name given twice, not at all, or in broken base64.
    const std::string identity = SablewickWire::encodeIdentity(entry);
    std::vector<std::tuple<std::string, std::string, const char *>> documents;
    for (const char *name : {R"("name":"entry","nameBytes":"ZW50cnk=",)", "", R"("nameBytes":"ZW50cnk",)"})
        documents.emplace_back(*name ? name : "no name",
                               std::string(R"({"version":2,"items":[{"id":")") + WireId::random().text() + "\"," + name
                                   + R"("identity":)" + identity + "}]}",
                               SablewickRefusal::unreadableRequest);
    for (const Case &c : cases)
        documents.emplace_back(c.name, c.batch.encoded(), c.code);
    for (const auto &[name, document, code] : documents) {
        SCOPED_TRACE(name);
        const auto reply = call(SablewickCall::deleteTrash, authorization(), document);
        ASSERT_TRUE(reply);
        const auto list = UninstallReply::decodeList(*reply);
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 1u);
        EXPECT_FALSE((*list)[0].id);
        EXPECT_TRUE((*list)[0].error);
        EXPECT_EQ((*list)[0].errorCode, std::optional<std::string>(code));
    }
    EXPECT_TRUE(exists(files + "/entry"));
    EXPECT_TRUE(exists(outside + "/victim"));
    EXPECT_TRUE(polkitLog().empty()) << "refused before polkit was asked";
}

TEST_F(SablewickProcessTest, AHomeWithoutATrashIsRefused)
{
    fs::remove_all(home + "/.local");
    start();
    const auto replies = deleteEntries({"entry"}, {UninstallIdentity{}});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].id);
    EXPECT_TRUE(replies[0].error);

    // A Trash reached through a link is no Trash of the user's.
    fs::create_directories(outside + "/Trash/files");
    fs::create_directories(home + "/.local/share");
    ASSERT_EQ(::symlink((outside + "/Trash").c_str(), (home + "/.local/share/Trash").c_str()), 0);
    writeAll(outside + "/Trash/files/entry", "x");
    const auto viaLink = deleteEntries({"entry"}, {identityOf(outside + "/Trash/files/entry")});
    ASSERT_EQ(viaLink.size(), 1u);
    EXPECT_FALSE(viaLink[0].id);
    EXPECT_TRUE(exists(outside + "/Trash/files/entry"));
}

TEST_F(SablewickProcessTest, AHugeDeepTreeIsDeleted)
{
    // 30,000 files over a chain of 3,000 nested folders: far deeper than the descriptors and
    // the stack a recursive walk would need.
    fs::create_directories(files + "/huge");
    int folderFd = ::open((files + "/huge").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int made = 0;
    for (int depth = 0; depth < 3000; ++depth) {
        // Paths this deep pass PATH_MAX: made relative to the folder above.
        ASSERT_EQ(::mkdirat(folderFd, "d", 0755), 0) << depth;
        const int next = ::openat(folderFd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folderFd);
        folderFd = next;
        ASSERT_GE(folderFd, 0);
        for (int i = 0; i < 10; ++i, ++made) {
            const int fd = ::openat(folderFd, ("f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }
    ::close(folderFd);
    ASSERT_EQ(made, 30000);
    start();
    const auto replies = deleteEntries({"huge"});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].error) << replies[0].error.value_or("");
    EXPECT_FALSE(exists(files + "/huge"));
}

TEST_F(SablewickProcessTest, AnInterruptedDeletionIsFinishedOnTheNextCall)
{
    // What a daemon killed mid-deletion leaves: the entry under its staging name, half gone,
    // and the daemon's record of it.
    const std::string staged = std::string(stagingPrefix) + "0F8FAD5B-D9CB-469F-A165-70867728950E";
    const std::string leftover = files + "/" + staged;
    fs::create_directories(leftover + "/a/b");
    writeAll(leftover + "/a/b/file", "x");
    writeAll(files + "/next", "x");
    // Names with the prefix that the daemon did not set aside: the user's own, and one whose
    // record names another entry (the name was taken again after the leftover went).
    const std::string usersOwn = files + "/" + stagingPrefix + "mine";
    writeAll(usersOwn, "the user's");
    const std::string reused = std::string(stagingPrefix) + "1B4E28BA-2FA1-11D2-883F-0016D3CCA427";
    writeAll(files + "/" + reused, "taken again");
    struct stat trashFiles
    { };
    struct stat seen
    { };
    struct stat taken
    { };
    ASSERT_EQ(::stat(files.c_str(), &trashFiles), 0);
    ASSERT_EQ(::lstat(leftover.c_str(), &seen), 0);
    ASSERT_EQ(::lstat((files + "/" + reused).c_str(), &taken), 0);
    const int recordFd = ::open(records.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(recordFd, 0);
    ASSERT_TRUE(writeStagingRecord(recordFd, staged,
                                   {::getuid(), trashFiles.st_dev, trashFiles.st_ino, seen.st_dev, seen.st_ino}));
    // The foreign record's entry: one inode past the file that now holds the name, never the
    // file's own (a freed inode may come back to it).
    ASSERT_TRUE(writeStagingRecord(recordFd, reused,
                                   {::getuid(), trashFiles.st_dev, trashFiles.st_ino, taken.st_dev, taken.st_ino + 1}));
    ::close(recordFd);

    start();
    const auto replies = deleteEntries({"next"});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].error);
    EXPECT_FALSE(exists(leftover));
    EXPECT_FALSE(exists(files + "/next"));
    EXPECT_EQ(readAll(usersOwn), "the user's");
    EXPECT_EQ(readAll(files + "/" + reused), "taken again");
    EXPECT_TRUE(fs::is_empty(records)) << "records of finished or foreign entries are dropped";
}

TEST_F(SablewickProcessTest, WithoutItsRecordFolderTheDaemonDeletesNothing)
{
    writeAll(files + "/entry", "x");
    ASSERT_EQ(::rmdir(records.c_str()), 0);
    start();
    const auto replies = deleteEntries({"entry"});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].error);
    EXPECT_TRUE(exists(files + "/entry"));
    // A record folder that others may write is no record folder either.
    daemon.reset();
    ASSERT_EQ(::mkdir(records.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(records.c_str(), 0777), 0);
    start();
    const auto again = deleteEntries({"entry"});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0].error);
    EXPECT_TRUE(exists(files + "/entry"));
}

// The record folder must be the daemon's own: one that another user owns is none, even when
// no one else may write it. Root hands its folder to another uid; anyone else is pointed at
// a folder of root's.
TEST_F(SablewickProcessTest, ARecordFolderOfAnotherUserIsRefused)
{
    writeAll(files + "/entry", "x");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(records.c_str(), 4242, 4242), 0);
        ASSERT_EQ(::chmod(records.c_str(), 0700), 0);
    } else {
        records = "/";
    }
    start();
    const auto replies = deleteEntries({"entry"});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].error, std::optional<std::string>("the daemon's record folder is missing; nothing deleted"));
    EXPECT_TRUE(exists(files + "/entry"));
}

// Entries set aside with records that do not read strictly as one: each otherwise right, but
// with a sixth number, a stray byte, a second line, a negative uid, and the uid 2^32 above
// this user's. Their names.
std::vector<std::string> stageWithMalformedRecords(const std::string &files, const std::string &records)
{
    struct stat trashFiles
    { };
    EXPECT_EQ(::stat(files.c_str(), &trashFiles), 0);
    const std::string uid = std::to_string(::getuid());
    const std::string filesId = std::to_string(trashFiles.st_dev) + " " + std::to_string(trashFiles.st_ino);
    std::vector<std::string> staged;
    const std::string above = std::to_string(uint64_t(::getuid()) + (uint64_t(1) << 32));
    for (const auto &[owner, suffix] : {std::pair<std::string, std::string>{uid, " 7\n"},
                                        {uid, "x\n"},
                                        {uid, "\n\n"},
                                        {"-" + uid, "\n"},
                                        {above, "\n"}}) {
        const std::string name =
            std::string(stagingPrefix) + "0F8FAD5B-D9CB-469F-A165-70867728950" + std::to_string(staged.size());
        fs::create_directories(files + "/" + name + "/inner");
        struct stat seen
        { };
        EXPECT_EQ(::lstat((files + "/" + name).c_str(), &seen), 0);
        writeAll(records + "/" + name, owner + " " + filesId + " " + std::to_string(seen.st_dev) + " "
                                           + std::to_string(seen.st_ino) + suffix);
        staged.push_back(name);
    }
    return staged;
}

// A record that does not read strictly as one is left alone, and so is the entry it names:
// only a record the daemon wrote lets it remove what it set aside.
TEST_F(SablewickProcessTest, AMalformedStagingRecordLeavesItsEntryAlone)
{
    const std::vector<std::string> staged = stageWithMalformedRecords(files, records);
    writeAll(files + "/next", "x");
    start();
    const auto replies = deleteEntries({"next"});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].error);
    for (const std::string &name : staged) {
        EXPECT_TRUE(exists(files + "/" + name + "/inner")) << name;
        EXPECT_TRUE(exists(records + "/" + name)) << name;
    }
}

// Each record that does not read as one is reported by name, once in a daemon run however
// many calls meet it: every call of every user once printed all of them again.
TEST_F(SablewickProcessTest, EachUnreadableStagingRecordIsReportedOnceByName)
{
    const std::vector<std::string> staged = stageWithMalformedRecords(files, records);
    ServiceConfig config;
    config.recordFolder = records;
    config.applicationsFolder = applications;
    std::vector<std::string> reported;
    const auto run = [&] {
        ServiceEnvironment environment;
        environment.isAuthorized = [](const PeerProcess &) { return true; };
        environment.accountOf = [&](uid_t uid) { return std::optional<UserAccount>({uid, ::getgid(), home}); };
        environment.dataHomeOf = [](const PeerProcess &) { return std::string(); };
        environment.report = [&](const std::string &line) { reported.push_back(line); };
        return environment;
    };
    const auto deleteNext = [&](const ServiceEnvironment &environment) {
        writeAll(files + "/next", "x");
        TrashDeleteBatch batch;
        batch.items.push_back({WireId::random(), "next", identityOf(files + "/next")});
        const auto reply =
            answerRequest(SablewickWire::requestPayload(SablewickCall::deleteTrash, authorization(), batch.encoded()),
                          PeerProcess{::getpid(), ::getuid(), 0}, config, environment);
        ASSERT_TRUE(reply);
        const auto replies = UninstallReply::decodeList(*reply);
        ASSERT_TRUE(replies && replies->size() == 1) << *reply;
        EXPECT_FALSE(replies->front().error) << replies->front().error.value_or("");
    };
    std::vector<std::string> once;
    for (const std::string &name : staged)
        once.push_back("staging record " + name + " does not read as one; it and its entry are left alone");
    std::sort(once.begin(), once.end());

    const ServiceEnvironment daemonRun = run();
    for (int call = 0; call < 3; ++call)
        deleteNext(daemonRun);
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, once);
    // The next daemon run tells them again.
    reported.clear();
    deleteNext(run());
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, once);
    for (const std::string &name : staged)
        EXPECT_TRUE(exists(records + "/" + name)) << name;
}

TEST_F(SablewickProcessTest, TrashFoldersOfAnotherUserAreRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    writeAll(files + "/entry", "x");
    fs::create_directories(applications + "/Tool.app");
    ASSERT_EQ(::chown(files.c_str(), 4242, 4242), 0);
    start();
    const auto replies = deleteEntries({"entry"});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].id) << "refused as a whole";
    EXPECT_TRUE(replies[0].error);
    EXPECT_TRUE(exists(files + "/entry"));
    UninstallRequest request{2, WireId::random(), applications + "/Tool.app", "com.example.tool",
                             identityOf(applications + "/Tool.app")};
    const auto moved =
        UninstallReply::decode(call(SablewickCall::move, authorization(), request.encoded()).value_or(""));
    ASSERT_TRUE(moved);
    EXPECT_TRUE(moved->error);
    EXPECT_TRUE(exists(applications + "/Tool.app"));
}

TEST_F(SablewickProcessTest, AKilledDaemonLeavesNoHalfDeletedEntryUnderItsName)
{
    std::string path = files + "/big";
    fs::create_directories(path);
    for (int depth = 0; depth < 500; ++depth) {
        path += "/d";
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        for (int i = 0; i < 40; ++i)
            writeAll(path + "/f" + std::to_string(i), "");
    }
    start();
    const UninstallIdentity identity = identityOf(files + "/big");
    std::thread caller([&] { (void)deleteEntries({"big"}, {identity}); });
    // Kill it once the entry has been set aside (or the deletion ended).
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (exists(files + "/big") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    daemon.reset();
    caller.join();
    EXPECT_FALSE(exists(files + "/big")) << "either gone or set aside, never half there";

    writeAll(files + "/next", "x");
    start();
    const auto replies = deleteEntries({"next"});
    ASSERT_EQ(replies.size(), 1u);
    for (const auto &entry : fs::directory_iterator(files))
        ADD_FAILURE() << "left in the Trash: " << entry.path();
}

TEST_F(SablewickProcessTest, MovesAnApplicationBundleIntoTheTrashWithItsInfoFile)
{
    fs::create_directories(applications + "/My Tool.app/Contents/MacOS");
    writeAll(applications + "/My Tool.app/Contents/MacOS/tool", "binary");
    fs::create_directories(applications + "/Other.app");
    fs::create_directories(outside + "/Elsewhere.app");
    start();

    UninstallRequest request{2, WireId::random(), applications + "/My Tool.app", "com.example.tool",
                             identityOf(applications + "/My Tool.app")};
    const auto reply = call(SablewickCall::move, authorization(), request.encoded());
    ASSERT_TRUE(reply);
    const auto decoded = UninstallReply::decode(*reply);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->error) << decoded->error.value_or("");
    EXPECT_EQ(decoded->id, request.id);
    const std::string destination = files + "/" + request.expectedTrashName();
    EXPECT_EQ(decoded->destination, destination);
    EXPECT_EQ(readAll(destination + "/Contents/MacOS/tool"), "binary");
    EXPECT_FALSE(exists(applications + "/My Tool.app"));
    const std::string infoFile = info + "/" + request.expectedTrashName() + ".trashinfo";
    EXPECT_NE(readAll(infoFile).find("Path=" + applications + "/My%20Tool.app\n"), std::string::npos);
    struct stat infoStatus
    { };
    ASSERT_EQ(::stat(infoFile.c_str(), &infoStatus), 0);
    EXPECT_EQ(infoStatus.st_uid, ::getuid()) << "made with the user's file-system uid";

    struct Case
    {
        const char *name;
        std::string path;
        UninstallIdentity identity;
    };
    UninstallIdentity stale = identityOf(applications + "/Other.app");
    stale.changed -= 1;
    for (const Case &c :
         {Case{"changed since confirmation", applications + "/Other.app", stale},
          Case{"not in the applications folder", outside + "/Elsewhere.app", identityOf(outside + "/Elsewhere.app")},
          Case{"through dot-dot", applications + "/../outside/Elsewhere.app",
               identityOf(outside + "/Elsewhere.app")}}) {
        SCOPED_TRACE(c.name);
        const UninstallRequest refused{2, WireId::random(), c.path, "x", c.identity};
        const auto answer = call(SablewickCall::move, authorization(), refused.encoded());
        ASSERT_TRUE(answer);
        const auto refusal = UninstallReply::decode(*answer);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->id, refused.id);
        EXPECT_TRUE(refusal->error);
        EXPECT_FALSE(refusal->destination);
    }
    EXPECT_TRUE(exists(applications + "/Other.app"));
    EXPECT_TRUE(exists(outside + "/Elsewhere.app"));

    // The extension in any case, as the application lets it pass.
    fs::create_directories(applications + "/Upper.APP");
    const UninstallRequest upper{2, WireId::random(), applications + "/Upper.APP", "com.example.upper",
                                 identityOf(applications + "/Upper.APP")};
    const auto upperReply =
        UninstallReply::decode(call(SablewickCall::move, authorization(), upper.encoded()).value_or(""));
    ASSERT_TRUE(upperReply);
    EXPECT_FALSE(upperReply->error) << upperReply->error.value_or("");
    EXPECT_EQ(upperReply->destination, files + "/" + upper.expectedTrashName());
}

TEST_F(SablewickProcessTest, OneCallAtATimePerUser)
{
    writeAll(files + "/a", "x");
    writeAll(files + "/b", "x");
    writeAll(polkitHold, "");
    start();
    std::vector<UninstallReply> first;
    std::thread slow([&] { first = deleteEntries({"a"}); });
    // The first call is inside polkit until the hold goes.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (polkitLog().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    const auto second = deleteEntries({"b"});
    fs::remove(polkitHold);
    slow.join();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_FALSE(second[0].id);
    EXPECT_TRUE(second[0].error);
    EXPECT_EQ(second[0].errorCode, std::optional<std::string>(SablewickRefusal::busy));
    EXPECT_TRUE(exists(files + "/b"));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FALSE(first[0].error);
    // The probe is answered meanwhile all the same.
    EXPECT_TRUE(call(SablewickCall::move, {}, SablewickCapabilities::probeRequest()));
}

// After SIGTERM, while a call still holds the daemon up, it takes no new connection: what
// arrives waits in the socket, as systemd keeps it, and the daemon's next start serves it (the
// test plays systemd: it keeps the listening socket and hands it to a second daemon). A
// stopping daemon once took such connections and closed them unanswered.
TEST_F(SablewickProcessTest, AStoppingDaemonLeavesNewCallersToItsNextStart)
{
    writeAll(files + "/a", "x");
    writeAll(files + "/b", "x");
    writeAll(polkitHold, "");
    start();
    std::vector<UninstallReply> first;
    std::thread running([&] { first = deleteEntries({"a"}); });
    // The call is inside polkit until the hold goes.
    ASSERT_TRUE(eventually([&] { return !polkitLog().empty(); }));
    ASSERT_EQ(::kill(daemon->pid(), SIGTERM), 0);
    ASSERT_TRUE(eventually([&] { return exists(stoppingMark); })) << "the signal is through";

    // A new caller now: its deletion and a probe wait, unanswered and not closed.
    const int waiting = connectSilently();
    TrashDeleteBatch batch;
    batch.items.push_back({WireId::random(), "b", identityOf(files + "/b")});
    ASSERT_EQ(writeFrame(waiting,
                         SablewickWire::requestPayload(SablewickCall::deleteTrash, authorization(), batch.encoded()),
                         std::chrono::steady_clock::now() + 20s),
              FrameStatus::ok);
    const int probing = connectSilently();
    ASSERT_EQ(writeFrame(probing,
                         SablewickWire::requestPayload(SablewickCall::move, {}, SablewickCapabilities::probeRequest()),
                         std::chrono::steady_clock::now() + 20s),
              FrameStatus::ok);
    EXPECT_TRUE(stillOpen(waiting));
    EXPECT_TRUE(stillOpen(probing));

    fs::remove(polkitHold);
    running.join();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FALSE(first[0].error) << first[0].error.value_or("");
    EXPECT_EQ(daemon->exitStatus(), 0);
    EXPECT_TRUE(stillOpen(waiting)) << "left in the socket for the next start";
    EXPECT_TRUE(exists(files + "/b"));

    start();
    std::string reply;
    ASSERT_EQ(readFrame(probing, reply, std::chrono::steady_clock::now() + 20s), FrameStatus::ok);
    EXPECT_TRUE(SablewickCapabilities::decode(reply)) << reply;
    ASSERT_EQ(readFrame(waiting, reply, std::chrono::steady_clock::now() + 60s), FrameStatus::ok);
    const auto replies = UninstallReply::decodeList(reply);
    ASSERT_TRUE(replies) << reply;
    ASSERT_EQ(replies->size(), 1u);
    EXPECT_EQ((*replies)[0].id, batch.items[0].id);
    EXPECT_FALSE((*replies)[0].error) << (*replies)[0].error.value_or("");
    EXPECT_FALSE(exists(files + "/b")) << "deleted by the next start";
    ::close(waiting);
    ::close(probing);
}

// After SIGTERM, while a call still holds the daemon up, connections it took before the
// signal that now ask for a deletion or a move are told it stops, with nothing done for them
// (polkit not asked, nothing set aside, deleted or moved): their client asks the next start.
TEST_F(SablewickProcessTest, CallsOnConnectionsHeldIntoTheStopAreToldItStops)
{
    writeAll(files + "/a", "x");
    writeAll(files + "/b", "x");
    fs::create_directories(applications + "/Tool.app");
    writeAll(polkitHold, "");
    start(selfExecutable(), 600.0, {"SABLEWICK_TEST_FIRST_REQUEST_SECONDS=600"});
    const int deleting = connectSilently();
    const int moving = connectSilently();
    // Taken in order: once this is answered, the two before it are the daemon's.
    ASSERT_TRUE(call(SablewickCall::move, {}, SablewickCapabilities::probeRequest()));
    std::vector<UninstallReply> first;
    std::thread running([&] { first = deleteEntries({"a"}); });
    // That call is inside polkit until the hold goes.
    ASSERT_TRUE(eventually([&] { return !polkitLog().empty(); }));
    const std::string asked = polkitLog();
    const std::string before = snapshot(trash) + snapshot(applications) + snapshot(records);
    ASSERT_EQ(::kill(daemon->pid(), SIGTERM), 0);
    ASSERT_TRUE(eventually([&] { return exists(stoppingMark); })) << "the signal is through";

    TrashDeleteBatch batch;
    batch.items.push_back({WireId::random(), "b", identityOf(files + "/b")});
    EXPECT_EQ(callOn(deleting, SablewickCall::deleteTrash, authorization(), batch.encoded()),
              UninstallReply::encodeList({UninstallReply::stopping(std::nullopt)}));
    const UninstallRequest move{2, WireId::random(), applications + "/Tool.app", "com.example.tool",
                                identityOf(applications + "/Tool.app")};
    EXPECT_EQ(callOn(moving, SablewickCall::move, authorization(), move.encoded()),
              UninstallReply::stopping(move.id).encoded());
    EXPECT_EQ(snapshot(trash) + snapshot(applications) + snapshot(records), before);
    EXPECT_EQ(polkitLog(), asked) << "polkit asked for the running call only";

    fs::remove(polkitHold);
    running.join();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FALSE(first[0].error) << first[0].error.value_or("");
    EXPECT_EQ(daemon->exitStatus(), 0);
    ::close(deleting);
    ::close(moving);
}

// One user's open connections take no other user's place: past its share they are closed,
// and another user's deletion is answered while they are held.
TEST_F(SablewickProcessTest, HeldConnectionsOfOneUserLeaveAnotherUsersCallItsAnswer)
{
    writeAll(files + "/entry", "x");
    start(selfExecutable(), 600.0, {"SABLEWICK_TEST_USER_BY_NAME=1", "SABLEWICK_TEST_FIRST_REQUEST_SECONDS=600"});
    std::vector<int> held;
    {
        const ProcessName asAnotherUser("uid-4242");
        for (int i = 0; i < 12; ++i)
            held.push_back(connectSilently());
        // Taken in order: once the last is closed, every one has been judged.
        ASSERT_TRUE(closedWithoutReply(held.back()));
    }
    EXPECT_EQ(std::count_if(held.begin(), held.end(), stillOpen), 4);

    const auto replies = deleteEntries({"entry"});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].error);
    EXPECT_FALSE(exists(files + "/entry"));
    EXPECT_TRUE(call(SablewickCall::move, {}, SablewickCapabilities::probeRequest()));
    for (const int fd : held)
        ::close(fd);
}

// Peers the user runs in a user namespace of its own (any of its subordinate uids) are closed
// at once and take no one's place: another user's deletion is answered while they come.
TEST_F(SablewickProcessTest, PeersFromAnotherUserNamespaceAreClosedAndCrowdOutNoOne)
{
    writeAll(files + "/entry", "x");
    start(selfExecutable(), 600.0, {"SABLEWICK_TEST_FIRST_REQUEST_SECONDS=600"});
    ForeignPeer peer(ForeignPeer::Kind::ownUserNamespace, socketPath, 24);
    if (!peer.failure().empty())
        GTEST_SKIP() << "no user namespace can be made here: " << peer.failure();
    const auto replies = deleteEntries({"entry"});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].error) << replies[0].error.value_or("");
    EXPECT_FALSE(exists(files + "/entry"));
    EXPECT_TRUE(peer.allClosedWithoutReply());
}

// Connections that send nothing are dropped, and do not keep the daemon from its idle exit
// however often they come again: past the idle time it takes no new one.
TEST_F(SablewickProcessTest, SilentConnectionsAreDroppedAndDoNotHoldTheDaemonUp)
{
    start(selfExecutable(), 1.0);
    std::atomic<bool> exited{false};
    std::thread holder([&] {
        while (!exited) {
            const int fd = connectSilently();
            pollfd p{fd, POLLIN, 0};
            while (!exited && ::poll(&p, 1, 50) == 0) {
            }
            ::close(fd);
        }
    });
    const auto status = daemon->exitStatus();
    exited = true;
    holder.join();
    EXPECT_EQ(status, 0);
}

// A link on the way to the Trash is refused even when it points to a place in the home.
TEST_F(SablewickProcessTest, ALinkOnTheWayToTheTrashIsRefusedEvenWithinTheHome)
{
    writeAll(files + "/entry", "x");
    const std::string real = home + "/real-local";
    ASSERT_EQ(::rename((home + "/.local").c_str(), real.c_str()), 0);
    ASSERT_EQ(::symlink("real-local", (home + "/.local").c_str()), 0);
    start();
    const auto replies = deleteEntries({"entry"}, {identityOf(real + "/share/Trash/files/entry")});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].id);
    EXPECT_TRUE(replies[0].error);
    EXPECT_TRUE(exists(real + "/share/Trash/files/entry"));
}

// The daemon runs here as its unit runs it: root's capabilities only as far as the unit's
// bounding set lets them, and no new privileges.
TEST_F(SablewickProcessTest, RunsUnderItsUnitsConfinement)
{
    const auto unit = UnitConfinement::read(ChildDaemon::unitOf(SABLEWICK_TESTABLE));
    ASSERT_EQ(unit.problem, "");
    EXPECT_TRUE(unit.noNewPrivileges);
    EXPECT_EQ(std::find(unit.capabilities.begin(), unit.capabilities.end(), "CAP_CHOWN"), unit.capabilities.end())
        << "the daemon gives nothing away: it makes as the user what the user is to own";
    start();
    ASSERT_GT(daemon->pid(), 0);
    ASSERT_TRUE(eventually([&] { return daemon->runs(SABLEWICK_TESTABLE); }));
    EXPECT_EQ(processStatusField(daemon->pid(), "NoNewPrivs"), "1");
    char bounded[32];
    std::snprintf(bounded, sizeof bounded, "%016llx",
                  static_cast<unsigned long long>(::geteuid() == 0 ? unit.boundingMask() : 0));
    EXPECT_EQ(processStatusField(daemon->pid(), "CapEff"), bounded);
    if (::geteuid() == 0) {
        EXPECT_EQ(processStatusField(daemon->pid(), "CapBnd"), bounded);
    }
    EXPECT_TRUE(call(SablewickCall::move, {}, SablewickCapabilities::probeRequest()));
}

// A stranger's connect-and-close, over and over from a few threads, once held a stopping
// daemon for as long as it went on: the accept loop took up SIGTERM only when the queue ran
// empty. Now it stops accepting at once and exits when its running call has answered.
TEST_F(SablewickProcessTest, AFloodOfConnectionsDoesNotHoldAStoppingDaemon)
{
    writeAll(files + "/a", "x");
    writeAll(polkitHold, "");
    start();
    std::vector<UninstallReply> first;
    std::thread running([&] { first = deleteEntries({"a"}); });
    // The call is inside polkit until the hold goes.
    ASSERT_TRUE(eventually([&] { return !polkitLog().empty(); }));
    ConnectionFlood flood(socketPath, 4);
    ASSERT_TRUE(eventually([&] { return flood.connected() > 1000; }));
    ASSERT_EQ(::kill(daemon->pid(), SIGTERM), 0);
    EXPECT_TRUE(within(500ms, [&] { return exists(stoppingMark); }))
        << "SIGTERM was not taken up within 0.5 s while the connections came";
    flood.stop();
    fs::remove(polkitHold);
    running.join();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FALSE(first[0].error) << first[0].error.value_or("");
    EXPECT_EQ(daemon->exitStatus(), 0);
}

// The call bound is asked on every step of a removal, up as well as down: a chain of empty
// folders was climbed back from its deepest level without a look at the clock. With the bound
// reached on the way up (the test build counts the call's looks at its clock), the call ends
// there, the rest stays set aside and recorded, and the next call finishes it.
TEST_F(SablewickProcessTest, TheCallBoundHoldsWhileADeletionClimbsBackUp)
{
    constexpr int depth = 40;
    std::string path = files + "/chain";
    for (int level = 0; level <= depth; ++level, path += "/d")
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    // One look before the entry, two on each level down (its reading, its entry), three at the
    // bottom (its reading, the reading's end, its removal) and two on each level up (the rest
    // of its reading, its removal): the bound falls halfway up.
    const int looks = 1 + 2 * depth + 3 + 2 * (depth / 2);
    start(selfExecutable(), 600.0, {"SABLEWICK_TEST_CALL_LOOKS=" + std::to_string(looks)});
    const auto replies = deleteEntries({"chain"});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].error, std::optional<std::string>("time limit reached; the rest is removed on the next call"));
    EXPECT_FALSE(exists(files + "/chain"));
    std::vector<std::string> staged;
    for (const auto &entry : fs::directory_iterator(files))
        staged.push_back(entry.path().filename().string());
    ASSERT_EQ(staged.size(), 1u);
    EXPECT_TRUE(staged[0].starts_with(stagingPrefix)) << staged[0];
    EXPECT_TRUE(exists(records + "/" + staged[0])) << "recorded for the next call";
    int left = 0;
    for (std::string level = files + "/" + staged[0] + "/d"; exists(level); level += "/d")
        ++left;
    EXPECT_GT(left, 0) << "the climb stopped at the bound";
    EXPECT_LT(left, depth) << "the deepest levels went";

    daemon.reset();
    start();
    writeAll(files + "/next", "x");
    const auto next = deleteEntries({"next"});
    ASSERT_EQ(next.size(), 1u);
    EXPECT_FALSE(next[0].error) << next[0].error.value_or("");
    EXPECT_TRUE(fs::is_empty(files)) << "the rest of the chain went with the next call";
    EXPECT_TRUE(fs::is_empty(records));
}

// The names directly in "/".
std::set<std::string> namesInRoot()
{
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator("/"))
        names.insert(entry.path().filename().string());
    return names;
}

// Gives `path` and everything below it to `uid` (its group too), links themselves.
void giveTo(const std::string &path, uid_t uid)
{
    EXPECT_EQ(::lchown(path.c_str(), uid, uid), 0) << path;
    for (const auto &entry : fs::recursive_directory_iterator(path))
        EXPECT_EQ(::lchown(entry.path().c_str(), uid, uid), 0) << entry.path();
}

// An application beside the home on the file system that holds "/" once went to a Trash the
// daemon made in "/" (with root's DAC override) when the home's file system was judged through
// the Trash path: with the home Trash a link to /proc, and with the home on a file system of its
// own (a folder in /dev/shm). The move is refused, the application stays, nothing appears in /.
// Root calls as nobody, whose homes these are; anyone else as itself.
TEST_F(SablewickProcessTest, NoTrashIsMadeAtTheTopOfTheSystemsFileSystem)
{
    const HomeOnItsOwnDisk ownDisk(applications);
    if (!ownDisk.problem().empty())
        GTEST_SKIP() << ownDisk.problem();
    const bool asNobody = ::geteuid() == 0;
    const uid_t user = asNobody ? 65534 : ::getuid();
    const std::string made = "/.Trash-" + std::to_string(user);
    if (exists(made))
        GTEST_SKIP() << made << " exists already, so its making could not be seen";
    fs::remove_all(trash);
    ASSERT_EQ(::symlink("/proc", trash.c_str()), 0);
    if (asNobody) {
        giveTo(home, user);
        giveTo(ownDisk.home(), user);
    }

    const std::set<std::string> before = namesInRoot();
    struct Layout
    {
        const char *name;
        std::string home;
        const char *refusal;
    };
    for (const Layout &layout : {Layout{"the home Trash a link to /proc", home, "no Trash of the user's: "},
                                 Layout{"a home on a file system of its own", ownDisk.home(),
                                        "the application lies on the system's file system"}}) {
        SCOPED_TRACE(layout.name);
        home = layout.home;
        start(selfExecutable(), 600.0,
              asNobody ? std::vector<std::string>{"SABLEWICK_TEST_USER_BY_NAME=1"} : std::vector<std::string>{});
        fs::create_directories(applications + "/Tool.app/Contents");
        const UninstallRequest request{2, WireId::random(), applications + "/Tool.app", "com.example.tool",
                                       identityOf(applications + "/Tool.app")};
        std::optional<std::string> reply;
        {
            std::optional<ProcessName> caller;
            if (asNobody)
                caller.emplace("uid-65534");
            reply = call(SablewickCall::move, authorization(), request.encoded());
        }
        daemon.reset();
        const bool madeInRoot = exists(made);
        if (madeInRoot)
            fs::remove_all(made);
        EXPECT_FALSE(madeInRoot) << "made " << made;
        EXPECT_EQ(namesInRoot(), before);
        ASSERT_TRUE(reply);
        const auto decoded = UninstallReply::decode(*reply);
        ASSERT_TRUE(decoded) << *reply;
        EXPECT_TRUE(decoded->error.value_or("").starts_with(layout.refusal))
            << decoded->error.value_or("moved to " + decoded->destination.value_or(""));
        EXPECT_TRUE(exists(applications + "/Tool.app")) << "the application stays";
    }
}

// systemd waits for a stopping daemon only so long before it kills it: long enough for the
// longest call (polkit's answer, the call's own time and its reply), or a stop during a long
// deletion ends in SIGKILL.
TEST(SablewickUnit, TheStopTimeOutCoversTheLongestCall)
{
    const auto values = unitValues(ChildDaemon::unitOf(SABLEWICK_TESTABLE), "TimeoutStopSec");
    ASSERT_EQ(values.size(), 1u);
    const double stopSeconds = std::stod(values[0]);
    const ServiceConfig service;
    const SablewickConfig daemonConfig;
    EXPECT_GE(stopSeconds, service.polkitSeconds + service.callSeconds + daemonConfig.replySeconds + 10)
        << "with a margin for the runner's grace and the exit";
}

// A caller's own data folder (its XDG_DATA_HOME) is read from the admitted process only: a
// process at its id that started at another time is not asked.
TEST(SablewickUnit, TheDataFolderIsTheAdmittedProcesssOwn)
{
    // Made before the fork: the child only calls exec.
    char program[] = "/bin/sleep";
    char seconds[] = "600";
    char dataHome[] = "XDG_DATA_HOME=/peer/data";
    char *argv[] = {program, seconds, nullptr};
    char *envp[] = {dataHome, nullptr};
    const pid_t child = forkWhenAlone();
    if (child == 0) {
        ::execve(program, argv, envp);
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    const ServiceEnvironment environment = ServiceEnvironment::system(ServiceConfig{});
    PeerProcess peer{child, ::getuid(), 0};
    const int folder = ::open(("/proc/" + std::to_string(child)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool started = folder >= 0 && readStartTicks(folder, child, peer.startTicks);
    if (folder >= 0)
        ::close(folder);
    const bool read = started && eventually([&] { return environment.dataHomeOf(peer) == "/peer/data"; });
    PeerProcess later = peer;
    ++later.startTicks;
    const std::string ofLater = environment.dataHomeOf(later);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(started);
    EXPECT_TRUE(read);
    EXPECT_EQ(ofLater, "");
}

// An application on a disk of its own whose top is root's goes to the user's own
// "<top>/.Trash-<uid>", made for the move by the daemon under its unit: made as root and given
// to the user, it was refused (the unit keeps no CAP_CHOWN) after the administrator's password,
// and the root-owned folder it left refused every later move of that user on that disk.
TEST_F(SablewickProcessTest, AnApplicationOnADiskOfItsOwnGoesToTheUsersTrashAtItsTop)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a disk of root's and another user need root";
    const PrivateDisk disk(applications);
    if (!disk.failure().empty())
        GTEST_SKIP() << disk.failure();
    const std::string own = applications + "/.Trash-65534";
    start(selfExecutable(), 600.0, {"SABLEWICK_TEST_USER_BY_NAME=1"});
    // The second move finds the folder the first one made and takes it as the user's.
    for (const char *bundle : {"Tool.app", "Other.app"}) {
        SCOPED_TRACE(bundle);
        fs::create_directories(applications + "/" + bundle + "/Contents");
        writeAll(applications + "/" + bundle + "/Contents/Info.plist", "plist");
        const UninstallRequest request{2, WireId::random(), applications + "/" + bundle, "com.example.tool",
                                       identityOf(applications + "/" + bundle)};
        std::optional<std::string> reply;
        {
            const ProcessName asNobody("uid-65534");
            reply = call(SablewickCall::move, authorization(), request.encoded());
        }
        ASSERT_TRUE(reply);
        const auto decoded = UninstallReply::decode(*reply);
        ASSERT_TRUE(decoded) << *reply;
        ASSERT_FALSE(decoded->error) << *decoded->error;
        EXPECT_EQ(decoded->destination, own + "/files/" + request.expectedTrashName());
        EXPECT_EQ(readAll(own + "/files/" + request.expectedTrashName() + "/Contents/Info.plist"), "plist");
        EXPECT_FALSE(exists(applications + "/" + bundle));
        for (const std::string &made :
             {own, own + "/files", own + "/info", own + "/info/" + request.expectedTrashName() + ".trashinfo"}) {
            struct stat info
            { };
            ASSERT_EQ(::lstat(made.c_str(), &info), 0) << made;
            EXPECT_EQ(info.st_uid, 65534u) << made;
            EXPECT_EQ(info.st_mode & 0777, made.ends_with(".trashinfo") ? 0600u : 0700u) << made;
        }
    }
}

TEST(SablewickTrashRules, DataFolderAndInfoText)
{
    struct Case
    {
        const char *home;
        const char *xdg;
        const char *folder;
    };
    for (const Case &c : {
             Case{"/home/u", "", ".local/share"},
             Case{"/home/u", "/home/u/data", "data"},
             Case{"/home/u", "/home/u/a/b/", "a/b"},
             Case{"/home/u", "/elsewhere/data", ".local/share"},
             Case{"/home/u", "/home/user2/data", ".local/share"},
             Case{"/home/u", "/home/u/../x", ".local/share"},
             Case{"/home/u", "relative", ".local/share"},
             Case{"/home/u", "/home/u", ".local/share"},
             // A home of "/" holds every absolute folder.
             Case{"/", "/data", "data"},
             Case{"//", "/var/lib/u/share/", "var/lib/u/share"},
             Case{"/", "/", ".local/share"},
             Case{"/", "//data", ".local/share"},
             Case{"/", "/../data", ".local/share"},
         })
        EXPECT_EQ(TrashRules::dataFolderBeneathHome(c.home, c.xdg), c.folder) << c.home << " " << c.xdg;
    EXPECT_EQ(TrashRules::homeTrash("/", "/data").path(), "/data/Trash");
    const std::string text = trashInfoText("/Applications/A b%\xe9.app", 0);
    EXPECT_TRUE(text.starts_with("[Trash Info]\nPath=/Applications/A%20b%25%E9.app\nDeletionDate=")) << text;
    for (const char *name : {"a", "名字", "caf\xe9"})
        EXPECT_TRUE(UserTrash::plainName(name)) << name;
    for (const std::string &name : {std::string(), std::string("."), std::string(".."), std::string("a/b"),
                                    std::string("a\0b", 3), std::string(".Corvane-delete-x")})
        EXPECT_FALSE(UserTrash::plainName(name)) << name;
}

} // namespace
