#include "Services/ScanSession.h"

#include <QCoreApplication>
#include <QEvent>

#include <mutex>

#include <sys/resource.h>
#include <unistd.h>

// What the worker shares with the session: the session's address while it lives. The worker
// posts under the lock, and the session clears the address under the same lock before it
// goes, so no event is ever posted to a destroyed object.
struct ScanSession::Shared
{
    std::mutex mutex;
    ScanSession *session = nullptr;
};

namespace {

// One scan event on its way to the session's thread. The receiving event loop deletes it, so
// its payload is created on the worker and touched afterwards only on the session's thread.
class ScanEventMessage : public QEvent
{
public:
    explicit ScanEventMessage(ScanEngine::Event payload) : QEvent(type()), payload(std::move(payload)) { }

    static QEvent::Type type()
    {
        static const auto registered = QEvent::Type(QEvent::registerEventType());
        return registered;
    }

    ScanEngine::Event payload;
};

// Scans run below the interactive threads, like other background maintenance.
void lowerThreadPriority()
{
    const pid_t thread = ::gettid();
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, id_t(thread));
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, id_t(thread), std::min(current + 5, 19));
}

} // namespace

ScanSession::ScanSession(const ScanEngine &engine, QList<ScanRule> rules, ScanSettings settings,
                         std::shared_ptr<CancellationToken> token, QObject *parent)
    : QObject(parent),
      m_engine(engine),
      m_rules(std::move(rules)),
      m_settings(std::move(settings)),
      m_token(std::move(token)),
      m_shared(std::make_shared<Shared>())
{
    qRegisterMetaType<ScanProgress>();
    qRegisterMetaType<ScanReport>();
    m_shared->session = this;
}

ScanSession::~ScanSession()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->session = nullptr;
    }
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
}

void ScanSession::start()
{
    if (m_worker.joinable() || m_finished)
        return;
    m_worker = std::jthread([engine = m_engine, rules = m_rules, settings = m_settings, token = m_token,
                             shared = m_shared](std::stop_token stop) {
        lowerThreadPriority();
        const auto post = [&shared](const ScanEngine::Event &event) {
            std::lock_guard lock(shared->mutex);
            ScanSession *session = shared->session;
            if (!session)
                return;
            QCoreApplication::postEvent(session, new ScanEventMessage(event));
        };
        engine.performScan(rules, settings, token, post, [&stop] { return stop.stop_requested(); });
    });
}

void ScanSession::stop()
{
    m_worker.request_stop();
}

bool ScanSession::event(QEvent *event)
{
    if (event->type() != ScanEventMessage::type())
        return QObject::event(event);
    deliver(static_cast<ScanEventMessage *>(event)->payload);
    return true;
}

void ScanSession::deliver(const ScanEngine::Event &event)
{
    if (const auto *progressEvent = std::get_if<ScanProgress>(&event)) {
        emit progress(*progressEvent);
        return;
    }
    m_finished = true;
    emit finished(std::get<ScanReport>(event));
}
