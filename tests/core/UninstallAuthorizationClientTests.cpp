#include "Services/UninstallAuthorizationClient.h"
#include "Services/CleanJournal.h"

#include "Services/AuthorizedUninstallErrors.h"
#include "Services/ErrorText.h"
#include "Platform/NativePath.h"
#include "support/ProcessFixtures.h"
#include "support/CleanerFixtures.h"
#include "support/HomeOnItsOwnDisk.h"
#include "support/ProtectedTest.h"
#include "support/SablewickProcess.h"
#include "support/SablewickRig.h"
#include "support/SablewickStandIn.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QFileInfo>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace UninstallAuthorizationClient;
using Phase = UninstallAuthorizationPhase;

using Rig = SablewickRig;
using AuthorizedUninstall::transportErrorCode;
using AuthorizedUninstall::TransportFailure;

TEST(SablewickProbe, ClassificationTable)
{
    using C = SablewickCompatibility;
    // The rows that hold a closing parenthesis followed by a quote need the delimiter R"x(...)x";
    // a plain raw string would end in the middle of the JSON.
    const std::vector<std::pair<const char *, std::optional<C>>> cases = {
        {R"({"protocolVersion":2,"operations":["moveApplication","deleteTrashItems"],"idleExitSeconds":30})",
         C::current},
        {R"({"protocolVersion":2,"operations":["deleteTrashItems","x","moveApplication"],"idleExitSeconds":0.5})",
         C::current},
        {R"({"protocolVersion":3,"operations":["moveApplication","deleteTrashItems"],"idleExitSeconds":30})",
         C::incompatible},
        {R"({"protocolVersion":1,"operations":[]})", C::incompatible},
        {R"({"protocolVersion":2,"operations":["moveApplication","deleteTrashItems"],"idleExitSeconds":0})",
         C::outdated},
        {R"({"protocolVersion":2,"operations":["moveApplication","deleteTrashItems"],"idleExitSeconds":-1})",
         C::outdated},
        {R"({"protocolVersion":2,"operations":["moveApplication","deleteTrashItems"]})", C::outdated},
        {R"({"protocolVersion":2,"operations":["moveApplication"],"idleExitSeconds":30})", C::outdated},
        {R"({"protocolVersion":2,"operations":[],"idleExitSeconds":30})", C::outdated},
        {R"x({"error":"keyNotFound(CodingKeys(stringValue: \"version\"))"})x", C::legacy},
        {R"({"error":"DecodingError.keyNotFound: version"})", C::legacy},
        {R"({"error":"typeMismatch"})", std::nullopt},
        {R"x({"error":"keyNotFound(x)","id":"0F8FAD5B-D9CB-469F-A165-70867728950E"})x", std::nullopt},
        {R"x({"error":"keyNotFound(x)","destination":"/x"})x", std::nullopt},
        {R"({})", std::nullopt},
        {"garbage", std::nullopt},
    };
    for (const auto &[reply, expected] : cases) {
        const auto result = classifyProbeReply(reply);
        if (expected) {
            ASSERT_TRUE(result) << reply;
            EXPECT_EQ(*result, *expected) << reply;
        } else {
            ASSERT_FALSE(result) << reply;
            EXPECT_EQ(result.error().code, transportErrorCode(TransportFailure::replyInvalid)) << reply;
        }
    }
}

TEST(SablewickProbe, AgainstTheStandIn)
{
    Rig rig;
    auto result = probeCapabilities(rig.environment, nullptr);
    ASSERT_TRUE(result) << result.error().localizedDescription.toStdString();
    EXPECT_EQ(*result, SablewickCompatibility::current);
    const auto received = rig.standIn.received();
    ASSERT_EQ(received.size(), 1u);
    // The probe is the first thing sent and carries no authorization bytes, so the version is
    // learned before a right is asked for.
    EXPECT_EQ(received[0].call, 1);
    EXPECT_EQ(received[0].authorizationBytes, 0);

    // A daemon that predates the probe reads it as a move request and fails on a member.
    rig.standIn.setMode(SablewickStandIn::Mode::legacy);
    // An older daemon still yields a result, not an error: its complaint about the unknown request
    // is what identifies it.
    result = probeCapabilities(rig.environment, nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, SablewickCompatibility::legacy);

    // An unreadable answer is final: no pause, no second probe.
    rig.standIn.setMode(SablewickStandIn::Mode::serve);
    rig.standIn.setProbeReply("nonsense");
    const int before = rig.standIn.probes();
    result = probeCapabilities(rig.environment, nullptr);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, 2);
    // No underlying error marks this as a reply that was read and rejected. A failure of the
    // transport carries its cause there, as the next test shows.
    EXPECT_FALSE(result.error().underlying);
    EXPECT_EQ(rig.standIn.probes(), before + 1);
    EXPECT_EQ(rig.sleeps, 0);
}

TEST(SablewickProbe, TransportFailuresAreRetriedOnce)
{
    Rig rig;
    rig.standIn.setMode(SablewickStandIn::Mode::closeAtOnce);
    auto result = probeCapabilities(rig.environment, nullptr);
    ASSERT_FALSE(result);
    // One pause means two attempts, since the pause lies between them.
    EXPECT_EQ(rig.sleeps, 1);
    // Only the start is compared: the text ends in a colon, after which the detail of the
    // transport failure follows.
    EXPECT_TRUE(result.error().localizedDescription.startsWith(
        QStringLiteral("无法确认辅助服务版本，尚未提交操作。请重新启动 App 后再试。：")));
    ASSERT_TRUE(result.error().underlying);
    EXPECT_EQ(result.error().underlying->code, transportErrorCode(TransportFailure::interrupted));

    // A daemon that never answers ends at the deadline as interrupted.
    rig.standIn.setMode(SablewickStandIn::Mode::silent);
    // The short deadline keeps the test quick, and probeCapabilitiesOnce keeps the retry from
    // doubling the wait.
    rig.environment.probeDeadline = std::chrono::milliseconds(200);
    result = probeCapabilitiesOnce(rig.environment);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().underlying->code, transportErrorCode(TransportFailure::interrupted));

    // Cancelled during the pause: no second attempt.
    rig.standIn.setMode(SablewickStandIn::Mode::closeAtOnce);
    CancellationToken cancel;
    // Replaces the rig's counting sleep. It cancels the token and returns false, as a pause cut
    // short does, so the probe has to end as a task cancellation and not as a transport error.
    rig.environment.sleep = [&](std::chrono::milliseconds, const CancellationToken *) {
        cancel.cancel();
        return false;
    };
    result = probeCapabilities(rig.environment, &cancel);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().isTaskCancellation());
}

TEST(SablewickTransport, PeerCheckComesBeforeAnyByte)
{
    Rig rig;
    // A run of one letter is easy to look for: if the error text quoted the authorization, "kkkk"
    // would appear in it.
    const QByteArray secret(32, 'k');
    // The socket's folder is not protected: nothing is sent.
    rig.environment.folderIsProtected = [](const std::string &) { return false; };
    // Calls the transport directly, without the lease, the bundle checks and the prompt, so the
    // refusal can come only from the check of the connection.
    auto reply = callMoveApplication(rig.environment, "{}", secret);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().code, transportErrorCode(TransportFailure::invalid));
    // Another user on the other end: nothing is sent either.
    rig.environment.folderIsProtected = [](const std::string &) { return true; };
    rig.environment.expectedPeerUid = ::geteuid() + 1;
    reply = callMoveApplication(rig.environment, "{}", secret);
    ASSERT_FALSE(reply);
    EXPECT_FALSE(reply.error().debugDescription->contains(QStringLiteral("kkkk")));
    EXPECT_TRUE(rig.standIn.received().empty());
}

TEST(SablewickTransport, SilentDaemonEndsAsInterrupted)
{
    Rig rig;
    rig.standIn.setMode(SablewickStandIn::Mode::silent);
    rig.environment.operationDeadline = std::chrono::milliseconds(300);
    // An empty batch and a made-up right are enough, because a silent daemon judges neither. After
    // 300 ms the call has to end by itself.
    const auto replies = callDeleteTrashItems(rig.environment, TrashDeleteBatch{}.encoded(), QByteArray(32, 'a'));
    ASSERT_FALSE(replies);
    EXPECT_EQ(replies.error().code, transportErrorCode(TransportFailure::interrupted));
}

TEST(AuthorizedMove, MovesTheBundleIntoTheTrash)
{
    Rig rig;
    const std::string bundle = rig.bundle("Tool.app");
    auto lease = BusyLease::acquire();
    ASSERT_TRUE(lease);
    // The lease is moved into the call, which then owns it; that is why isBusy() can be false
    // below while the local optional is still in scope.
    const auto moved =
        moveApplication(std::move(*lease), QString::fromStdString(bundle), QStringLiteral("com.example.tool"),
                        ScratchJournal(), CleanRecord(), rig.progress(), nullptr, rig.environment);
    ASSERT_TRUE(moved) << diagnosticErrorText(moved.error()).toStdString();
    // Only the beginning is known in advance: the daemon puts the bundle's name and a dash before
    // a part of its own choosing, so the place has to be taken from the reply.
    EXPECT_TRUE(moved->startsWith(QString::fromStdString(rig.trash()) + QStringLiteral("/Tool-")));
    EXPECT_TRUE(QFileInfo(*moved).isDir());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(bundle)));
    // The order is part of the contract with the progress display: permission is requested before
    // the phase that moves. A move reports preparing twice, a deletion once.
    EXPECT_EQ(rig.phases,
              (std::vector<Phase>{Phase::preparing, Phase::preparing, Phase::requestingPermission, Phase::moving}));
    EXPECT_FALSE(BusyLease::isBusy());
    // The right was asked for this process by pid and start time.
    EXPECT_NE(rig.calls("pkcheck").find("--action-id com.quellmarch.corva.manage --process "
                                        + std::to_string(::getpid()) + ","),
              std::string::npos);
    const auto received = rig.standIn.received();
    // The last request is the move. It carries the 32 bytes of the right, where the probe before
    // it carried none.
    EXPECT_EQ(received.back().authorizationBytes, 32);
    // ...and the right ended with the operation: its own temporary authorization, by id,
    // never every one of the session.
    const std::string pkcheckCalls = rig.calls("pkcheck");
    EXPECT_EQ(pkcheckCalls.find("--revoke-temp"), std::string::npos) << pkcheckCalls;
    // The whole file is compared, so a second revocation or another id would fail the test.
    EXPECT_EQ(readWholeFile(rig.state + "/revoked").value_or(""), "tmpauthz7\n");
}

