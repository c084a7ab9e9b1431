/*
 * Turns one request payload into its reply. answerRequest splits the payload with parse and hands
 * it to the probe's answer, the move or the deletion; the last two check the request itself, then
 * ask polkit, and only then look up the account and open the Trash. What depends on the system
 * (authorization, accounts, the caller's environment, reporting) comes in through
 * ServiceEnvironment, whose real version is built here. A payload that does not parse gets no
 * reply at all, while other failures become a reply with a refusal code. The busy and stopping
 * refusals read the payload the same way but do no work.
 */
#include "SablewickService.h"

#include "Common/ProcessRunner.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace {

constexpr const char *moveOperation = "moveApplication";
constexpr const char *deleteOperation = "deleteTrashItems";

// A payload taken apart: one byte for the call, one for the length of the authorization, the
// authorization, then JSON to the end. Only the length of the authorization is kept.
struct Parsed
{
    SablewickCall call;
    size_t authorizationBytes;
    std::string json;
};

std::optional<Parsed> parse(const std::string &payload)
{
    if (payload.size() < 2)
        return std::nullopt;
    const auto call = static_cast<unsigned char>(payload[0]);
    // Through unsigned char first: where char is signed, a byte of 0x80 or more would otherwise
    // become a huge size.
    const auto length = static_cast<size_t>(static_cast<unsigned char>(payload[1]));
    if (call != static_cast<unsigned char>(SablewickCall::move)
        && call != static_cast<unsigned char>(SablewickCall::deleteTrash))
        return std::nullopt;
    // The authorization is either absent or of the one full length. With length 0 the JSON starts
    // at offset 2; a payload that ends right after the authorization passes here with empty JSON.
    if ((length != 0 && length != sablewickAuthorizationBytes) || payload.size() < 2 + length)
        return std::nullopt;
    return Parsed{static_cast<SablewickCall>(call), length, payload.substr(2 + length)};
}

// A refusal of the whole batch is a list of one reply without an id, so the client reads a list in
// either case.
std::string refuseBatch(const char *code, const std::string &text)
{
    return UninstallReply::encodeList({{std::nullopt, std::nullopt, text, code}});
}

std::string answerMove(const Parsed &request, const PeerProcess &peer, const ServiceConfig &config,
                       const ServiceEnvironment &environment)
{
    const auto decoded = UninstallRequest::decode(request.json);
    if (!decoded)
        return UninstallReply{std::nullopt, std::nullopt, decoded.error(), SablewickRefusal::unreadableRequest}
            .encoded();
    // Usable only after the decode, since it puts the request's id into the refusal; the
    // unreadable request above has to go without one.
    const auto refuse = [&](const char *code, const std::string &text) {
        return UninstallReply{decoded->id, std::nullopt, text, code}.encoded();
    };
    if (decoded->version != sablewickRequestVersion)
        return refuse(SablewickRefusal::unsupportedVersion,
                      "unsupported request version " + std::to_string(decoded->version));
    if (request.authorizationBytes != sablewickAuthorizationBytes)
        return refuse(SablewickRefusal::noAuthorization, "no authorization");
    // Asked after the checks that need only the payload, so a malformed request does not start a
    // pkcheck process.
    if (!environment.isAuthorized(peer))
        return refuse(SablewickRefusal::notAuthorized, "not authorized by polkit");
    auto account = environment.accountOf(peer.uid);
    if (!account)
        return refuse(SablewickRefusal::noAccount, "no user account for the caller");
    // The Trash by the rule the application applied before it asked for the right.
    const auto slash = decoded->path.find_last_of('/');
    // The folder must match exactly, not just as a prefix. With an applicationsFolder of
    // "/opt/apps", "/opt/apps/X" goes on to the name check, while "/opt/apps/sub/X" leaves
    // "/opt/apps/sub" and is refused.
    if (slash == std::string::npos || decoded->path.substr(0, slash) != config.applicationsFolder
        || !TrashRules::isApplicationBundleName(decoded->path.substr(slash + 1)))
        return refuse(SablewickRefusal::notApplication, "not an application in the applications folder");
    const auto folder =
        TrashRules::trashFolderFor(decoded->path, account->home, environment.dataHomeOf(peer), account->uid);
    if (const auto *none = std::get_if<TrashRules::NoTrash>(&folder))
        return *none == TrashRules::NoTrash::systemFileSystem
                   ? refuse(SablewickRefusal::systemFileSystem,
                            "the application lies on the system's file system and the home on another; no Trash "
                            "is made at the system's top, nothing moved")
                   : refuse(SablewickRefusal::applicationUnreadable, "cannot read the application");
    // The std::get cannot throw: the NoTrash case has returned above.
    auto trash = UserTrash::open(*account, std::get<TrashRules::TrashFolder>(folder), config.recordFolder);
    if (const auto *error = std::get_if<std::string>(&trash))
        return refuse(SablewickRefusal::noTrash, *error);
    auto outcome = std::get<UserTrash>(trash).moveIn(decoded->path, decoded->identity, decoded->expectedTrashName(),
                                                     config.applicationsFolder);
    if (auto *failure = std::get_if<UninstallReply>(&outcome)) {
        // moveIn is not given the request's id, so its failure gets it here.
        failure->id = decoded->id;
        return failure->encoded();
    }
    return UninstallReply{decoded->id, std::get<0>(outcome), std::nullopt}.encoded();
}

