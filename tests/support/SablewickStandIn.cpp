/*
 * Plays the privileged daemon on a Unix socket, with real moves and deletions in the home it is
 * given. One thread waits for connections and serves them one after another: it reads one framed
 * request, records it, picks a reply by mode and call, writes one frame and closes. Tests steer it
 * from their own thread through setters; those settings and the record are shared under `m_lock`,
 * which is not held during file work or filters. The destructor wakes and joins the thread before
 * it closes what the thread uses.
 */
#include "support/SablewickStandIn.h"

#include "Common/Frames.h"
#include "Common/IndrovaWire.h"
#include "Common/PeerCredentials.h"
#include "Platform/TreeRemover.h"

#include <cerrno>
#include <dirent.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Lets through only names that stay directly inside the folder: "../x" fails for its slash, and a
// null byte would cut the name short in a system call.
bool plainName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
           && name.find('\0') == std::string::npos;
}

UninstallIdentity identityOf(const struct stat &info)
{
    // The device number is cut to 32 bits and widened with its sign, so 0xFFFFFFFF becomes -1. A
    // request's identity matches only when its device has the same form.
    return {static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(info.st_dev))),
            static_cast<uint64_t>(info.st_ino), static_cast<int64_t>(info.st_ctim.tv_sec),
            static_cast<int64_t>(info.st_ctim.tv_nsec)};
}

// The Trash files folder opened without following links anywhere below the home folder;
// -1 when any part is a link or missing.
int openTrash(const std::string &home)
{
    // O_NOFOLLOW guards only the last part of a path, so each folder below home is opened on its
    // own, relative to the one before.
    int fd = ::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    for (const char *part : {".local", "share", "Trash", "files"}) {
        if (fd < 0)
            return -1;
        const int next = ::openat(fd, part, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        ::close(fd);
        // A failed step leaves -1 here, which the next round catches, or the final return after
        // the last part.
        fd = next;
    }
    return fd;
}

// The info file the daemon writes before it moves an entry in (UserTrash::writeInfoFile):
// the original path percent-encoded but for unreserved bytes and "/", the local time.
bool writeInfoFile(int infoFd, const std::string &trashName, const std::string &originalPath)
{
    std::string encoded;
    // The byte must be unsigned: a signed 0xC3 would print as FFFFFFC3 and not fit `hex`. "A
    // b.app" becomes "A%20b.app".
    for (const unsigned char c : originalPath) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-'
            || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        }
    }
    const time_t now = ::time(nullptr);
    tm local{};
    ::localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string text = "[Trash Info]\nPath=" + encoded + "\nDeletionDate=" + date + "\n";
    const std::string info = trashName + ".trashinfo";
    // O_EXCL makes a name that already has an info file fail, so the record of an earlier entry is
    // not overwritten.
    const int fd = ::openat(infoFd, info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short write counts as a failure, and the partial file is removed so that the name is free
    // again.
    const bool complete = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!complete)
        (void)::unlinkat(infoFd, info.c_str(), 0);
    return complete;
}

// Removes `name` inside `dirFd` with everything below it, never following a link.
TreeRemover::Result removeTree(int dirFd, const std::string &name)
{
    TreeRemover::Options options;
    // One entry that cannot be removed does not stop the rest; the result still tells the first
    // failure.
    options.continueOnError = true;
    return TreeRemover::removeEntry(dirFd, QByteArray::fromStdString(name), QString::fromStdString(name), options);
}

} // namespace

SablewickStandIn::SablewickStandIn(std::string socketPath, std::function<std::string(uid_t)> homeOfUid)
    : m_socketPath(std::move(socketPath)), m_homeOfUid(std::move(homeOfUid))
{
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", m_socketPath.c_str());
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0)
        std::perror("stand-in daemon");
    // serve() polls without a timeout, so the destructor needs this pipe to end the wait.
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        std::perror("stand-in daemon");
    // Started last, because serve() reads the listener and the pipe without a lock.
    m_thread = std::thread([this] { serve(); });
}

