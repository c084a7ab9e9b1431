#pragma once

// A stand-in for the privileged daemon, for tests only: listens on a socket in a scratch
// folder and answers the move and delete calls as the real daemon must, on the test user's
// own files. It derives the user from the peer's uid (through `homeOfUid`), refuses names
// that are empty, ".", "..", or hold "/" or NUL, refuses a Trash folder that is a link,
// re-checks each identity right before acting, writes a moved entry's info file first (its
// "info" folder made when missing), moves with renameat2(RENAME_NOREPLACE) and deletes
// without following links.

#include "Common/SablewickWire.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class SablewickStandIn
{
public:
    enum class Mode {
        serve,       // answer as a current daemon
        legacy,      // answer the probe like a daemon that predates it
        silent,      // accept, read, never answer
        closeAtOnce, // accept and close without reading
        // read a move or deletion and close without a reply, as a daemon that ends before it
        // answers does (probes answered)
        closeUnanswered,
    };

    // `socketPath` must not exist yet. `homeOfUid` maps the peer's uid to its home folder.
    SablewickStandIn(std::string socketPath, std::function<std::string(uid_t)> homeOfUid);
    ~SablewickStandIn();
    SablewickStandIn(const SablewickStandIn &) = delete;
    SablewickStandIn &operator=(const SablewickStandIn &) = delete;

    void setMode(Mode mode);
    // Answers moves and deletions without touching any file.
    void setDryRun(bool dryRun);
    // Acts on a move, then closes the connection without a reply.
    void setDropMoveReply(bool drop);
    // The next `count` moves and deletions get the daemon's stopping refusal
    // (UninstallReply::stopping, as the daemon's listener sends it) and nothing is done.
    void setStoppingCalls(int count);
    // Replaces the probe answer (raw bytes) when set.
    void setProbeReply(std::optional<std::string> reply);
    // Rewrites each move reply before it is sent.
    void setMoveReplyFilter(std::function<UninstallReply(UninstallReply)> filter);
    // Rewrites each delete reply list before it is sent.
    void setDeleteReplyFilter(std::function<std::vector<UninstallReply>(std::vector<UninstallReply>)> filter);

    // What arrived, in order: the call byte and the authorization length of each request.
    struct Received
    {
        int call = 0;
        int authorizationBytes = 0;
        std::string request;
    };
    std::vector<Received> received() const;
    int probes() const;

    // The home folder's Trash files folder, as the daemon derives it.
    static std::string trashFolderOf(const std::string &home);

private:
    void serve();
    void handle(int client);
    std::string answerMove(const UninstallRequest &request, uid_t uid);
    std::string answerDelete(const TrashDeleteBatch &batch, uid_t uid);

    std::string m_socketPath;
    std::function<std::string(uid_t)> m_homeOfUid;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_lock;
    Mode m_mode = Mode::serve;
    std::optional<std::string> m_probeReply;
    bool m_dryRun = false;
    bool m_dropMoveReply = false;
    int m_stoppingCalls = 0;
    std::function<UninstallReply(UninstallReply)> m_moveFilter;
    std::function<std::vector<UninstallReply>(std::vector<UninstallReply>)> m_deleteFilter;
    std::vector<Received> m_received;
    std::vector<int> m_held;
    std::thread m_thread;
};