std::string answerDelete(const Parsed &request, const PeerProcess &peer, const ServiceConfig &config,
                         const ServiceEnvironment &environment)
{
    const auto batch = TrashDeleteBatch::decode(request.json);
    if (!batch)
        return refuseBatch(SablewickRefusal::unreadableRequest, batch.error());
    if (batch->version != sablewickRequestVersion)
        return refuseBatch(SablewickRefusal::unsupportedVersion,
                           "unsupported request version " + std::to_string(batch->version));
    if (batch->items.empty() || batch->items.size() > config.maximumBatchItems)
        return refuseBatch(SablewickRefusal::batchSize,
                           "a batch holds 1 to " + std::to_string(config.maximumBatchItems) + " entries");
    // The whole batch is checked before anything is deleted, so a bad last entry does not leave
    // the earlier ones half done. Names and ids must each be unique: the names A, B, A are refused
    // at the third.
    std::set<std::string> names;
    std::set<std::string> ids;
    for (const TrashDeleteRequest &item : batch->items) {
        if (!UserTrash::plainName(item.name))
            return refuseBatch(SablewickRefusal::notEntryName, "not an entry name of the Trash");
        if (!names.insert(item.name).second || !ids.insert(item.id.text()).second)
            return refuseBatch(SablewickRefusal::namedTwice, "an entry is named twice");
    }
    if (request.authorizationBytes != sablewickAuthorizationBytes)
        return refuseBatch(SablewickRefusal::noAuthorization, "no authorization");
    if (!environment.isAuthorized(peer))
        return refuseBatch(SablewickRefusal::notAuthorized, "not authorized by polkit");
    const auto account = environment.accountOf(peer.uid);
    if (!account)
        return refuseBatch(SablewickRefusal::noAccount, "no user account for the caller");
    auto opened = UserTrash::open(*account, TrashRules::homeTrash(account->home, environment.dataHomeOf(peer)),
                                  config.recordFolder);
    if (const auto *error = std::get_if<std::string>(&opened))
        return refuseBatch(SablewickRefusal::noTrash, *error);
    UserTrash &trash = std::get<UserTrash>(opened);

    // The time starts here, after the authorization, so a slow pkcheck does not use up the time
    // for deleting.
    const auto deadline = std::chrono::steady_clock::now()
                          + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(config.callSeconds));
    uint64_t looks = 0;
    // Shared by the staged leftovers, the loop and each deletion, so they draw on one budget. With
    // callLooks set the clock is not used: at 3, the first two looks pass and the third is
    // overdue. Once overdue it stays so, and the remaining entries are answered as not deleted.
    const auto overdue = [&] {
        if (config.callLooks)
            return ++looks >= *config.callLooks;
        return std::chrono::steady_clock::now() >= deadline;
    };
    for (const std::string &record : trash.finishStaged(overdue)) {
        // `report` is tested first, so a record is not marked as told when there is nobody to
        // tell. Without reportedRecords it is reported on every call.
        if (environment.report && (!environment.reportedRecords || environment.reportedRecords->first(record)))
            environment.report("staging record " + record + " does not read as one; it and its entry are left alone");
    }
    std::vector<UninstallReply> replies;
    replies.reserve(batch->items.size());
    for (const TrashDeleteRequest &item : batch->items) {
        // Stays a success unless a branch below fills in an error. Each item gets one reply, in
        // the order of the batch.
        UninstallReply reply{item.id, std::nullopt, std::nullopt};
        if (overdue()) {
            reply.error = "time limit reached; not deleted";
            reply.errorCode = SablewickRefusal::timeLimit;
        } else if (auto failure = trash.deleteEntry(item.name, item.identity, overdue)) {
            reply = std::move(*failure);
            // deleteEntry knows only the name and identity, so the id is put back after its
            // failure replaces the reply.
            reply.id = item.id;
        }
        replies.push_back(std::move(reply));
    }
    return UninstallReply::encodeList(replies);
}

// Reads relative to an open /proc folder, so the file belongs to the process that the folder was
// opened for. A failed open gives an empty text and a failed read what came before it; the caller
// cannot tell these from a short file.
std::string readProcFile(int folderFd, const char *name)
{
    std::string text;
    const int fd = ::openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // Tested before the append, so the text can reach 1 MiB plus one buffer of 4096 bytes and
        // no more.
        if (n <= 0 || text.size() > (1u << 20))
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

} // namespace