// A bundle whose name holds a byte that is not UTF-8, moved by the real daemon's test build:
// the request names the bundle by its bytes, the daemon moves exactly that one and records
// its original path, and the place it answers is the one the application expects.
TEST(AuthorizedMove, ABundleNamedInBytesThatAreNotUtf8AgainstTheRealDaemon)
{
    // The daemon answers only a client that lies in a protected place.
    RUN_FROM_PROTECTED_PLACE();
    Rig rig;
    const std::string bundle = rig.bundle("caf\xe9.app");
    // Gives the bundle some content, so the test can tell that the folder found in the Trash is
    // the one that was moved.
    writeWholeFile(bundle + "/tool", "binary");
    const std::string socket = rig.run + "/real.sock";
    const SablewickProcess daemon(socket, rig.home, rig.applications, rig.root.file("pkcheck"));
    ASSERT_TRUE(daemon.isListening());
    // The socket path and the ListenStream line of the unit file are changed together, because the
    // client checks the installed unit against the socket it is going to use.
    rig.environment.socketPath = socket;
    writeWholeFile(rig.units + "/com.quellmarch.corva.sablewick.socket",
                   "[Socket]\nListenStream=" + socket + "\nSocketMode=0666\n\n[Install]\nWantedBy=sockets.target\n");

    const auto moved =
        moveApplication(*BusyLease::acquire(), NativePath::decode(bundle), QStringLiteral("com.example.cafe"),
                        ScratchJournal(), CleanRecord(), rig.progress(), nullptr, rig.environment);
    ASSERT_TRUE(moved) << diagnosticErrorText(moved.error()).toStdString();
    const std::string place = NativePath::encode(*moved).toStdString();
    // rfind with position 0 can match only at the start, so this is a prefix test. The dash ends
    // the hex escape of 0xE9.
    EXPECT_EQ(place.rfind(rig.trash() + "/caf\xe9-", 0), 0u) << place;
    EXPECT_EQ(readWholeFile(place + "/tool").value_or(""), "binary");
    struct stat info
    { };
    // lstat also sees a dangling link, so a failure means that nothing at all is left under the
    // old name.
    EXPECT_NE(::lstat(bundle.c_str(), &info), 0);
    // The info file takes the last component of the place in the Trash, with the suffix the daemon
    // chose, while its Path= line names the original bundle with 0xE9 written as %E9.
    const std::string infoFile =
        rig.home + "/.local/share/Trash/info/" + place.substr(place.find_last_of('/') + 1) + ".trashinfo";
    EXPECT_NE(readWholeFile(infoFile).value_or("").find("Path=" + rig.applications + "/caf%E9.app\n"),
              std::string::npos)
        << readWholeFile(infoFile).value_or("(no info file)");
}

TEST(AuthorizedMove, RefusalsBeforeAnythingIsSent)
{
    Rig rig;
    const std::string tool = rig.bundle("Tool.app");
    const std::string upper = rig.bundle("Upper.APP");
    ::mkdir((rig.applications + "/Utilities").c_str(), 0755);
    const std::string nested = rig.bundle("Utilities/Nested.app");
    // One text serves every row of the table, so the user reads the same refusal whichever rule
    // the bundle broke.
    const char *target = "辅助卸载仅支持 /Applications 中的第三方应用，请在文件管理器中处理该项。";
    struct Case
    {
        std::string path;
        std::optional<QString> id;
        const char *message;
    };
    // The rows in turn: a bundle one folder too deep, a path without the .app extension, an
    // identifier under com.apple, the application's own identifier, no identifier and an empty
    // one.
    const std::vector<Case> cases = {
        {nested, QStringLiteral("com.example.n"), target},
        {rig.applications + "/Tool", QStringLiteral("com.example.n"), target},
        {tool, QStringLiteral("com.apple.Safari"), target},
        {tool, QStringLiteral("com.quellmarch.corva"), target},
        {tool, std::nullopt, target},
        {tool, QStringLiteral(""), target},
    };
    for (const Case &c : cases) {
        const auto result = moveApplication(*BusyLease::acquire(), QString::fromStdString(c.path), c.id,
                                            ScratchJournal(), CleanRecord(), {}, nullptr, rig.environment);
        ASSERT_FALSE(result) << c.path;
        EXPECT_EQ(result.error().localizedDescription, QString::fromUtf8(c.message)) << c.path;
    }
    // com.applesauce passes the prefix test; Upper.APP the extension test.
    rig.setExit("pkcheck", 3);
    // With pkcheck answering 3, a move that passes the target checks ends as a cancelled prompt,
    // so the cancellation proves that it got that far. The Apple prefix has to end at a dot for
    // com.applesauce to pass, and the extension has to be compared without regard to case for
    // .APP.
    const auto cancelledPrompt =
        moveApplication(*BusyLease::acquire(), QString::fromStdString(upper), QStringLiteral("com.applesauce.viewer"),
                        ScratchJournal(), CleanRecord(), {}, nullptr, rig.environment);
    ASSERT_FALSE(cancelledPrompt);
    EXPECT_EQ(cancelledPrompt.error().code, -60006);
    EXPECT_TRUE(isUserCancellation(cancelledPrompt.error()));
    EXPECT_EQ(rig.operationsSent(), 0);

    // Running, or replaced while the prompt was open: nothing is sent.
    rig.setExit("pkcheck", 0);
    // pkcheck grants from here on, so these refusals come from the client's own look at the bundle
    // and not from the prompt.
    rig.environment.isApplicationRunning = [](const QString &) { return true; };
    const auto running =
        moveApplication(*BusyLease::acquire(), QString::fromStdString(tool), QStringLiteral("com.example.tool"),
                        ScratchJournal(), CleanRecord(), {}, nullptr, rig.environment);
    ASSERT_FALSE(running);
    EXPECT_EQ(running.error().localizedDescription,
              QStringLiteral("应用状态在授权期间发生变化，请重新扫描并确认后再卸载。"));
    rig.environment.isApplicationRunning = [](const QString &) { return false; };
    // Runs in place of the prompt. It removes the bundle's folder, makes a new one at the same
    // path and then obtains the right as usual. The path is unchanged, so only the identity taken
    // beforehand can show the exchange.
    rig.environment.acquireAuthorization = [&] {
        ::rmdir(tool.c_str());
        ::mkdir(tool.c_str(), 0755);
        return UninstallAdminAuthorization::acquire(rig.environment.authorization);
    };
    const auto replaced =
        moveApplication(*BusyLease::acquire(), QString::fromStdString(tool), QStringLiteral("com.example.tool"),
                        ScratchJournal(), CleanRecord(), {}, nullptr, rig.environment);
    ASSERT_FALSE(replaced);
    EXPECT_EQ(rig.operationsSent(), 0);

    // Not trusted: refused first.
    rig.environment.applicationPath = "/elsewhere/Corvane";
    const auto untrusted =
        moveApplication(*BusyLease::acquire(), QString::fromStdString(tool), QStringLiteral("com.example.tool"),
                        ScratchJournal(), CleanRecord(), {}, nullptr, rig.environment);
    ASSERT_FALSE(untrusted);
    EXPECT_EQ(untrusted.error().localizedDescription,
              QStringLiteral(
                  "授权卸载需要先安装并启用特权辅助服务 Sablewick（com.quellmarch.corva.sablewick.socket）。"));
}

