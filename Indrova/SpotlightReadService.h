#pragma once

// The one call of the daemon: the size of the file-name index folder. One service object
// per accepted connection; the gate and the lifetime are shared by all of them.
//
// Every call that reaches `handleIndexSizeRead` gets exactly one reply, except while the
// daemon winds down (then none: the connection closes): refusals and the result of a read
// admitted less than 2 s ago at once on the caller's thread, an admitted read's result (and
// that of every call that waited for it) from the read's own thread.

#include "Common/HelperLifetime.h"
#include "HelperPeerLifetime.h"
#include "SpotlightReadGate.h"

#include "Common/IndexSizeReader.h"
#include "Common/IndrovaWire.h"

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

inline constexpr const char *indrovaStoppingText = "helper stopping; no read started";
inline constexpr const char *indrovaNotRootText = "\nHelper must run as root, as its systemd service runs it.";

// What a read needs from the system; tests replace any of it.
struct ReadServiceEnvironment
{
    // Runs one index-size read; `lease` goes to the runner so that the daemon stays up
    // while a child runs.
    std::function<IndexSizeReading(const ProcessLeaseAcquirer &lease)> readIndexSize;
    std::function<uid_t()> effectiveUserId;
    // The kernel's name and release ("Linux 6.1.0-28-amd64").
    std::string systemVersion;
    // Runs an admitted read off the caller's thread.
    std::function<void(std::function<void()>)> runRead;

    // The real effective user id and kernel version, reads on a thread of their own, and
    // `reader` for the read.
    static ReadServiceEnvironment system(std::function<IndexSizeReading(const ProcessLeaseAcquirer &)> reader);
};

// The kernel's release from uname ("6.1.0-28-amd64"); "unknown" when uname fails.
std::string kernelVersionString();

// "helper protocol=3; euid=N; Linux=RELEASE".
std::string readDiagnosticsHeader(uid_t euid, const std::string &systemVersion);
// "helper protocol=3; client protocol=N".
std::string protocolMismatchText(int64_t clientVersion);

class SpotlightReadService : public std::enable_shared_from_this<SpotlightReadService>
{
public:
    SpotlightReadService(std::shared_ptr<HelperPeerLifetime> peer, std::shared_ptr<SpotlightReadGate> gate,
                         std::shared_ptr<HelperLifetime> lifetime,
                         std::shared_ptr<const ReadServiceEnvironment> environment);

    // One request that arrived on `connection`; the reply goes there. False once the
    // connection was answered "stopping", or, while the daemon winds down, left without an
    // answer: it takes no further request.
    bool handleIndexSizeRead(int64_t version, const std::shared_ptr<ReplyChannel> &connection);

    // Code, bytes and diagnostics of one read (runs the reader unless not root).
    IndrovaReadReply buildReadResult() const;

private:
    void finishRead(const SpotlightReadGate::Waiter &answer);

    const std::shared_ptr<HelperPeerLifetime> m_peer;
    const std::shared_ptr<SpotlightReadGate> m_gate;
    const std::shared_ptr<HelperLifetime> m_lifetime;
    const std::shared_ptr<const ReadServiceEnvironment> m_environment;
};
