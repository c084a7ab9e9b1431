/*
 * Checks the reading of Sparkle-style update feeds, the comparison of version texts and the
 * fetching of feeds over HTTP. The reading and version tests call Appcast directly with documents
 * and strings in memory. The fetching tests run a FeedServer on the local host, register an answer
 * or a handler for each path, and let fetchAll start the requests together and wait for their
 * callbacks. Server and fetcher are driven by the same event loop, so waiting has to keep that
 * loop turning.
 */
#include "Services/Appcast.h"
#include "Services/FeedFetcher.h"

#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

// Declares the sparkle prefix used by the items, without which a namespace-aware reader would
// reject the document. The items are pasted in as they are, so a test can pass odd markup.
QByteArray feed(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>App</title>"
           + items + "</channel></rss>";
}

QByteArray release(const char *version, const char *url)
{
    return QByteArray("<item><sparkle:shortVersionString>") + version + "</sparkle:shortVersionString><enclosure url=\""
           + url + "\" length=\"1\"/></item>";
}

// A local HTTP server whose answers the test writes per path: a whole response, or a
// handler that takes the socket (for slow and silent feeds).
class FeedServer
{
public:
    using Handler = std::function<void(QTcpSocket *)>;

    FeedServer()
    {
        // No port is given, so the system picks a free one, and url() asks the server for it.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // Takes every connection that is waiting, until the queue gives back null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Bytes and flag belong to one connection, but the handlers run long after this
                // turn of the loop, so they hold them through shared pointers.
                auto request = std::make_shared<QByteArray>();
                auto asked = std::make_shared<bool>(false);
                QObject::connect(socket, &QTcpSocket::disconnected, &m_server, [this, asked] {
                    // Lowers the count only for a connection that was counted, and clears the flag
                    // so that it cannot happen twice.
                    if (std::exchange(*asked, false))
                        --m_open;
                });
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request, asked] {
                    request->append(socket->readAll());
                    // A request can arrive in pieces; the blank line marks the end of its head.
                    if (!request->contains("\r\n\r\n"))
                        return;
                    // Further requests on the same connection do not raise the count again.
                    if (!std::exchange(*asked, true))
                        ++m_open;
                    // The path is the second word of the request line: "GET /good HTTP/1.1" gives
                    // "/good".
                    const QByteArray path = request->split(' ').value(1);
                    // Counted before the handler runs, so requests that never get an answer are
                    // counted too.
                    ++m_requests[path];
                    const Handler handler = m_handlers.value(path);
                    if (handler)
                        handler(socket);
                    else
                        respond(socket, 404, "missing");
                    // Otherwise a second request on this connection would be appended to the first
                    // and read as the first path again.
                    request->clear();
                });
            }
        });
    }

    QUrl url(const QByteArray &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QString::fromLatin1(path)));
    }
    void on(const QByteArray &path, Handler handler) { m_handlers.insert(path, std::move(handler)); }
    void answer(const QByteArray &path, int status, const QByteArray &body, const QByteArray &headers = {})
    {
        // Body and headers are captured by value, because the answer is sent after the caller's
        // arguments have gone.
        on(path, [status, body, headers](QTcpSocket *socket) { respond(socket, status, body, headers); });
    }
    int requests(const QByteArray &path) const { return m_requests.value(path); }
    // Connections that carried a request and are still open.
    int openConnections() const { return m_open; }

    // Each extra header must bring its own line ending, as in "Location: /good\r\n", since only
    // the blank line is added here. The length comes from the body, so an empty one is announced
    // as 0.
    static void respond(QTcpSocket *socket, int status, const QByteArray &body, const QByteArray &headers = {})
    {
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + headers + "\r\n" + body);
        // Closes only after the bytes still waiting have been written, so the answer is not cut
        // off.
        socket->disconnectFromHost();
    }

private:
    QTcpServer m_server;
    QHash<QByteArray, Handler> m_handlers;
    QHash<QByteArray, int> m_requests;
    int m_open = 0;
};

// Fetches every address at once and waits for all answers.
QList<std::optional<FeedRelease>> fetchAll(FeedFetcher &fetcher, const QList<QUrl> &urls)
{
    // A failed fetch and one not yet answered both read as nullopt here, so a second list keeps
    // track of the answers.
    QList<std::optional<FeedRelease>> results(urls.size());
    QList<bool> answered(urls.size(), false);
    for (int i = 0; i < urls.size(); ++i) {
        // The callback writes into this function's locals through references, which is why the
        // function waits for every answer before it returns. The index is copied, as it changes
        // with the loop.
        fetcher.fetch(urls[i], [&, i](const std::optional<FeedRelease> &release) {
            EXPECT_FALSE(answered[i]) << "answered twice: " << i;
            answered[i] = true;
            results[i] = release;
        });
    }
    // Keeps the event loop running, which a blocking wait would not: the server in this thread
    // could then never answer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !answered.contains(false); }, 30000));
    return results;
}

} // namespace