// The Trash the daemon will move into is found by the daemon's rule and readied as the user
// before the prompt; what cannot work is refused before anyone is asked for a password.
TEST(AuthorizedMove, TheDaemonsTrashIsReadiedBeforeThePrompt)
{
    Rig rig;
    const std::string tool = rig.bundle("Tool.app");
    const std::string top = rig.root.folder("top");
    // The name the user's own Trash has at the top of a disk; for uid 1000 it is ".Trash-1000".
    const std::string own = ".Trash-" + std::to_string(::getuid());
    std::optional<TrashRules::TrashFolder> chosen;
    // Returns whatever the test last put in chosen; an empty value becomes the answer that no
    // Trash can be read. The lambda refers to the local variable, so each step below changes the
    // answer without installing a new function. It also checks that the client asks about the
    // bundle itself.
    rig.environment.trashFolderFor = [&](const std::string &path) {
        EXPECT_EQ(path, tool);
        return chosen ? TrashRules::Choice(*chosen) : TrashRules::Choice(TrashRules::NoTrash::unreadable);
    };
    const auto move = [&] {
        return moveApplication(*BusyLease::acquire(), QString::fromStdString(tool), QStringLiteral("com.example.tool"),
                               ScratchJournal(), CleanRecord(), {}, nullptr, rig.environment);
    };
    const QString invalidTrash =
        QStringLiteral("废纸篓位置无效，未执行任何操作。请在文件管理器中打开一次废纸篓后重试。");

    // No Trash to be found, or the user's top-directory Trash is a link: refused unasked.
    for (const bool link : {false, true}) {
        // The first round offers no Trash at all. The second offers one whose folder is a link to
        // another place, which the client has to refuse instead of following.
        chosen = link ? std::optional(TrashRules::TrashFolder{top, own, false, true}) : std::nullopt;
        if (link) {
            ASSERT_EQ(::symlink(rig.root.folder("elsewhere").c_str(), (top + "/" + own).c_str()), 0);
        }
        const auto refused = move();
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().localizedDescription, invalidTrash);
        // The fake pkcheck logs its calls, so an empty log means the user was not asked. This
        // works here because no earlier step of the test got as far as the prompt.
        EXPECT_TRUE(rig.calls("pkcheck").empty());
        ::unlink((top + "/" + own).c_str());
    }
    EXPECT_TRUE(std::filesystem::is_empty(rig.root.folder("elsewhere"))) << "nothing made through the link";

    // The top-directory Trash is made before the prompt: the user's, mode 0700.
    chosen = TrashRules::TrashFolder{top, own, false, true};
    // Exit code 3 stops the move at the prompt, so every folder found afterwards was made before
    // it.
    rig.setExit("pkcheck", 3);
    const auto cancelled = move();
    ASSERT_FALSE(cancelled);
    EXPECT_TRUE(isUserCancellation(cancelled.error()));
    for (const std::string &folder : {top + "/" + own, top + "/" + own + "/files", top + "/" + own + "/info"}) {
        struct stat info
        { };
        ASSERT_EQ(::lstat(folder.c_str(), &info), 0) << folder;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // Compared in full, so bits for group or others, or a setgid bit taken over from the
        // parent, would fail.
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
        EXPECT_EQ(info.st_uid, ::geteuid());
    }
    EXPECT_EQ(rig.operationsSent(), 0);

    // Someone took this user's name in a sticky shared ".Trash": the user's own Trash at that
    // top is made instead, as the daemon falls back too.
    const std::string squatted = rig.root.folder("squatted");
    const std::string id = std::to_string(::getuid());
    ASSERT_EQ(::mkdir((squatted + "/.Trash").c_str(), 0700), 0);
    // Set by chmod because the umask would take bits from the mkdir mode. 01777 is the shape of a
    // shared .Trash: anyone may write, and the sticky bit keeps users from removing each other's
    // entries.
    ASSERT_EQ(::chmod((squatted + "/.Trash").c_str(), 01777), 0);
    // Puts a link where the user's folder inside the shared Trash belongs; for uid 1000 that is
    // ".Trash/1000". The client then has to use ".Trash-1000" beside it.
    ASSERT_EQ(::symlink(rig.root.folder("elsewhere").c_str(), (squatted + "/.Trash/" + id).c_str()), 0);
    chosen = TrashRules::TrashFolder{squatted, ".Trash/" + id, true, true};
    const auto fellBack = move();
    ASSERT_FALSE(fellBack);
    EXPECT_TRUE(isUserCancellation(fellBack.error()));
    EXPECT_TRUE(std::filesystem::is_directory(squatted + "/" + own + "/files"));
    EXPECT_TRUE(std::filesystem::is_empty(rig.root.folder("elsewhere"))) << "nothing made through the link";

    // A top this user may not write (as a mount of root's on the applications folder is): the
    // user's own Trash there is left to the daemon, which makes it; the move goes on to the
    // prompt. Root may write anywhere: only an ordinary user sees this.
    if (::geteuid() != 0) {
        const std::string locked = rig.root.folder("locked");
        ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
        chosen = TrashRules::TrashFolder{locked, own, false, true};
        const auto asked = move();
        // Write access comes back before the first assertion, since a failed ASSERT returns at
        // once and would leave the folder read-only.
        ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
        ASSERT_FALSE(asked);
        // A cancelled prompt is the expected end: not being able to make the folder was no reason
        // to refuse.
        EXPECT_TRUE(isUserCancellation(asked.error())) << asked.error().localizedDescription.toStdString();
        EXPECT_TRUE(std::filesystem::is_empty(locked)) << "left to the daemon";
    }

    // A Trash on another file system than the bundle: refused unasked, nothing copied.
    struct stat shm
    { };
    struct stat here
    { };
    // This step needs a second file system, so it runs only where /dev/shm is writable and its
    // device number differs from the bundle's; elsewhere it is left out without failing.
    if (::stat("/dev/shm", &shm) == 0 && ::stat(tool.c_str(), &here) == 0 && shm.st_dev != here.st_dev
        && ::access("/dev/shm", W_OK) == 0) {
        // mkdtemp writes the final name over the six X characters, so the string has to be
        // modifiable.
        std::string other = "/dev/shm/corvane-trash-XXXXXX";
        ASSERT_TRUE(::mkdtemp(other.data()));
        chosen = TrashRules::TrashFolder{other, "Trash", false, false};
        ::unlink((rig.state + "/pkcheck-calls").c_str());
        const auto elsewhere = move();
        // Removed before the assertions, because a failed ASSERT would return and leave the folder
        // in /dev/shm.
        std::filesystem::remove_all(other);
        ASSERT_FALSE(elsewhere);
        EXPECT_EQ(elsewhere.error().localizedDescription,
                  QStringLiteral("项目与废纸篓不在同一磁盘上，无法移入废纸篓。请在文件管理器中处理该项。"));
        // The log was emptied just before this move, so the prompts of the earlier steps do not
        // count.
        EXPECT_TRUE(rig.calls("pkcheck").empty());
    }
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(tool)));
}

// The daemon's own rule, as the installed application applies it: with the home Trash a link
// (to /proc) or the home on a file system of its own (a folder in /dev/shm), an application on
// the file system that holds "/" is refused before anyone is asked for a password, with the
// reason in words, and nothing is made in "/" (the rule chose "/.Trash-<uid>" there, which root
// made at once and the daemon made for anyone).
TEST(AuthorizedMove, NoTrashIsReadiedAtTheTopOfTheSystemsFileSystem)
{
    Rig rig;
    const std::string tool = rig.bundle("Tool.app");
    // Building the second home can fail on some machines; problem() then holds the reason, and the
    // test is skipped with it instead of failing.
    const HomeOnItsOwnDisk ownDisk(rig.applications);
    if (!ownDisk.problem().empty())
        GTEST_SKIP() << ownDisk.problem();
    const std::string made = "/.Trash-" + std::to_string(::geteuid());
    // symlink_status does not follow links, so even a dangling link of this name counts as
    // existing. If the folder were there already, the check after each move could not tell who
    // made it.
    if (std::filesystem::exists(std::filesystem::symlink_status(made)))
        GTEST_SKIP() << made << " exists already, so its making could not be seen";
    std::filesystem::remove_all(rig.home + "/.local/share/Trash");
    // The real Trash folder had to be removed first, since symlink fails when the name is taken.
    ASSERT_EQ(::symlink("/proc", (rig.home + "/.local/share/Trash").c_str()), 0);

    struct Layout
    {
        const char *name;
        std::string home;
        QString refusal;
    };
    for (const Layout &layout :
         {Layout{"the home Trash a link to /proc", rig.home,
                 QStringLiteral("废纸篓位置无效，未执行任何操作。请在文件管理器中打开一次废纸篓后重试。")},
          Layout{"a home on a file system of its own", ownDisk.home(),
                 QStringLiteral("该应用位于系统所在的磁盘上，而个人文件夹在另一磁盘上；系统磁盘的顶层不设废纸篓，"
                                "应用保持原样。")}}) {
        SCOPED_TRACE(layout.name);
        // Uses the real rule instead of a prepared answer, with only the home replaced. The home
        // is copied into the lambda because the rig keeps the function beyond this round of the
        // loop.
        rig.environment.trashFolderFor = [home = layout.home](const std::string &path) {
            return TrashRules::trashFolderFor(path, home, "", ::getuid());
        };
        const auto refused =
            moveApplication(*BusyLease::acquire(), QString::fromStdString(tool), QStringLiteral("com.example.tool"),
                            ScratchJournal(), CleanRecord(), {}, nullptr, rig.environment);
        // Looked up and removed before any assertion, so that a failing run leaves nothing behind
        // in "/" and the second layout starts from the same state.
        const bool madeInRoot = std::filesystem::exists(std::filesystem::symlink_status(made));
        if (madeInRoot)
            std::filesystem::remove_all(made);
        EXPECT_FALSE(madeInRoot) << "made " << made;
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().localizedDescription.toStdString(), layout.refusal.toStdString());
        EXPECT_TRUE(rig.calls("pkcheck").empty()) << "refused before the prompt";
        // The count runs over both layouts, so it also shows that the first one sent nothing.
        EXPECT_EQ(rig.operationsSent(), 0);
    }
    EXPECT_TRUE(std::filesystem::is_directory(tool));
}

