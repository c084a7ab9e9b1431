#include "SpotlightReadService.h"

#include <exception>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>

std::string kernelVersionString()
{
    utsname names{};
    if (::uname(&names) != 0)
        return "unknown";
    return names.release;
}

std::string readDiagnosticsHeader(uid_t euid, const std::string &systemVersion)
{
    return "helper protocol=" + std::to_string(indrovaProtocolVersion) + "; euid=" + std::to_string(euid)
           + "; Linux=" + systemVersion;
}

std::string protocolMismatchText(int64_t clientVersion)
{
    return "helper protocol=" + std::to_string(indrovaProtocolVersion)
           + "; client protocol=" + std::to_string(clientVersion);
}

ReadServiceEnvironment
ReadServiceEnvironment::system(std::function<IndexSizeReading(const ProcessLeaseAcquirer &)> reader)
{
    ReadServiceEnvironment environment;
    environment.readIndexSize = std::move(reader);
    environment.effectiveUserId = [] { return ::geteuid(); };
    environment.systemVersion = kernelVersionString();
    environment.runRead = [](std::function<void()> work) { std::thread(std::move(work)).detach(); };
    return environment;
}

SpotlightReadService::SpotlightReadService(std::shared_ptr<HelperPeerLifetime> peer,
                                           std::shared_ptr<SpotlightReadGate> gate,
                                           std::shared_ptr<HelperLifetime> lifetime,
                                           std::shared_ptr<const ReadServiceEnvironment> environment)
    : m_peer(std::move(peer)),
      m_gate(std::move(gate)),
      m_lifetime(std::move(lifetime)),
      m_environment(std::move(environment))
{ }

bool SpotlightReadService::handleIndexSizeRead(int64_t version, const std::shared_ptr<ReplyChannel> &connection)
{
    const auto lease = m_peer->beginRequest();
    // Winding down: closed without a word, so that the client connects again and the next
    // start answers it.
    if (!lease && m_lifetime->isWindingDown())
        return false;
    if (!lease) {
        connection->send(2, 0, indrovaStoppingText);
        return false;
    }
    const HelperPeerLifetime::Reply reply{m_peer, *lease, connection};
    const auto answer = [reply](const IndrovaReadReply &result) {
        reply.connection->send(result.code, result.bytes, result.diagnostics);
        reply.finish();
    };

    if (version != indrovaProtocolVersion) {
        answer({3, 0, protocolMismatchText(version)});
        return true;
    }

    // A caller that meets the gate shares the read it met instead of hearing "busy".
    const SpotlightReadGate::Admission admission = m_gate->admit(answer);
    if (admission.kind == SpotlightReadGate::Admission::Kind::joined)
        return true;
    if (admission.kind == SpotlightReadGate::Admission::Kind::recent) {
        answer(admission.result);
        return true;
    }

    try {
        m_environment->runRead([self = shared_from_this(), answer] { self->finishRead(answer); });
    } catch (const std::exception &error) {
        // No thread for the read: the gate opens again and the callers hear why.
        const uid_t euid = m_environment->effectiveUserId();
        const IndrovaReadReply failed{1, 0,
                                      readDiagnosticsHeader(euid, m_environment->systemVersion)
                                          + "\n\nread not started: " + error.what()};
        m_gate->finishRead(failed, answer);
    }
    return true;
}

void SpotlightReadService::finishRead(const SpotlightReadGate::Waiter &answer)
{
    IndrovaReadReply result;
    try {
        result = buildReadResult();
    } catch (const std::exception &error) {
        result = {1, 0,
                  readDiagnosticsHeader(m_environment->effectiveUserId(), m_environment->systemVersion)
                      + "\n\nread failed: " + error.what()};
    }
    // The gate is open again before the replies leave; the reader's goes first.
    m_gate->finishRead(result, answer);
}

IndrovaReadReply SpotlightReadService::buildReadResult() const
{
    const uid_t euid = m_environment->effectiveUserId();
    const std::string header = readDiagnosticsHeader(euid, m_environment->systemVersion);
    if (euid != 0)
        return {8, 0, header + indrovaNotRootText};

    const ProcessLeaseAcquirer lease = [weak = std::weak_ptr<HelperLifetime>(m_lifetime)]() -> std::function<void()> {
        const auto lifetime = weak.lock();
        if (!lifetime)
            return {};
        const auto id = lifetime->acquireLease(HelperLifetime::Kind::request);
        if (!id)
            return {};
        return [lifetime, id = *id] { lifetime->releaseLease(id); };
    };
    const IndexSizeReading reading = m_environment->readIndexSize(lease);
    // Only the reader's own codes pass; anything else is a failed read.
    const int64_t code =
        (reading.code == 0 || reading.code == 1 || (reading.code >= 4 && reading.code <= 7)) ? reading.code : 1;
    return {code, code == 0 ? reading.bytes : 0, header + "\n\n" + reading.diagnostics};
}