TEST(AppcastReading, FirstVersionAndFirstValidEnclosure)
{
    struct Case
    {
        const char *label;
        QByteArray document;
        std::optional<QString> version;
        std::optional<QString> url;
    };
    // Version and address are looked for separately, so they may come from different items: in
    // that row 5.0 is taken from the second and a.zip from the first. Names count without their
    // prefix but with their case, and a version read before the document breaks off is kept.
    const Case cases[] = {
        {"first item wins", feed(release("3.1", "https://e.test/3.1.zip") + release("3.2", "https://e.test/3.2.zip")),
         QStringLiteral("3.1"), QStringLiteral("https://e.test/3.1.zip")},
        {"trimmed", feed("<item><sparkle:shortVersionString>  2.4\n</sparkle:shortVersionString></item>"),
         QStringLiteral("2.4"), std::nullopt},
        {"blank first version",
         feed("<item><shortVersionString> "
              "</shortVersionString></item><item><shortVersionString>1.1</shortVersionString></item>"),
         QStringLiteral("1.1"), std::nullopt},
        {"empty url skipped", feed("<item><enclosure url=\"\"/></item>" + release("1.0", "https://e.test/b.zip")),
         QStringLiteral("1.0"), QStringLiteral("https://e.test/b.zip")},
        {"values from different items",
         feed("<item><enclosure url=\"https://e.test/a.zip\"/></item>" + release("5.0", "https://e.test/5.zip")),
         QStringLiteral("5.0"), QStringLiteral("https://e.test/a.zip")},
        {"version only on the enclosure",
         feed("<item><enclosure url=\"https://e.test/a.zip\" sparkle:shortVersionString=\"9.0\"/></item>"),
         std::nullopt, QStringLiteral("https://e.test/a.zip")},
        {"CDATA not collected",
         feed("<item><sparkle:shortVersionString><![CDATA[4.0]]></sparkle:shortVersionString></item>"), std::nullopt,
         std::nullopt},
        {"names are case-sensitive",
         feed("<item><Sparkle:ShortVersionString>4.0</Sparkle:ShortVersionString><Enclosure "
              "url=\"https://e.test/x\"/></item>"),
         std::nullopt, std::nullopt},
        {"broken off after the version",
         "<rss><channel><item><sparkle:shortVersionString>7.1</sparkle:shortVersionString><enclosure url=",
         QStringLiteral("7.1"), std::nullopt},
        {"entities resolved", feed("<item><shortVersionString>1&#46;2</shortVersionString></item>"),
         QStringLiteral("1.2"), std::nullopt},
        {"not XML", "{\"version\": \"1.0\"}", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const Appcast::Reading reading = Appcast::read(c.document);
        EXPECT_EQ(reading.shortVersion, c.version) << c.label;
        EXPECT_EQ(reading.downloadURL ? std::optional(reading.downloadURL->toString()) : std::nullopt, c.url)
            << c.label;
    }
}

TEST(AppcastReading, HostileDocumentsYieldNoVersion)
{
    // The first entity has ten letters and each of the next nine repeats the one before ten times.
    // Expanding "&j;" would give 10 × 10^9, or ten thousand million, characters.
    QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\">";
    for (char name = 'b'; name <= 'j'; ++name)
        bomb += "<!ENTITY " + QByteArray(1, name) + " \"" + ("&" + QByteArray(1, char(name - 1)) + ";").repeated(10)
                + "\">";
    bomb += "]><rss><channel><item><shortVersionString>&j;</shortVersionString></item></channel></rss>";

    const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                "<rss><item><shortVersionString>1.0&x;</shortVersionString></item></rss>";
    // The version stands below ten thousand open elements. A document that merely breaks off keeps
    // its version, as the test above shows, so here the depth must be what stops the reader.
    QByteArray deep = "<rss>";
    for (int i = 0; i < 10000; ++i)
        deep += "<a>";
    deep += "<shortVersionString>9.9</shortVersionString>";

    // The bytes FF and FE cannot occur in UTF-8. The literal is split after them because a hex
    // escape takes every hex digit that follows and would swallow the "1".
    const QByteArray wrongEncoding = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss><item><shortVersionString>\xff\xfe"
                                     "1.0</shortVersionString></item></rss>";
    const QByteArray documents[] = {bomb, external, deep, wrongEncoding};
    for (const QByteArray &document : documents) {
        const Appcast::Reading reading = Appcast::read(document);
        EXPECT_FALSE(reading.shortVersion) << document.left(80).toStdString();
        // Tells a rejected document from one that was read to its end and simply had no version.
        EXPECT_FALSE(reading.complete);
    }
}

TEST(AppcastVersions, Components)
{
    // Empty parts between dots are dropped. A part counts by its leading digits, so "3b2" gives 3,
    // and one that starts with no ASCII digit gives 0. The largest qint64 is still read, while one
    // more than that gives 0. "12½" also gives 0, not 12.
    const std::pair<QString, QList<qint64>> cases[] = {
        {QStringLiteral("1.2.10"), {1, 2, 10}},
        {QStringLiteral("1..2"), {1, 2}},
        {QStringLiteral(".1.2"), {1, 2}},
        {QStringLiteral("1.2."), {1, 2}},
        {QString(), {}},
        {QStringLiteral("..."), {}},
        {QStringLiteral("1.3b2"), {1, 3}},
        {QStringLiteral("V2.0"), {0, 0}},
        {QStringLiteral("1.\u00B2"), {1, 0}},
        {QStringLiteral("12\u00BD"), {0}},
        {QStringLiteral("\u0661.2"), {0, 2}},
        {QStringLiteral("12345678901234567890"), {0}},
        {QStringLiteral("9223372036854775807.9223372036854775808"), {9223372036854775807LL, 0}},
        {QStringLiteral("1.4 (120)"), {1, 4}},
    };
    for (const auto &[text, components] : cases)
        EXPECT_EQ(Appcast::versionComponents(text), components) << text.toStdString();
}

TEST(AppcastVersions, Newer)
{
    struct Case
    {
        const char *candidate;
        const char *reference;
        bool newer;
    };
    // Parts are compared as numbers, so 1.10 is newer than 1.9 and 1.02 equals 1.2. Missing parts
    // count as zero, which makes 2.0 and 2.0.0 equal. "V2.0" reads as 0.0 and so is not newer than
    // 1.9, while "—" reads as 0 and lies below 1.0.
    const Case cases[] = {
        {"1.2.10", "1.2.9", true}, {"10.0", "9.9.9", true}, {"2.0", "2.0.0", false}, {"1.0.1", "1.0", true},
        {"1.0", "1.0.1", false},   {"1.02", "1.2", false},  {"1.3b2", "1.3", false}, {"1.4 (120)", "1.3", true},
        {"2.0-beta", "1.9", true}, {"V2.0", "1.9", false},  {"1.5", "", true},       {"0.0", "0", false},
        {"1.10", "1.9", true},     {"1.0", "—", true},      {"", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Appcast::isNewer(QString::fromUtf8(c.candidate), QString::fromUtf8(c.reference)), c.newer)
            << c.candidate << " vs " << c.reference;
}

TEST(AppcastVersions, WebAddresses)
{
    const std::pair<const char *, bool> cases[] = {
        {"https://e.test/a.zip", true},
        {"http://e.test/", true},
        {"HTTPS://e.test/", true},
        {"file:///etc/passwd", false},
        {"ftp://e.test/a", false},
        {"javascript:alert(1)", false},
        {"https:///nohost", false},
        {"macappstore://showUpdatesPage", false},
        {"", false},
    };
    for (const auto &[text, web] : cases)
        EXPECT_EQ(Appcast::isWebAddress(QUrl(QString::fromLatin1(text))), web) << text;
}

TEST(FeedFetching, GoodFeedsAnswerWhileHostileOnesFail)
{
    FeedServer server;
    server.answer("/good", 200, feed(release("2.1", "https://e.test/2.1.zip")));
    server.answer("/noversion", 200, feed("<item><enclosure url=\"https://e.test/a\"/></item>"));
    // The body is a feed that could be read, so only the status can make this fetch fail.
    server.answer("/gone", 404, feed(release("9.0", "https://e.test/9.zip")));
    server.answer("/moved", 302, {}, "Location: /broken\r\n");
    server.answer("/broken", 500, feed(release("9.0", "https://e.test/9.zip")));
    server.answer("/tofile", 302, {}, "Location: file:///etc/hosts\r\n");
    server.answer("/toftp", 301, {}, "Location: ftp://127.0.0.1/feed.xml\r\n");
    server.answer("/hop", 302, {}, "Location: /good\r\n");
    server.answer("/loop", 302, {}, "Location: /loop\r\n");
    // The release comes after 3 MiB of spaces, beyond the limit of 1 MiB set below.
    server.answer("/huge", 200, feed(QByteArray(3 * 1024 * 1024, ' ') + release("9.0", "https://e.test/9.zip")));
    server.answer(
        "/bomb", 200,
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"1.0\">]><r><shortVersionString>&a;</shortVersionString></r>");
    // Headers, then one byte now and then, for ever.
    server.on("/slow", [](QTcpSocket *socket) {
        // A byte every 100 ms means the connection is never idle for long, so a time limit that
        // started again with each byte would not end it. The limit has to cover the whole fetch.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n<rss>");
        // The timer belongs to the socket and goes with it.
        auto *drip = new QTimer(socket);
        QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        drip->start(100);
    });
    server.on("/silent", [](QTcpSocket *) {});

    FeedFetcher::Limits limits;
    limits.timeoutMilliseconds = 1500;
    limits.maximumBytes = 1024 * 1024;
    FeedFetcher fetcher(limits);
    // The slow and the silent feed are asked first, and the good ones behind them must still be
    // answered.
    const QList<QByteArray> paths = {"/slow",   "/silent", "/good", "/noversion", "/gone", "/moved",
                                     "/tofile", "/toftp",  "/hop",  "/loop",      "/huge", "/bomb"};
    QList<QUrl> urls;
    for (const QByteArray &path : paths)
        urls.append(server.url(path));
    // Stands last and outside the paths, as it does not go to the server; it is checked on its own
    // after the loop.
    urls.append(QUrl(QStringLiteral("file:///etc/hosts")));

    const auto results = fetchAll(fetcher, urls);
    const FeedRelease good{QStringLiteral("2.1"), QUrl(QStringLiteral("https://e.test/2.1.zip"))};
    for (int i = 0; i < paths.size(); ++i) {
        // "/hop" leads to "/good" by one redirect, so both give the same release; every other path
        // must give nothing.
        const bool readable = paths[i] == "/good" || paths[i] == "/hop";
        EXPECT_EQ(results[i], readable ? std::optional(good) : std::nullopt) << paths[i].toStdString();
    }
    EXPECT_EQ(results.last(), std::nullopt);
    // "/broken" is not fetched directly, so its one request comes from "/moved". It shows that the
    // redirect was followed and that the failure was not tried again.
    EXPECT_EQ(server.requests("/broken"), 1);
    // The fetcher goes once its stopped requests have closed their connections: Qt drops an
    // abort still queued for its HTTP thread when the manager goes, and leaks that request.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 30000));
}

TEST(FeedFetching, AtMostTheLimitInFlight)
{
    FeedServer server;
    FeedFetcher::Limits limits;
    limits.maximumInFlight = 3;
    constexpr int total = 8;
    int open = 0;
    int most = 0;
    int arrived = 0;
    // The answers wait until the limit's worth of requests is open (or the last of them are),
    // so they overlap however slowly they come; they go on a later turn, which lets a request
    // past the limit show itself first.
    QObject turns;
    // A held pointer turns null if its socket is deleted before the answer goes out.
    QList<QPointer<QTcpSocket>> held;
    server.on("/feed", [&](QTcpSocket *socket) {
        ++arrived;
        most = std::max(most, ++open);
        held.append(socket);
        // The first two requests wait and the third releases all three; the next three go the same
        // way. The last two could never fill the limit, so the eighth arrival releases them.
        if (open < limits.maximumInFlight && arrived < total)
            return;
        QTimer::singleShot(0, &turns, [&] {
            // The list is emptied before the answers go out, so requests that come in meanwhile
            // gather in a new one.
            for (const QPointer<QTcpSocket> &waiting : std::exchange(held, {})) {
                // The count goes down even if the socket has gone, or it would stay too high for
                // the requests that follow.
                --open;
                if (waiting)
                    FeedServer::respond(waiting, 200, feed(release("1.0", "https://e.test/1.zip")));
            }
        });
    });
    FeedFetcher fetcher(limits);
    const auto results = fetchAll(fetcher, QList<QUrl>(total, server.url("/feed")));
    // Eight fetches of one address make eight requests: they are not merged into one.
    EXPECT_EQ(server.requests("/feed"), 8);
    // Being equal to 3 means both that the limit held and that the fetcher made full use of it.
    EXPECT_EQ(most, 3);
    for (const auto &result : results)
        EXPECT_TRUE(result);
}