// A "<top>/.Trash-<uid>" of root's, as an earlier version left one on a disk, still blocks that
// user's moves there (nothing removes it), and the refusal says which folder blocks, that it is
// the administrator's and the command that removes it, before the prompt. Root makes the folder;
// the move runs as nobody.
TEST(AuthorizedMove, ATrashFolderOfRootsAtATopIsNamedWithTheCommandThatRemovesIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a folder of root's where another user's Trash belongs needs root";
    const NobodysTemporaryFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    // The apostrophe and the space are there for the shell command in the refusal, which has to
    // quote them correctly.
    const std::string disk = scratch.path() + "/Bob's disk";
    // 65534 is the uid of nobody, under which the move runs below. The folder therefore bears that
    // user's name while root owns it.
    const std::string blocking = disk + "/.Trash-65534";
    ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(blocking.c_str(), 0700), 0);
    const auto answer = runAsNobody([&] {
        // Set before the rig is built, so that a temporary folder made through TMPDIR lands where
        // nobody may write.
        const ScopedEnvironmentVariable temporary("TMPDIR", scratch.path());
        Rig rig;
        const std::string tool = rig.bundle("Tool.app");
        // geteuid() is evaluated as nobody here, so the rule arrives at the very folder that root
        // made above.
        rig.environment.trashFolderFor = [&](const std::string &) {
            return TrashRules::Choice(TrashRules::ownTopDirectoryTrash(disk, ::geteuid()));
        };
        const auto refused =
            moveApplication(*BusyLease::acquire(), QString::fromStdString(tool), QStringLiteral("com.example.tool"),
                            ScratchJournal(), CleanRecord(), {}, nullptr, rig.environment);
        // The result travels back as bytes: the refusal text on the first line, then "unasked" if
        // there was neither a prompt nor a request.
        const QByteArray text = refused ? QByteArray("moved") : refused.error().localizedDescription.toUtf8();
        return text + "\n"
               + QByteArray(rig.calls("pkcheck").empty() && rig.operationsSent() == 0 ? "unasked" : "asked");
    });
    ASSERT_TRUE(answer) << "cannot run as nobody";
    // A single quote cannot appear inside single quotes in a shell. The text closes the quotes,
    // adds an escaped apostrophe and opens them again, which gives '\'' in the command.
    const std::string quoted = "'" + scratch.path() + "/Bob'\\''s disk/.Trash-65534'";
    EXPECT_EQ(answer->toStdString(), "废纸篓文件夹“" + blocking
                                         + "”属于管理员（root），无法移入；可在终端执行“sudo rm -r -- " + quoted
                                         + "”删除它后重试。未执行任何操作。\nunasked");
    EXPECT_TRUE(std::filesystem::is_directory(blocking)) << "left as it is";
}

TEST(AuthorizedMove, RepliesAreJudgedAgainstTheFileSystem)
{
    Rig rig;
    // The reply is lost but the bundle moved: success.
    std::string bundle = rig.bundle("Lost.app");
    // Strips the id and the destination from the reply, so nothing in it says which request it
    // answers or where the bundle went. The move has happened, and the file system decides.
    rig.standIn.setMoveReplyFilter([](const UninstallReply &reply) {
        return UninstallReply{std::nullopt, std::nullopt, reply.error};
    });
    auto result =
        moveApplication(*BusyLease::acquire(), QString::fromStdString(bundle), QStringLiteral("com.example.lost"),
                        ScratchJournal(), CleanRecord(), {}, nullptr, rig.environment);
    ASSERT_TRUE(result);

    // The reply is lost after the move: the bundle at its place with its identity counts.
    rig.standIn.setMoveReplyFilter({});
    rig.standIn.setDropMoveReply(true);
    bundle = rig.bundle("Dropped.app");
    result =
        moveApplication(*BusyLease::acquire(), QString::fromStdString(bundle), QStringLiteral("com.example.dropped"),
                        ScratchJournal(), CleanRecord(), {}, nullptr, rig.environment);
    ASSERT_TRUE(result);

    // No reply and nothing moved.
    rig.standIn.setDryRun(true);
    // The dropped reply is still in force and the dry run now keeps the bundle where it is. With
    // neither an answer nor a move, the text sends the user to the Trash and the history before
    // trying again.
    bundle = rig.bundle("Stays.app");
    result = moveApplication(*BusyLease::acquire(), QString::fromStdString(bundle), QStringLiteral("com.example.stays"),
                             ScratchJournal(), CleanRecord(), {}, nullptr, rig.environment);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().localizedDescription,
              QStringLiteral("未收到辅助卸载结果，请先检查废纸篓与删除历史后再重试；关联文件未清理。"));

    // An id matching no request, and nothing moved: a failure naming an invalid reply.
    rig.standIn.setDropMoveReply(false);
    // The dry run is still on, so the bundle stays put and no finished move can outweigh the wrong
    // id. Only the id is exchanged; the rest of the reply is left as it came.
    rig.standIn.setMoveReplyFilter([](UninstallReply reply) {
        reply.id = WireId::random();
        return reply;
    });
    result = moveApplication(*BusyLease::acquire(), QString::fromStdString(bundle), QStringLiteral("com.example.stays"),
                             ScratchJournal(), CleanRecord(), {}, nullptr, rig.environment);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().localizedDescription,
              QStringLiteral("辅助卸载未完成，关联文件未清理。请查看删除历史中的诊断信息。"));
    // The user's text stays general, while the precise cause goes into the debug description that
    // the history shows.
    EXPECT_EQ(result.error().debugDescription, QStringLiteral("invalid helper reply"));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(bundle)));
}

TEST(AuthorizedMove, OneOperationAtATime)
{
    auto first = BusyLease::acquire();
    ASSERT_TRUE(first);
    EXPECT_FALSE(BusyLease::acquire());
    EXPECT_TRUE(BusyLease::isBusy());
    // Destroying the lease is what frees the operation; there is no separate call for it.
    first.reset();
    // The lease acquired here is a temporary and ends with the statement, so the next line finds
    // nothing busy.
    EXPECT_TRUE(BusyLease::acquire());
    EXPECT_FALSE(BusyLease::isBusy());
}

TEST(AuthorizedDeletion, DeletesAndReportsPerEntry)
{
    Rig rig;
    QStringList entries;
    // Fills entries with the paths it creates and returns the identities that stand for what the
    // user confirmed.
    const auto expected = rig.trashEntries(entries, {"a", "b", "c"});
    // The daemon answers in another order and fails the second entry.
    rig.standIn.setDeleteReplyFilter([](std::vector<UninstallReply> replies) {
        // Index 1 still means the second request here, since the order is reversed only
        // afterwards. Replies then arrive as c, b, a, and a client that matched by position would
        // blame the wrong entries.
        replies[1].error = "busy";
        std::reverse(replies.begin(), replies.end());
        return replies;
    });
    const auto result = deleteTrash(*BusyLease::acquire(), trashEntriesOf(entries), expected, ScratchDeletionJournal(),
                                    rig.progress(), nullptr, rig.environment);
    ASSERT_TRUE(result) << diagnosticErrorText(result.error()).toStdString();
    // The result follows the order of the request, not that of the replies: a, then c.
    EXPECT_EQ(result->removed, (QStringList{entries[0], entries[2]}));
    ASSERT_EQ(result->failures.size(), 1);
    // The text is the general sentence, a full-width colon and the daemon's own words, because
    // this reply carries no refusal code.
    EXPECT_EQ(result->failures.value(entries[1]), QStringLiteral("授权删除未完成，请在文件管理器中检查该项。：busy"));
    EXPECT_EQ(rig.phases, (std::vector<Phase>{Phase::preparing, Phase::requestingPermission, Phase::moving}));
}

TEST(AuthorizedDeletion, RefusedBeforeSending)
{
    Rig rig;
    QStringList entries;
    auto expected = rig.trashEntries(entries, {"a"});
    const QString trash = QString::fromStdString(rig.trash());
    ::mkdir((rig.trash() + "/folder").c_str(), 0700);
    // The rows in turn: no entry at all, one entry twice, an item inside a folder of the Trash,
    // the names "..", "." and nothing, and a path outside the Trash. Each has to fail as a policy
    // error before a request goes out.
    const QList<QStringList> invalid = {
        {},
        {entries[0], entries[0]},
        {trash + QStringLiteral("/folder/inner")},
        {trash + QStringLiteral("/..")},
        {trash + QStringLiteral("/.")},
        {trash + QStringLiteral("/")},
        {QString::fromStdString(rig.home) + QStringLiteral("/a")},
    };
    for (const QStringList &list : invalid) {
        const auto result = deleteTrash(*BusyLease::acquire(), trashEntriesOf(list), expected, ScratchDeletionJournal(),
                                        {}, nullptr, rig.environment);
        ASSERT_FALSE(result) << list.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(result.error().domain, QStringLiteral("Corvane.UninstallPolicyError"));
    }
    QStringList many;
    // Checks the limit on one batch: 1001 entries are refused as a whole with code 2 and not split
    // into several requests.
    for (int i = 0; i < 1001; ++i)
        many.append(trash + QStringLiteral("/n%1").arg(i));
    EXPECT_EQ(deleteTrash(*BusyLease::acquire(), trashEntriesOf(many), expected, ScratchDeletionJournal(), {}, nullptr,
                          rig.environment)
                  .error()
                  .code,
              2);

    // A parent written with ".." that leads back to the Trash passes the place check.
    const QString dotted = trash + QStringLiteral("/folder/../a");
    // The identities are looked up by the path as it was given, so the dotted spelling needs an
    // entry of its own with the same identity as the plain one.
    expected.insert(dotted, expected.value(entries[0]));
    EXPECT_TRUE(deleteTrash(*BusyLease::acquire(), trashEntriesOf({dotted}), expected, ScratchDeletionJournal(), {},
                            nullptr, rig.environment));

    // Missing from the confirmed identities, or gone.
    QStringList others;
    auto otherExpected = rig.trashEntries(others, {"b"});
    // The file exists, but the map of confirmed identities is empty, so the client cannot tell
    // that it is the file the user agreed to delete.
    const auto unconfirmed = deleteTrash(*BusyLease::acquire(), trashEntriesOf(others), {}, ScratchDeletionJournal(),
                                         {}, nullptr, rig.environment);
    EXPECT_EQ(unconfirmed.error().localizedDescription,
              QStringLiteral("文件在授权期间发生变化，请重新读取并确认后再删除。"));
    ::unlink(others[0].toStdString().c_str());
    // This time the identity was confirmed and the file removed afterwards. The system error is
    // kept as the underlying one, so ENOENT can be told from other causes.
    const auto gone = deleteTrash(*BusyLease::acquire(), trashEntriesOf(others), otherExpected,
                                  ScratchDeletionJournal(), {}, nullptr, rig.environment);
    ASSERT_TRUE(gone.error().underlying);
    EXPECT_EQ(gone.error().underlying->code, ENOENT);
    // The one operation is the deletion through the dotted path; the refusals before and after it
    // sent nothing.
    EXPECT_EQ(rig.operationsSent(), 1);
}