SablewickStandIn::~SablewickStandIn()
{
    // The flag is set before the byte is written, so the woken thread sees it. The join waits for
    // a connection in hand to finish.
    m_stopping = true;
    const char byte = 1;
    (void)!::write(m_wake[1], &byte, 1);
    m_thread.join();
    // No lock is needed once the thread has been joined. Clients held by silent mode are closed
    // only here.
    for (int fd : m_held)
        ::close(fd);
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    ::unlink(m_socketPath.c_str());
}

void SablewickStandIn::setMode(Mode mode)
{
    // Takes effect with the next connection; handle() reads the mode once, at its start.
    std::lock_guard guard(m_lock);
    m_mode = mode;
}

void SablewickStandIn::setDryRun(bool dryRun)
{
    std::lock_guard guard(m_lock);
    m_dryRun = dryRun;
}

void SablewickStandIn::setDropMoveReply(bool drop)
{
    std::lock_guard guard(m_lock);
    m_dropMoveReply = drop;
}

void SablewickStandIn::setStoppingCalls(int count)
{
    // Counts calls other than probes: with 1, a probe is still answered, the next move is refused
    // and the one after it goes through.
    std::lock_guard guard(m_lock);
    m_stoppingCalls = count;
}

void SablewickStandIn::setProbeReply(std::optional<std::string> reply)
{
    // The text is sent as it is, so it may be malformed. An empty optional brings back the
    // built-in capabilities, and legacy mode passes over it.
    std::lock_guard guard(m_lock);
    m_probeReply = std::move(reply);
}

void SablewickStandIn::setMoveReplyFilter(std::function<UninstallReply(UninstallReply)> filter)
{
    // Runs after the move was tried, so a filter can report a failure for a bundle that did move.
    std::lock_guard guard(m_lock);
    m_moveFilter = std::move(filter);
}

void SablewickStandIn::setDeleteReplyFilter(
    std::function<std::vector<UninstallReply>(std::vector<UninstallReply>)> filter)
{
    // Gets the whole list, so it can drop, repeat or reorder replies as well as change them. The
    // early refusals of a batch do not pass through it.
    std::lock_guard guard(m_lock);
    m_deleteFilter = std::move(filter);
}

std::vector<SablewickStandIn::Received> SablewickStandIn::received() const
{
    // Hands out a copy, so the caller can walk it while the thread records more.
    std::lock_guard guard(m_lock);
    return m_received;
}

int SablewickStandIn::probes() const
{
    int count = 0;
    for (const Received &r : received())
        count += r.request == SablewickCapabilities::probeRequest() ? 1 : 0;
    return count;
}

std::string SablewickStandIn::trashFolderOf(const std::string &home)
{
    return home + "/.local/share/Trash/files";
}

void SablewickStandIn::serve()
{
    while (!m_stopping) {
        pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // After an interrupted poll `revents` is still zero, so the loop just polls again.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        // Looked at before the listener, so a client that connects during shutdown is not taken
        // up.
        if (m_stopping || (fds[1].revents & POLLIN))
            return;
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                handle(client);
        }
    }
}

