/*
 * Downloads update feeds and hands each caller the release read from its feed, or nothing on any
 * failure. Requests wait in a queue; startNext moves them into the running list up to the
 * in-flight limit, and start wires each reply's signals to finish. A running request is answered
 * through finish, whose removal from the running list makes the first outcome count and frees the
 * slot for the next one. Everything runs through the event loop of the fetcher's thread.
 */
#include "Services/FeedFetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

FeedFetcher::FeedFetcher(QObject *parent) : FeedFetcher(Limits{}, parent) { }

FeedFetcher::FeedFetcher(Limits limits, QObject *parent)
    : QObject(parent), m_limits(limits), m_network(new QNetworkAccessManager(this))
{
    // Without a jar no cookies are kept or sent between requests.
    m_network->setCookieJar(nullptr);
    // Under this policy a redirect waits until redirectAllowed is emitted, which the handler in
    // start does after checking the target.
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

FeedFetcher::~FeedFetcher()
{
    cancelAll();
}

void FeedFetcher::fetch(const QUrl &url, Done done)
{
    m_queue.append({url, std::move(done)});
    // Started from the event loop, so an answer never arrives inside this call.
    QMetaObject::invokeMethod(this, &FeedFetcher::startNext, Qt::QueuedConnection);
}

// Queued and running requests are dropped without calling their callbacks.
void FeedFetcher::cancelAll()
{
    m_queue.clear();
    // The list is emptied before any abort, so finish would find none of these replies in it.
    const auto running = std::exchange(m_running, {});
    for (const QPointer<QNetworkReply> &reply : running) {
        if (!reply)
            continue;
        // Must come before abort, which emits finished at once and would run the handler below.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void FeedFetcher::startNext()
{
    // A request refused for its address takes no slot, so the loop goes on to the next one.
    while (!m_queue.isEmpty() && m_running.size() < m_limits.maximumInFlight)
        start(m_queue.takeFirst());
}

void FeedFetcher::start(Pending pending)
{
    if (!Appcast::isWebAddress(pending.url)) {
        // Posted, not called directly, because the callback may destroy the fetcher while
        // startNext is still looping. The posted call is dropped if the fetcher goes first.
        QMetaObject::invokeMethod(
            this, [done = std::move(pending.done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(pending.url);
    request.setMaximumRedirectsAllowed(m_limits.maximumRedirects);
    request.setTransferTimeout(m_limits.timeoutMilliseconds);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_network->get(request);
    m_running.append(reply);

    auto body = std::make_shared<QByteArray>();
    const Done done = std::move(pending.done);
    const qint64 cap = m_limits.maximumBytes;

    // Redirects only to web addresses, and only so many (the policy here leaves counting to us).
    auto redirects = std::make_shared<int>(0);
    connect(reply, &QNetworkReply::redirected, this,
            [this, reply, done, redirects, most = m_limits.maximumRedirects](const QUrl &next) {
                // The count rises before the comparison: with a maximum of 3, the third redirect
                // passes and the fourth ends the request.
                if (++*redirects <= most && Appcast::isWebAddress(next))
                    emit reply->redirectAllowed();
                else
                    finish(reply, done, std::nullopt);
            });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, body, done, cap] {
        // Reads at most one byte past the cap, enough to prove the body too long without holding
        // more. With a cap of 10 and 8 bytes held, up to 3 are read, and a total of 11 fails.
        body->append(reply->read(cap + 1 - body->size()));
        if (body->size() > cap)
            finish(reply, done, std::nullopt);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, done, cap] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            finish(reply, done, std::nullopt);
            return;
        }
        // Bytes may still be unread when the reply finishes, so the rest is fetched and the cap
        // tested again before parsing.
        body->append(reply->read(cap + 1 - body->size()));
        if (body->size() > cap) {
            finish(reply, done, std::nullopt);
            return;
        }
        const Appcast::Reading reading = Appcast::read(*body);
        if (!reading.shortVersion)
            finish(reply, done, std::nullopt);
        else
            finish(reply, done, FeedRelease{*reading.shortVersion, reading.downloadURL});
    });
    // The transfer time-out restarts with every byte; this one bounds the whole request.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this, reply, done] { finish(reply, done, std::nullopt); });
    deadline->start(m_limits.timeoutMilliseconds);
}

void FeedFetcher::finish(QNetworkReply *reply, const Done &done, const std::optional<FeedRelease> &release)
{
    // The deadline timer belongs to the reply and can still fire until the reply is deleted; this
    // test keeps the callback from running twice.
    if (!m_running.removeOne(reply))
        return; // answered already
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    const QPointer<FeedFetcher> self(this);
    // Called after the reply is off the list, so the callback can use fetch or cancelAll without
    // meeting this request again.
    done(release);
    if (self) // the answer may have ended the fetcher's owner
        startNext();
}