TEST(AuthorizedDeletion, NamesThatAreNotUtf8ReachTheDaemonAsTheirBytes)
{
    Rig rig;
    const QByteArray trash = QByteArray::fromStdString(rig.trash());
    const QString shownTrash = QString::fromStdString(rig.trash());
    // Two names that differ only in a byte that is not UTF-8, and one that is plain UTF-8.
    const QList<QByteArray> names{QByteArray("caf\xe9"), QByteArray("caf\xff"), QByteArray("ok")};
    QList<UninstallAuthorizationClient::TrashEntry> entries;
    QHash<QString, UninstallIdentity> expected;
    for (const QByteArray &name : names) {
        writeWholeFile((trash + '/' + name).toStdString(), "x");
        // An entry carries both the shown path and the raw name. The path is what the user and the
        // result see, while the bytes decide which entry is meant.
        entries.append({shownTrash + QLatin1Char('/') + NativePath::decode(name), name});
        // The look-alike comes second and is never confirmed.
        if (name != names[1])
            expected.insert(entries.back().path, *UninstallIdentity::capture((trash + '/' + name).toStdString()));
    }
    // Decoding has to keep the two apart. If every bad byte became the same replacement character,
    // both would read alike and a confirmation of one could be taken for the other.
    ASSERT_NE(entries[0].path, entries[1].path);

    // Bytes the path does not show, bytes no entry name may have, or two entries under one
    // shown path: nothing is sent.
    const QString shown = entries[0].path;
    // Each row pairs a shown path with bytes that contradict it or cannot be an entry name. The
    // NUL row gives its length, 5, because the constructor would otherwise stop at the zero byte
    // and see a valid name. The last row names one entry through two different paths, so comparing
    // the paths alone would not find the repetition.
    const std::vector<std::pair<const char *, QList<UninstallAuthorizationClient::TrashEntry>>> refused{
        {"another name", {{shown, QByteArray("other")}}},
        {"the decoded text's bytes", {{shown, QFile::encodeName(shown.mid(shown.lastIndexOf(QLatin1Char('/')) + 1))}}},
        {"a slash", {{shown, QByteArray("\xff/x")}}},
        {"NUL", {{shown, QByteArray("caf\xe9\0", 5)}}},
        {"no bytes", {{shown, QByteArray()}}},
        {"one entry twice", {entries[0], entries[0]}},
        {"the same bytes twice",
         {entries[0], {shownTrash + QStringLiteral("/folder/../") + NativePath::decode(names[0]), names[0]}}},
    };
    for (const auto &[name, list] : refused) {
        SCOPED_TRACE(name);
        const auto result =
            deleteTrash(*BusyLease::acquire(), list, expected, ScratchDeletionJournal(), {}, nullptr, rig.environment);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().domain, QStringLiteral("Corvane.UninstallPolicyError"));
    }
    EXPECT_EQ(rig.operationsSent(), 0);
    // The look-alike was never confirmed: refused too.
    EXPECT_FALSE(deleteTrash(*BusyLease::acquire(), {entries[1]}, expected, ScratchDeletionJournal(), {}, nullptr,
                             rig.environment));
    EXPECT_EQ(rig.operationsSent(), 0);

    const auto result = deleteTrash(*BusyLease::acquire(), {entries[0], entries[2]}, expected, ScratchDeletionJournal(),
                                    {}, nullptr, rig.environment);
    ASSERT_TRUE(result) << diagnosticErrorText(result.error()).toStdString();
    EXPECT_EQ(result->removed, (QStringList{entries[0].path, entries[2].path}));
    ASSERT_EQ(rig.operationsSent(), 1);
    // The probe comes first in the record, so the deletion is the last request received.
    const std::string sent = rig.standIn.received().back().request;
    // Base64 of the bytes 63 61 66 E9: the first three give "Y2Fm", and E9 alone gives "6Q==". A
    // name that is valid UTF-8 travels as plain text under "name" instead.
    EXPECT_NE(sent.find(R"("nameBytes":"Y2Fm6Q==")"), std::string::npos) << sent;
    EXPECT_NE(sent.find(R"("name":"ok")"), std::string::npos) << sent;
    // The entry its bytes name went; its look-alike stays.
    struct stat info
    { };
    // Removing by a converted or shortened name could have hit the look-alike; the two lstat calls
    // show which of them went.
    EXPECT_NE(::lstat((trash + '/' + names[0]).constData(), &info), 0);
    EXPECT_EQ(::lstat((trash + '/' + names[1]).constData(), &info), 0);
}

TEST(AuthorizedDeletion, ReplyMatchingTable)
{
    // Works on prepared replies without a daemon, so each mismatch between requests and replies
    // can be tried by itself.
    const WireId a = WireId::random(), b = WireId::random();
    const std::vector<TrashDeleteRequest> requests{{a, "a", {}}, {b, "b", {}}};
    const QStringList entries{QStringLiteral("/t/a"), QStringLiteral("/t/b")};
    const QString incomplete = QStringLiteral("未收到完整删除结果，请检查废纸篓后重新读取；不要重复提交。");
    struct Case
    {
        const char *name;
        std::vector<UninstallReply> replies;
        int code;
    };
    // Code 2 means the daemon refused the whole batch: a single reply with an error and no id.
    // Code 1 means the replies do not match the two requests one to one, so it is unknown what was
    // deleted and the text advises against submitting again.
    const std::vector<Case> cases = {
        {"refusal of the batch", {{std::nullopt, std::nullopt, "no"}}, 2},
        {"one reply without id or error", {{}}, 1},
        {"reply for no request", {{a, {}, {}}, {WireId::random(), {}, {}}}, 1},
        {"duplicate id", {{a, {}, {}}, {a, {}, {}}}, 1},
        {"missing reply", {{a, {}, {}}}, 1},
        {"extra reply", {{a, {}, {}}, {b, {}, {}}, {b, {}, {}}}, 1},
    };
    for (const Case &c : cases) {
        const auto result = trashDeletionResult(c.replies, requests, entries);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().code, c.code) << c.name;
        if (c.code == 1) {
            EXPECT_EQ(result.error().localizedDescription, incomplete) << c.name;
        }
    }
    // A broken connection leaves the outcome just as unknown, so the text begins with the same
    // advice. It has code 2, though, and adds the transport's message after a colon.
    const auto interrupted =
        trashDeletionResult(Unexpected{AuthorizedUninstall::transportError(TransportFailure::interrupted)}, requests,
                            entries);
    EXPECT_EQ(interrupted.error().code, 2);
    EXPECT_TRUE(interrupted.error().localizedDescription.startsWith(incomplete + QStringLiteral("：")));
}

// A daemon that answers it is stopping did nothing: the call goes once more, on a new
// connection (the stand-in, like the daemon, takes one request per connection), with the same
// request and the right already given (no second prompt), and the next start serves it. One
// that keeps saying so ends the call after that one resend with its refusal; a call closed
// without a reply may have been done and is never sent again.
TEST(AuthorizedCalls, AStoppingDaemonIsAskedOnceMoreAndOnlyIt)
{
    enum class Operation { move, deletion };
    enum class Daemon { stopsOnce, keepsStopping, closesUnanswered };
    const QString stopping = QStringLiteral("辅助服务正在停止，未执行任何操作。请稍后重试。");
    const QString notMoved = QStringLiteral("辅助卸载未完成，关联文件未清理。请查看删除历史中的诊断信息。");
    const QString notDeleted = QStringLiteral("辅助服务拒绝本次删除，尚未执行删除。：") + stopping;
    const QString noMoveResult =
        QStringLiteral("未收到辅助卸载结果，请先检查废纸篓与删除历史后再重试；关联文件未清理。");
    const QString noDeletionResult = QStringLiteral("未收到完整删除结果，请检查废纸篓后重新读取；不要重复提交。：");
    struct Case
    {
        const char *name;
        Operation operation;
        Daemon daemon;
        // Counts the operations only; the probes are filtered out below.
        int sends;
        QString failure; // the start of the error text; empty: done
    };
    // A daemon that is stopping once is asked twice and succeeds. One that keeps stopping is asked
    // 1 + stoppingResends times and its refusal is reported. One that closes without a reply is
    // asked once, because the work may already be done.
    const Case cases[] = {
        {"move, stopping once", Operation::move, Daemon::stopsOnce, 2, {}},
        {"deletion, stopping once", Operation::deletion, Daemon::stopsOnce, 2, {}},
        {"move, stopping every time", Operation::move, Daemon::keepsStopping, 1 + stoppingResends, notMoved},
        {"deletion, stopping every time", Operation::deletion, Daemon::keepsStopping, 1 + stoppingResends, notDeleted},
        {"move, closed without a reply", Operation::move, Daemon::closesUnanswered, 1, noMoveResult},
        {"deletion, closed without a reply", Operation::deletion, Daemon::closesUnanswered, 1, noDeletionResult},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        if (c.daemon == Daemon::stopsOnce)
            rig.standIn.setStoppingCalls(1);
        else if (c.daemon == Daemon::keepsStopping)
            rig.standIn.setStoppingCalls(1000);
        else
            rig.standIn.setMode(SablewickStandIn::Mode::closeUnanswered);

        const std::string bundle = rig.bundle("Tool.app");
        QStringList entries;
        const auto expected = rig.trashEntries(entries, {"a", "b"});
        std::optional<PlatformError> error;
        if (c.operation == Operation::move) {
            const auto moved = moveApplication(*BusyLease::acquire(), QString::fromStdString(bundle),
                                               QStringLiteral("com.example.tool"), ScratchJournal(), CleanRecord(), {},
                                               nullptr, rig.environment);
            if (!moved)
                error = moved.error();
            // The file system has to agree with the result: the bundle is still there exactly when
            // a failure is expected.
            EXPECT_EQ(QFileInfo::exists(QString::fromStdString(bundle)), !c.failure.isEmpty());
        } else {
            const auto deleted = deleteTrash(*BusyLease::acquire(), trashEntriesOf(entries), expected,
                                             ScratchDeletionJournal(), {}, nullptr, rig.environment);
            if (deleted)
                EXPECT_EQ(deleted->removed, entries);
            else
                error = deleted.error();
            for (const QString &entry : entries)
                EXPECT_EQ(QFileInfo::exists(entry), !c.failure.isEmpty());
        }
        EXPECT_EQ(error.has_value(), !c.failure.isEmpty());
        if (error) {
            // The test for an empty text is needed because every string starts with the empty one;
            // without it an unexpected error would pass in the rows that should succeed.
            EXPECT_TRUE(!c.failure.isEmpty() && error->localizedDescription.startsWith(c.failure))
                << diagnosticErrorText(*error).toStdString();
        }

        // The same bytes with the same right each time; one prompt in all.
        std::vector<SablewickStandIn::Received> sent;
        // The probe is recorded like any other request, so it is recognised by its exact bytes and
        // left out of the count.
        for (const auto &received : rig.standIn.received()) {
            if (received.request != SablewickCapabilities::probeRequest())
                sent.push_back(received);
        }
        EXPECT_EQ(int(sent.size()), c.sends);
        for (const auto &received : sent) {
            // A resend has to be the same request byte for byte. A rebuilt one would be a new
            // operation to anyone who compares the two.
            EXPECT_EQ(received.request, sent.front().request);
            EXPECT_EQ(received.authorizationBytes, 32);
        }
        const std::string pkcheck = rig.calls("pkcheck");
        size_t prompts = 0;
        // Counts how often the option appears in the log of pkcheck calls; one prompt for two or
        // more sends shows that the right was reused. Searching on from at + 1 finds the next
        // occurrence.
        for (size_t at = pkcheck.find("--allow-user-interaction"); at != std::string::npos;
             at = pkcheck.find("--allow-user-interaction", at + 1))
            ++prompts;
        EXPECT_EQ(prompts, 1u) << pkcheck;
    }
}

