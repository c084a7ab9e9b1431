#pragma once

#include "Services/Appcast.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The announced release of one appcast.
struct FeedRelease
{
    QString version;
    std::optional<QUrl> downloadURL;

    bool operator==(const FeedRelease &) const = default;
};

// Fetches appcast feeds over http and https (GET, no fields or body of our own) and reads
// them. Each feed ends with a release or with nothing ("cannot read"): a scheme other than
// http or https (no request is made), a transport error, a redirect to anything but an http
// or https address, a status other than 200, a body over the size cap, a time-out of the
// whole request, or a document without a version. A slow or hostile feed holds only its own
// place. Lives on the thread that made it; answers there.
class FeedFetcher : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int timeoutMilliseconds = 8000; // the whole request, redirects included
        qint64 maximumBytes = 2 * 1024 * 1024;
        int maximumRedirects = 5;
        int maximumInFlight = 20;
    };
    using Done = std::function<void(const std::optional<FeedRelease> &)>;

    explicit FeedFetcher(QObject *parent = nullptr);
    FeedFetcher(Limits limits, QObject *parent = nullptr);
    ~FeedFetcher() override;

    // Queues the feed; `done` runs once, later, on this object's thread (never inside this call).
    void fetch(const QUrl &url, Done done);
    // Drops every queued and running feed without answering.
    void cancelAll();

private:
    struct Pending
    {
        QUrl url;
        Done done;
    };

    void startNext();
    void start(Pending pending);
    void finish(QNetworkReply *reply, const Done &done, const std::optional<FeedRelease> &release);

    Limits m_limits;
    QNetworkAccessManager *m_network;
    QList<Pending> m_queue;
    QList<QPointer<QNetworkReply>> m_running;
};