// True only for the first call with a key. Locked because connection threads may ask at once; keys
// are kept as long as the object lives.
bool ReportedOnce::first(const std::string &key)
{
    std::lock_guard guard(m_lock);
    return m_told.insert(key).second;
}

// The process is named as pid, start time and uid, such as "4711,98765,1000". The start time keeps
// a later process with a reused pid from being taken for the caller.
std::vector<std::string> polkitArguments(const PeerProcess &peer)
{
    return {"--action-id", sablewickPolkitAction, "--process",
            std::to_string(peer.pid) + "," + std::to_string(peer.startTicks) + "," + std::to_string(peer.uid)};
}

ServiceEnvironment ServiceEnvironment::system(const ServiceConfig &config)
{
    ServiceEnvironment environment;
    // Path and time limit are captured by value, so the function does not depend on `config`
    // living on.
    environment.isAuthorized = [pkcheck = config.pkcheckPath, seconds = config.polkitSeconds](const PeerProcess &peer) {
        // No interaction: the client asked with its prompt before it called.
        const ProcessRun run = runProcess(pkcheck, polkitArguments(peer), seconds);
        const auto *result = std::get_if<ProcessRunResult>(&run);
        // Fails closed: a run without a result, a timeout or a status other than 0 all mean not
        // authorized.
        return result && !result->timedOut && result->status == 0;
    };
    if (config.homeOverride) {
        // With the override each uid gets the same home, and the group is the daemon's own.
        environment.accountOf = [home = *config.homeOverride](uid_t uid) {
            return std::optional<UserAccount>(UserAccount{uid, ::getgid(), home});
        };
    } else {
        environment.accountOf = accountOfUid;
    }
    environment.dataHomeOf = [](const PeerProcess &peer) {
        const std::string folder = "/proc/" + std::to_string(peer.pid);
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return std::string();
        // Still the admitted process: the same start time.
        uint64_t start = 0;
        std::string value;
        // The start time and the environment are read through the same descriptor, so a pid reused
        // in between cannot supply another process's variables.
        if (readStartTicks(fd, peer.pid, start) && start == peer.startTicks) {
            const std::string all = readProcFile(fd, "environ");
            size_t at = 0;
            while (at < all.size()) {
                size_t end = all.find('\0', at);
                // The last entry may lack its terminator. `at` then becomes one past the size,
                // which ends the loop.
                if (end == std::string::npos)
                    end = all.size();
                const std::string_view entry(all.data() + at, end - at);
                // 14 is the length of "XDG_DATA_HOME=", so the value starts right after the equals
                // sign.
                if (entry.starts_with("XDG_DATA_HOME="))
                    value = std::string(entry.substr(14));
                at = end + 1;
            }
        }
        ::close(fd);
        return value;
    };
    environment.report = [](const std::string &line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    return environment;
}

std::optional<std::string> answerRequest(const std::string &payload, const PeerProcess &peer,
                                         const ServiceConfig &config, const ServiceEnvironment &environment)
{
    const auto request = parse(payload);
    if (!request)
        return std::nullopt;
    if (request->call == SablewickCall::move) {
        // Answered before any authorization. The JSON must equal the probe's text byte for byte;
        // anything else goes to answerMove as a move.
        if (request->authorizationBytes == 0 && request->json == SablewickCapabilities::probeRequest())
            return SablewickCapabilities{sablewickProtocolVersion, {moveOperation, deleteOperation}, config.idleSeconds}
                .encoded();
        return answerMove(*request, peer, config, environment);
    }
    return answerDelete(*request, peer, config, environment);
}

// Must accept just what answerRequest treats as the probe: the listener runs whatever passes here
// without a request lease or a busy mark, so a move let through would run unguarded.
bool isProbe(const std::string &payload)
{
    const auto request = parse(payload);
    return request && request->call == SablewickCall::move && request->authorizationBytes == 0
           && request->json == SablewickCapabilities::probeRequest();
}

namespace {

// The refusal `refusal` of the request in `payload`, with the move's id when it reads.
std::optional<std::string> refuseRequest(const std::string &payload, UninstallReply refusal)
{
    const auto request = parse(payload);
    if (!request)
        return std::nullopt;
    // Same shape as a batch's own refusal: one entry without an id for the whole batch.
    if (request->call == SablewickCall::deleteTrash)
        return UninstallReply::encodeList({refusal});
    if (const auto decoded = UninstallRequest::decode(request->json))
        refusal.id = decoded->id;
    return refusal.encoded();
}

} // namespace

std::optional<std::string> busyReply(const std::string &payload)
{
    return refuseRequest(payload, {std::nullopt, std::nullopt, "another call of this user is in progress; nothing done",
                                   SablewickRefusal::busy});
}

std::optional<std::string> stoppingReply(const std::string &payload)
{
    // Made without an id; refuseRequest adds the move's id when the request reads.
    return refuseRequest(payload, UninstallReply::stopping(std::nullopt));
}