TEST(HelperRegistration, RegistersAndWaitsForApproval)
{
    Rig rig;
    // Not registered: enable through pkexec, which makes the unit enabled and active.
    rig.setStatus("disabled", "inactive");
    // Shell text that the fake pkexec runs: it writes the two state files, so the next status
    // query finds the unit enabled and active. Without it the registration would appear to have
    // had no effect.
    writeWholeFile(rig.state + "/pkexec-effect",
                   "printf 'enabled\\n' > " + rig.state + "/enabled; printf 'active\\n' > " + rig.state + "/active\n");
    // The function returns an error or nothing, so false means success here.
    EXPECT_FALSE(ensureHelperEnabled(rig.environment, rig.progress(), nullptr));
    EXPECT_NE(rig.calls("pkexec").find("enable --now com.quellmarch.corva.sablewick.socket"), std::string::npos);
    EXPECT_EQ(rig.phases, (std::vector<Phase>{Phase::preparing, Phase::requestingPermission}));

    // Enabled but not active never turns: the not-approved message after the last poll.
    rig.phases.clear();
    rig.setStatus("enabled", "inactive");
    // Five polls without a change make five pauses, which the check on rig.sleeps confirms; the
    // successful registration above added none.
    rig.environment.approvalMaxPolls = 5;
    int opened = 0;
    rig.environment.openApprovalSettings = [&] { ++opened; };
    auto failed = ensureHelperEnabled(rig.environment, rig.progress(), nullptr);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->localizedDescription, QStringLiteral("辅助服务尚未获批，请批准后重新尝试。"));
    // The settings are opened once for the whole wait and not again at every poll.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(rig.sleeps, 5);

    // The unit disappears during the wait.
    rig.environment.sleep = [&](std::chrono::milliseconds, const CancellationToken *) {
        // The unit vanishes during the first pause. Returning true says the pause ran to its end,
        // so the loop polls again and finds the unit gone.
        rig.setStatus("not-found", "inactive");
        return true;
    };
    failed = ensureHelperEnabled(rig.environment, {}, nullptr);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->localizedDescription,
              QStringLiteral("卸载辅助服务不可用，请在终端运行 systemctl status com.quellmarch.corva.sablewick.socket "
                             "查看原因，或重新安装 corvane 软件包。"));

    // A dismissed pkexec prompt is a user cancellation.
    rig.setStatus("disabled", "inactive");
    ::unlink((rig.state + "/pkexec-effect").c_str());
    rig.setExit("pkexec", 126);
    // The effect file was removed first, so the fake pkexec leaves the unit as it is and only its
    // exit code 126 counts.
    failed = ensureHelperEnabled(rig.environment, {}, nullptr);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(isUserCancellation(*failed));
}

TEST(HelperRegistration, ReplacesAnOldDaemonOnce)
{
    using C = SablewickCompatibility;
    std::vector<std::string> calls;
    std::vector<C> answers;
    // Builds the four steps as functions that write their names into calls, so the test sees the
    // order in which they are used. They refer to the local vectors, which therefore have to
    // outlive each use.
    const auto steps = [&] {
        return HelperSteps{
            [&]() -> Expected<C, PlatformError> {
                calls.push_back("probe");
                // Takes the next prepared answer from the front. Calling front() on an empty
                // vector is undefined, so each part of the test has to supply as many answers as
                // there will be probes.
                const C answer = answers.front();
                answers.erase(answers.begin());
                return answer;
            },
            [&]() -> std::optional<PlatformError> {
                calls.push_back("unregister");
                return std::nullopt;
            },
            [&]() -> std::optional<PlatformError> {
                calls.push_back("register");
                return std::nullopt;
            },
            [&]() -> std::optional<PlatformError> {
                calls.push_back("enable");
                return std::nullopt;
            },
        };
    };
    answers = {C::legacy, C::current};
    EXPECT_FALSE(ensureCurrentHelper(steps(), nullptr));
    // An old daemon is unregistered before the new one is registered and enabled, and a second
    // probe confirms that the new one answers.
    EXPECT_EQ(calls, (std::vector<std::string>{"probe", "unregister", "register", "enable", "probe"}));

    // The daemon is still old after the replacement. That ends the attempt with a message instead
    // of starting another round, so two answers are enough.
    answers = {C::outdated, C::legacy};
    const auto stale = ensureCurrentHelper(steps(), nullptr);
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->localizedDescription,
              QStringLiteral("辅助服务更新尚未生效，未提交操作。请退出其他 Corvane 副本后重新启动。"));

    // An incompatible version is not replaced, since the message asks for the package to be
    // installed again. The list of calls is cleared here so that the single probe can be counted.
    answers = {C::incompatible};
    calls.clear();
    EXPECT_EQ(ensureCurrentHelper(steps(), nullptr)->localizedDescription,
              QStringLiteral("辅助服务版本与应用不一致，请重新安装 corvane 软件包。"));
    EXPECT_EQ(calls.size(), 1u);
}

// The unit files shipped in Resources/systemd, as the install step configures them, pass the
// client's own check; a hardening line added there must be one the check knows.
TEST(HelperTrust, TheProjectsOwnUnitsAreTrusted)
{
    Rig rig;
    const std::string source = std::string(CORVANE_SOURCE_DIR) + "/Resources/systemd/";
    const auto socket = readWholeFile(source + sablewickSocketUnit);
    auto service = readWholeFile(source + sablewickServiceUnit + ".in");
    ASSERT_TRUE(socket && service);
    // The install step fills in this path through CMake; the test does the same by hand with the
    // rig's daemon. If the template used another placeholder, the search would fail and say so
    // before the check itself runs.
    const std::string placeholder = "@CMAKE_INSTALL_FULL_LIBEXECDIR@/Sablewick";
    const auto at = service->find(placeholder);
    ASSERT_NE(at, std::string::npos);
    service->replace(at, placeholder.size(), rig.daemon);
    writeWholeFile(rig.units + "/" + sablewickSocketUnit, *socket);
    writeWholeFile(rig.units + "/" + sablewickServiceUnit, *service);
    // The shipped socket unit listens on the real path, so the environment has to expect that path
    // and not the rig's.
    rig.environment.socketPath = sablewickSocketPath;
    EXPECT_TRUE(isHelperTrusted(rig.environment));
}

TEST(HelperTrust, ReadsTheInstalledUnitsStrictly)
{
    Rig rig;
    // The untouched rig has to pass first; otherwise the refusals below would prove nothing.
    EXPECT_TRUE(isHelperTrusted(rig.environment));
    const std::string service = rig.units + "/com.quellmarch.corva.sablewick.service";
    const std::string original = *readWholeFile(service);
    // Each text makes the service run or load something besides the daemon, through a command
    // before the start, a preloaded library or a second ExecStart, or leaves the unit empty.
    const std::vector<std::string> broken = {
        original + "ExecStartPre=/bin/true\n",
        original + "Environment=LD_PRELOAD=/tmp/x.so\n",
        original + "ExecStart=/bin/sh\n",
        "",
    };
    for (const std::string &text : broken) {
        writeWholeFile(service, text);
        EXPECT_FALSE(isHelperTrusted(rig.environment)) << text;
    }
    // The original text is put back so that the next refusal can come only from the daemon's place
    // not being protected.
    writeWholeFile(service, original);
    rig.environment.isProtected = [&](const std::string &path) { return path != rig.daemon; };
    EXPECT_FALSE(isHelperTrusted(rig.environment));
    rig.environment.isProtected = [](const std::string &) { return true; };
    ::unlink(rig.daemon.c_str());
    // The protection check says yes to every path again, so it is the removed daemon file alone
    // that makes this fail.
    EXPECT_FALSE(isHelperTrusted(rig.environment));
}