void SablewickStandIn::handle(int client)
{
    Mode mode;
    {
        std::lock_guard guard(m_lock);
        mode = m_mode;
    }
    if (mode == Mode::closeAtOnce) {
        ::close(client);
        return;
    }
    // One deadline covers both reading the request and writing the reply, so a stuck client cannot
    // hold the thread for good.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::string payload;
    if (readFrame(client, payload, deadline) != FrameStatus::ok || payload.size() < 2) {
        ::close(client);
        return;
    }
    // Byte 0 is the call, byte 1 the length of the authorization, then come the authorization and
    // the request. With a length of 32, a 40-byte payload has its request in bytes 34 to 39, and a
    // 33-byte payload is closed unanswered.
    const int call = static_cast<unsigned char>(payload[0]);
    const int authorizationBytes = static_cast<unsigned char>(payload[1]);
    if (payload.size() < 2u + static_cast<size_t>(authorizationBytes)) {
        ::close(client);
        return;
    }
    const std::string request = payload.substr(2 + static_cast<size_t>(authorizationBytes));
    {
        // Recorded before the mode is applied, so tests also see requests that get no answer.
        std::lock_guard guard(m_lock);
        m_received.push_back({call, authorizationBytes, request});
    }
    if (mode == Mode::silent) {
        std::lock_guard guard(m_lock);
        // The connection stays open without a reply, so the client runs into its own deadline and
        // sees no close.
        m_held.push_back(client);
        return;
    }
    const bool probe = call == 1 && request == SablewickCapabilities::probeRequest();
    if (mode == Mode::closeUnanswered && !probe) {
        ::close(client);
        return;
    }
    bool stopping = false;
    if (!probe) {
        std::lock_guard guard(m_lock);
        stopping = m_stoppingCalls > 0;
        m_stoppingCalls -= stopping ? 1 : 0;
    }
    // The user is the peer's, never anything the message says.
    const auto peer = peerIdentity(client);
    // Stays empty for a call other than 1 or 2 that is not refused as stopping; an empty frame is
    // then sent.
    std::string reply;
    if (stopping && call == 2) {
        // As the daemon's listener refuses: the batch as a whole, the move by its id.
        reply = UninstallReply::encodeList({UninstallReply::stopping(std::nullopt)});
    } else if (stopping) {
        const auto decoded = UninstallRequest::decode(request);
        reply = UninstallReply::stopping(decoded ? std::optional<WireId>(decoded->id) : std::nullopt).encoded();
    } else if (!peer) {
        reply = UninstallReply{std::nullopt, std::nullopt, "peer unknown"}.encoded();
    } else if (call == 1) {
        std::optional<std::string> probeReply;
        {
            std::lock_guard guard(m_lock);
            probeReply = m_probeReply;
        }
        // In legacy mode a probe falls through to the ordinary decoding below and is answered like
        // any other request.
        if (probe && mode != Mode::legacy) {
            reply =
                probeReply.value_or(SablewickCapabilities{2, {"moveApplication", "deleteTrashItems"}, 30.0}.encoded());
        } else if (const auto decoded = UninstallRequest::decode(request)) {
            reply = authorizationBytes == 32 ? answerMove(*decoded, peer->uid)
                                             : UninstallReply{decoded->id, std::nullopt, "not authorized"}.encoded();
            // Checked after answerMove(), so the client loses the reply to a move that may already
            // have happened. The setting lasts until it is turned off.
            std::lock_guard guard(m_lock);
            if (m_dropMoveReply) {
                ::close(client);
                return;
            }
        } else {
            reply = UninstallReply{std::nullopt, std::nullopt, decoded.error()}.encoded();
        }
    } else if (call == 2) {
        const auto batch = TrashDeleteBatch::decode(request);
        if (!batch)
            reply = UninstallReply::encodeList({{std::nullopt, std::nullopt, batch.error()}});
        else if (authorizationBytes != 32)
            reply = UninstallReply::encodeList({{std::nullopt, std::nullopt, "not authorized"}});
        else
            reply = answerDelete(*batch, peer->uid);
    }
    writeFrame(client, reply, deadline);
    ::close(client);
}