TEST(AdminAuthorization, PkcheckAnswersAndTheSubject)
{
    ScratchFolder scratch;
    UninstallAdminAuthorization::Environment environment;
    // Granted, pkcheck names the temporary authorization polkit keeps (escaped as it writes it).
    environment.pkcheckPath = scratch.script(
        "pkcheck", "echo \"$@\" >> " + scratch.file("calls") + "\ncode=$(cat " + scratch.file("code")
                       + ")\n[ \"$code\" = 0 ] && printf '%s\\n' 'polkit\\56retains_authorization_after_challenge=1' "
                         "\"polkit\\\\56temporary_authorization_id=tmpauthz$$\"\nexit $code");
    // Passes straight on to runProcess, so the script above really runs. It logs its arguments,
    // exits with the number in the code file and, on 0, prints the two lines that polkit would. $$
    // is the shell's process id, which gives each run an id of its own.
    environment.run = [](const std::string &executable, const std::vector<std::string> &arguments, double timeout,
                         const ProcessRunOptions &options) {
        return runProcess(executable, arguments, timeout, options);
    };
    std::vector<std::string> revoked;
    // Records the ids instead of calling polkit, so the test can see when a right is given back
    // and which one.
    environment.revokeTemporary = [&](const std::string &id) {
        revoked.push_back(id);
        return true;
    };
    // Pairs of pkcheck's exit code and the status expected for it. Both 126 and 127 map to -60008,
    // while 3 alone stands for the dismissed prompt.
    const std::vector<std::pair<int, int>> cases = {{1, -60005},
                                                    {2, -60007},
                                                    {3, -60006},
                                                    {126, -60008},
                                                    {127, -60008}};
    for (const auto &[exit, status] : cases) {
        writeWholeFile(scratch.file("code"), std::to_string(exit));
        const auto result = UninstallAdminAuthorization::acquire(environment);
        ASSERT_FALSE(result) << exit;
        EXPECT_EQ(result.error().domain, QStringLiteral("NSOSStatusErrorDomain"));
        EXPECT_EQ(result.error().code, status) << exit;
    }
    writeWholeFile(scratch.file("code"), "0");
    const auto first = UninstallAdminAuthorization::acquire(environment);
    const auto second = UninstallAdminAuthorization::acquire(environment);
    ASSERT_TRUE(first && second);
    EXPECT_EQ((*first)->externalForm().size(), 32);
    // Two grants to the same process still have to differ in their 32 bytes, so one cannot be used
    // in place of the other.
    EXPECT_NE((*first)->externalForm(), (*second)->externalForm());
    // A refused right leaves nothing to revoke; a granted one is revoked when its last
    // holder lets go, not before, and by its own id only.
    EXPECT_TRUE(revoked.empty());
    {
        // Taking the pointer out of the temporary result leaves this as the last holder, and the
        // end of the block drops it. The rights in first and second are still held, so just one
        // revocation may follow.
        const std::shared_ptr<UninstallAdminAuthorization> held = *UninstallAdminAuthorization::acquire(environment);
        EXPECT_TRUE(revoked.empty());
    }
    ASSERT_EQ(revoked.size(), 1u);
    EXPECT_TRUE(revoked[0].starts_with("tmpauthz")) << revoked[0];
    const std::string calls = readWholeFile(scratch.file("calls")).value_or("");
    EXPECT_EQ(calls.find("--revoke-temp"), std::string::npos) << calls;

    // Granted without a temporary authorization (a rule said yes): nothing to revoke.
    writeWholeFile(scratch.file("calls"), "");
    environment.pkcheckPath = scratch.script("pkcheck-plain", "exit 0");
    (void)UninstallAdminAuthorization::acquire(environment);
    // The granted right was dropped at once by the line above, yet the count stays at 1, because
    // the script printed no id to revoke.
    EXPECT_EQ(revoked.size(), 1u);

    struct IdCase
    {
        const char *output;
        std::optional<std::string> id;
    };
    // \56 is octal for the dot, the form in which pkcheck prints the key, and a key with a plain
    // dot is not accepted. The key has to begin its line, the last line may lack a newline, and a
    // value that is empty or holds a backslash gives no id.
    for (const IdCase &c :
         {IdCase{"polkit\\56temporary_authorization_id=tmpauthz42\n", "tmpauthz42"},
          IdCase{"a=b\npolkit\\56temporary_authorization_id=tmpauthz3", "tmpauthz3"}, IdCase{"", std::nullopt},
          IdCase{"polkit.temporary_authorization_id=tmpauthz1\n", std::nullopt},
          IdCase{"polkit\\56temporary_authorization_id=\n", std::nullopt},
          IdCase{"polkit\\56temporary_authorization_id=a\\54b\n", std::nullopt},
          IdCase{"xpolkit\\56temporary_authorization_id=tmpauthz1\n", std::nullopt}})
        EXPECT_EQ(UninstallAdminAuthorization::temporaryAuthorizationId(c.output), c.id) << c.output;

    // The process name may itself hold spaces and parentheses, so the fields are counted from the
    // last closing one. S is field 3 of the stat line and the numbers 1 to 18 are fields 4 to 21,
    // so 9999 is field 22, the start time.
    EXPECT_EQ(UninstallAdminAuthorization::processSubject(
                  7, "7 (a) b) c) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 9999 20 21\n"),
              std::string("7,9999"));
    // The line ends long before field 22. Without a start time there is no subject, since a pid
    // alone may be reused by another process.
    EXPECT_FALSE(UninstallAdminAuthorization::processSubject(7, "7 (a) S 1 2"));
}

// Every refusal the daemon gives is told in the user's words, saying what to do; where a
// deletion stopped, with the first failing place and how many failed. A reply without a
// code this client knows (an older daemon) keeps the daemon's own text.
TEST(AuthorizedRefusals, EachRefusalOfTheDaemonIsToldInTheUsersWords)
{
    namespace R = SablewickRefusal;
    // Builds a failed reply in which only the code, the error number, the path and the count vary.
    // A null code leaves the field empty, as an older daemon would.
    const auto reply = [](const char *code, std::optional<int64_t> number = std::nullopt,
                          std::optional<std::string> path = std::nullopt, std::optional<int64_t> count = std::nullopt) {
        return UninstallReply{WireId::random(),
                              std::nullopt,
                              "daemon's own text",
                              code ? std::optional<std::string>(code) : std::nullopt,
                              number,
                              path,
                              count};
    };
    // Rows with a text pin the whole sentence: the count, the first failing place and the reason
    // each appear only if the reply carries them. A number without wording of its own, 77, is
    // shown as a number.
    const struct
    {
        UninstallReply reply;
        QString text; // empty: says what to do, in Chinese
    } cases[] = {
        {reply(R::incomplete, EACCES, "Big/sub/locked", 3),
         QStringLiteral("该项未能完全删除：3 处失败，第一处是“Big/sub/locked”（权限不足）。剩余部分已移到一旁，"
                        "下次授权删除时会继续删除；请检查该位置后再次授权删除。")},
        {reply(R::incomplete, EBUSY),
         QStringLiteral("该项未能完全删除（项目正被占用）。剩余部分已移到一旁，下次授权删除时会继续删除；"
                        "请检查该项后再次授权删除。")},
        {reply(R::folderChanged, std::nullopt, "Big/mnt", 1),
         QStringLiteral(
             "该项未能完全删除：1 处失败，第一处是“Big/mnt”（其中的文件夹在删除期间被移动、替换，"
             "或位于另一个磁盘上）。剩余部分已移到一旁，下次授权删除时会继续删除；请检查该位置后再次授权删除。")},
        {reply(R::entryUnreadable, ENOENT),
         QStringLiteral("无法读取该项（项目不存在），未删除。请重新读取废纸篓后再试。")},
        {reply(R::cannotSetAside, 77),
         QStringLiteral("无法把该项移到一旁以便删除（系统错误 77），未删除。请稍后重试。")},
        {reply(R::leftInTrash, std::nullopt, "Tool-X.app"),
         QStringLiteral(
             "到达废纸篓的不是所确认的应用，它被留在废纸篓中（“Tool-X.app”），未放回。请在废纸篓中检查该项。")},
        {reply(sablewickStoppingCode), QStringLiteral("辅助服务正在停止，未执行任何操作。请稍后重试。")},
        {reply(R::busy), {}},
        {reply(R::unreadableRequest), {}},
        {reply(R::unsupportedVersion), {}},
        {reply(R::batchSize), {}},
        {reply(R::notEntryName), {}},
        {reply(R::namedTwice), {}},
        {reply(R::noAuthorization), {}},
        {reply(R::notAuthorized), {}},
        {reply(R::noAccount), {}},
        {reply(R::noTrash), {}},
        {reply(R::entryChanged), {}},
        {reply(R::otherFileSystem), {}},
        {reply(R::noRecordFolder), {}},
        {reply(R::cannotRecord), {}},
        {reply(R::timeLimit), {}},
        {reply(R::notApplication), {}},
        {reply(R::systemFileSystem), {}},
        {reply(R::applicationUnreadable, EROFS), {}},
        {reply(R::applicationChanged), {}},
        {reply(R::differentVolume), {}},
        {reply(R::infoFile), {}},
        {reply(R::cannotMove, EXDEV), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(*c.reply.errorCode);
        const auto text = AuthorizedUninstall::refusalText(c.reply);
        ASSERT_TRUE(text);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(*text, c.text);
        }
        // Two wordings count as advice: the character for "please", which introduces a request, or
        // the phrase saying that the application stays as it is.
        const bool saysWhatToDo = text->contains(QStringLiteral("请")) || text->contains(QStringLiteral("保持原样"));
        EXPECT_TRUE(saysWhatToDo) << text->toStdString();
        // The daemon's own text holds the word "daemon", so finding it would mean that the
        // untranslated text came through.
        EXPECT_FALSE(text->contains(QStringLiteral("daemon"))) << text->toStdString();
        if (c.reply.errorNumber) {
            EXPECT_TRUE(text->contains(AuthorizedUninstall::systemErrorText(*c.reply.errorNumber)))
                << text->toStdString();
        }
    }
    // No code or an unknown code gives no text, which tells the caller to fall back to what the
    // daemon wrote.
    EXPECT_FALSE(AuthorizedUninstall::refusalText(reply(nullptr)));
    EXPECT_FALSE(AuthorizedUninstall::refusalText(reply("aCodeOfALaterDaemon")));

    // On the Trash page's entry and in the refusal of the whole batch.
    const WireId a = WireId::random(), b = WireId::random();
    const std::vector<TrashDeleteRequest> requests{{a, "Big", {}}, {b, "old", {}}};
    const QStringList entries{QStringLiteral("/t/Big"), QStringLiteral("/t/old")};
    // The two replies stand for a new and an old daemon in one batch. The first is told in the
    // user's words built from its code, the second keeps the daemon's English sentence.
    UninstallReply stopped = reply(R::incomplete, EACCES, "Big/sub/locked", 3);
    stopped.id = a;
    const UninstallReply older{b, std::nullopt, "removal incomplete, the rest is removed on the next call"};
    const auto result = trashDeletionResult(std::vector<UninstallReply>{stopped, older}, requests, entries);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->failures.value(entries[0]),
              QStringLiteral("授权删除未完成，请在文件管理器中检查该项。：该项未能完全删除：3 处失败，第一处是"
                             "“Big/sub/locked”（权限不足）。剩余部分已移到一旁，下次授权删除时会继续删除；"
                             "请检查该位置后再次授权删除。"));
    EXPECT_EQ(result->failures.value(entries[1]),
              QStringLiteral("授权删除未完成，请在文件管理器中检查该项。：removal incomplete, the rest is removed on "
                             "the next call"));
    UninstallReply batchRefusal = reply(R::notAuthorized);
    // Without an id the reply speaks for the batch and not for one entry, so the whole call fails
    // instead of reporting a failure per entry.
    batchRefusal.id = std::nullopt;
    const auto refused = trashDeletionResult(std::vector<UninstallReply>{batchRefusal}, requests, entries);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().localizedDescription,
              QStringLiteral("辅助服务拒绝本次删除，尚未执行删除。：辅助服务未从 polkit 得到本次操作的管理员授权"
                             "（授权可能已过期），未执行任何操作。请重新授权后再试。"));
    // The daemon's wording is not lost when the user reads another one; it stays in the debug
    // description.
    EXPECT_EQ(refused.error().debugDescription, QStringLiteral("daemon's own text"));
}

// What polkit answers, replayed as Debian 12's pkcheck (polkit 122) printed it on a system
// bus with polkitd and no agent: `pkcheck --action-id … --process PID --allow-user-interaction`.
// Each refusal says what to do, in Chinese, keeping the status code the records carry.
TEST(AdminAuthorization, EachRefusalOfPolkitSaysWhatToDo)
{
    ScratchFolder scratch;
    UninstallAdminAuthorization::Environment environment;
    environment.run = [](const std::string &executable, const std::vector<std::string> &arguments, double timeout,
                         const ProcessRunOptions &options) {
        return runProcess(executable, arguments, timeout, options);
    };
    // The advice has to name this very process, so that the command can be copied into a terminal
    // as it stands.
    const QString agent = QStringLiteral("pkttyagent --process %1").arg(::getpid());
    const struct
    {
        const char *name;
        int exit;
        const char *printed; // on standard error
        int code;
        QString says;
    } cases[] = {
        {"no agent", 2, "Authorization requires authentication but no agent is available.", -60007, agent},
        {"wrong password, or the agent closed", 1, "Not authorized.", -60005, QStringLiteral("管理员账户的密码")},
        {"the action not installed", 127,
         "Error checking for authorization com.quellmarch.corva.manage: GDBus.Error:org.freedesktop.PolicyKit1.Error."
         "Failed: Action com.quellmarch.corva.manage is not registered",
         -60008, QStringLiteral("重新安装 corvane 软件包")},
        {"no polkit on the bus", 126,
         "Error getting authority: Error initializing authority: Could not connect: No such file or directory", -60008,
         QStringLiteral("polkit 服务正在运行")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The exit code makes the file names unique, which works because no two rows share one.
        const std::string printed = scratch.file(std::string("printed-") + std::to_string(c.exit));
        writeWholeFile(printed, std::string(c.printed) + "\n");
        // The text is printed from a file and not placed in the script, so its quotes and
        // parentheses need no escaping for the shell.
        environment.pkcheckPath = scratch.script(std::string("pkcheck-") + std::to_string(c.exit),
                                                 "cat " + printed + " >&2\nexit " + std::to_string(c.exit));
        const auto result = UninstallAdminAuthorization::acquire(environment);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, c.code);
        EXPECT_EQ(result.error().domain, QStringLiteral("NSOSStatusErrorDomain"));
        const QString text = result.error().localizedDescription;
        // Rows with the same code can need different advice: 126 and 127 both give -60008, yet one
        // says to install the package again and the other to see that polkit is running.
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("请"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("OSStatus")) || text.contains(QStringLiteral("operation")))
            << text.toStdString();
        EXPECT_TRUE(result.error().debugDescription.value_or(QString()).contains(QString::fromUtf8(c.printed)))
            << "what polkit printed stays in the diagnostics";
        // None of these refusals may pass for a cancellation, or the user would not learn what
        // went wrong.
        EXPECT_FALSE(isUserCancellation(result.error()));
    }
    // The prompt dismissed (a graphical agent's cancel; pkcheck 3) stays a cancellation.
    environment.pkcheckPath = scratch.script("pkcheck-3", "exit 3");
    const auto dismissed = UninstallAdminAuthorization::acquire(environment);
    ASSERT_FALSE(dismissed);
    EXPECT_TRUE(isUserCancellation(dismissed.error()));
    EXPECT_FALSE(dismissed.error().localizedDescription.contains(QStringLiteral("OSStatus")));

    // The transport's and the reply's failures, in the same words.
    for (const PlatformError &error : {AuthorizedUninstall::transportError(TransportFailure::interrupted),
                                       AuthorizedUninstall::transportError(TransportFailure::invalid),
                                       AuthorizedUninstall::transportError(TransportFailure::replyInvalid),
                                       AuthorizedUninstall::unreadableReply("keyNotFound(\"x\")")}) {
        EXPECT_TRUE(error.localizedDescription.contains(QStringLiteral("请"))) << error.code;
        EXPECT_FALSE(error.localizedDescription.contains(QStringLiteral("helper"))) << error.code;
    }
}

// pkexec's refusals while the daemon is registered, replayed as Debian 12's pkexec (polkit
// 122) printed them: without an agent it says so and exits 127, and so it does when polkit
// refuses or cannot be reached; systemctl's own failure comes through pkexec's exit.
TEST(HelperRegistration, EachRefusalOfPkexecSaysWhatToDo)
{
    // Four rows share the exit code 127, so only the printed text can tell them apart. The last
    // row has code 1, which is systemctl's own and is reported under the registration's domain
    // instead.
    const struct
    {
        const char *name;
        int exit;
        const char *printed;
        QString domain;
        int code;
        QString says;
    } cases[] = {
        {"no agent", 127, "Error executing command as another user: No authentication agent found.",
         QStringLiteral("NSOSStatusErrorDomain"), -60007,
         QStringLiteral("pkexec systemctl enable --now com.quellmarch.corva.sablewick.socket")},
        {"no agent and no terminal", 127,
         "Error creating textual authentication agent: Error opening current controlling terminal for the process "
         "(`/dev/tty'): No such device or address",
         QStringLiteral("NSOSStatusErrorDomain"), -60007, QStringLiteral("桌面会话")},
        {"not authorized", 127, "Error executing command as another user: Not authorized",
         QStringLiteral("NSOSStatusErrorDomain"), -60005, QStringLiteral("管理员账户的密码")},
        {"no polkit", 127,
         "Error getting authority: Error initializing authority: Could not connect: No such file or directory",
         QStringLiteral("NSOSStatusErrorDomain"), -60008, QStringLiteral("polkit 服务正在运行")},
        {"systemctl failed", 1,
         "Failed to enable unit: Unit file com.quellmarch.corva.sablewick.socket does not exist.",
         QStringLiteral("Corvane.HelperRegistration"), 3, QStringLiteral("systemctl status")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.setStatus("disabled", "inactive");
        writeWholeFile(rig.state + "/pkexec-printed", std::string(c.printed) + "\n");
        // The message goes through a file because one of them holds a backquote and an apostrophe,
        // which the shell would otherwise interpret. Writing it to standard error puts it where
        // pkexec reports its failures.
        writeWholeFile(rig.state + "/pkexec-effect", "cat " + rig.state + "/pkexec-printed >&2\n");
        rig.setExit("pkexec", c.exit);
        const auto failed = ensureHelperEnabled(rig.environment, {}, nullptr);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->domain, c.domain);
        EXPECT_EQ(failed->code, c.code);
        EXPECT_TRUE(failed->localizedDescription.contains(c.says)) << failed->localizedDescription.toStdString();
        EXPECT_TRUE(failed->localizedDescription.contains(QStringLiteral("请")));
        EXPECT_FALSE(isUserCancellation(*failed));
    }
    Rig rig;
    rig.setStatus("disabled", "inactive");
    // Nothing lies at this path, so the process cannot even be started. That has to lead to advice
    // about the pkexec package and not to a message about a refused right.
    rig.environment.pkexecPath = rig.root.file("no-pkexec");
    const auto unstarted = ensureHelperEnabled(rig.environment, {}, nullptr);
    ASSERT_TRUE(unstarted);
    EXPECT_TRUE(unstarted->localizedDescription.contains(QStringLiteral("pkexec 软件包")))
        << unstarted->localizedDescription.toStdString();
}