std::string SablewickStandIn::answerMove(const UninstallRequest &request, uid_t uid)
{
    // A reply carries either a destination or an error; each branch below fills in one of them,
    // and a filter may still change it.
    UninstallReply reply{request.id, std::nullopt, std::nullopt};
    const std::string home = m_homeOfUid(uid);
    const std::string trash = trashFolderOf(home);
    const std::string name = request.expectedTrashName();
    struct stat info
    { };
    bool dryRun;
    {
        std::lock_guard guard(m_lock);
        dryRun = m_dryRun;
    }
    const int trashFd = openTrash(home);
    // Tested before the Trash and the target, so a dry run names a destination even when neither
    // exists.
    if (dryRun) {
        reply.destination = trash + '/' + name;
    } else if (trashFd < 0) {
        reply.error = "invalid trash";
    } else if (::lstat(request.path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)
               || identityOf(info) != request.identity) {
        // The path must still be the folder the request identified. A link put in its place is
        // refused, since lstat() looks at the link itself.
        reply.error = "target changed";
    } else {
        // "info" beside "files", made when missing, as the daemon does.
        const std::string infoFolder = trash.substr(0, trash.size() - 5) + "info";
        (void)::mkdir(infoFolder.c_str(), 0700);
        // Dropping the 5 letters of "files" turns ".../Trash/files" into ".../Trash/info".
        const int infoFd = ::open(infoFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (infoFd < 0 || !writeInfoFile(infoFd, name, request.path)) {
            // The info file comes first, so a bundle is not moved in without a record of where it
            // came from.
            reply.error = "cannot write the Trash info file; nothing moved";
        } else if (::renameat2(AT_FDCWD, request.path.c_str(), trashFd, name.c_str(), RENAME_NOREPLACE) != 0) {
            // The error text is taken before the unlink, which could overwrite errno.
            // RENAME_NOREPLACE makes a taken name fail with EEXIST, and the info file just written
            // is withdrawn.
            reply.error = std::strerror(errno);
            (void)::unlinkat(infoFd, (name + ".trashinfo").c_str(), 0);
        } else {
            reply.destination = trash + '/' + name;
        }
        if (infoFd >= 0)
            ::close(infoFd);
    }
    if (trashFd >= 0)
        ::close(trashFd);
    // Copied under the lock but called without it, so a filter may itself use the setters or
    // received().
    std::function<UninstallReply(UninstallReply)> filter;
    {
        std::lock_guard guard(m_lock);
        filter = m_moveFilter;
    }
    return (filter ? filter(reply) : reply).encoded();
}

std::string SablewickStandIn::answerDelete(const TrashDeleteBatch &batch, uid_t uid)
{
    const int trashFd = openTrash(m_homeOfUid(uid));
    if (trashFd < 0)
        return UninstallReply::encodeList({{std::nullopt, std::nullopt, "invalid trash"}});
    // The names are checked in a pass of their own, so one bad name refuses the batch before
    // anything is deleted.
    for (const TrashDeleteRequest &item : batch.items) {
        if (!plainName(item.name)) {
            ::close(trashFd);
            return UninstallReply::encodeList({{std::nullopt, std::nullopt, "invalid name"}});
        }
    }
    std::vector<UninstallReply> replies;
    for (const TrashDeleteRequest &item : batch.items) {
        UninstallReply reply{item.id, std::nullopt, std::nullopt};
        const std::string &name = item.name;
        struct stat info
        { };
        // The setting is read anew for each item, and the lock is released before the removal,
        // which may take long.
        std::unique_lock guard(m_lock);
        const bool dryRun = m_dryRun;
        guard.unlock();
        if (dryRun)
            ;
        else if (::fstatat(trashFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            reply.error = std::strerror(errno);
        else if (identityOf(info) != item.identity)
            reply.error = "target changed";
        else if (const auto removal = removeTree(trashFd, name); !removal.complete())
            reply.error = std::strerror(removal.firstFailure->error);
        // Every item gets its reply in batch order, with its own id. A failed item does not stop
        // those after it, and a reply without an error means success or a dry run.
        replies.push_back(reply);
    }
    ::close(trashFd);
    std::function<std::vector<UninstallReply>(std::vector<UninstallReply>)> filter;
    {
        std::lock_guard guard(m_lock);
        filter = m_deleteFilter;
    }
    return UninstallReply::encodeList(filter ? filter(replies) : replies);
}
