/*
 * Drives UpdatesModel through UpdatesPagePresenter and compares the rows, flags and exact Chinese
 * texts that the page shows. App bundles are written to a temporary folder, their feeds come from
 * an HTTP server inside the test process, and Flatpak answers come from a callback in the model's
 * environment, so results don't depend on what the machine has installed. Each test that runs a
 * check hands the model to the presenter, calls check(), turns the event loop until the model
 * stops checking, then processes events once more before reading the result. The event loop must
 * keep turning during that wait, because the feed server answers on the same thread. Platform
 * adapters are replaced globally through SystemAdapters and reset before the fakes go out of
 * scope.
 */
#include "ViewModels/UpdatesPagePresenter.h"

#include "Platform/SystemAdapters.h"

#include "support/FlatpakFixtures.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Serves one answer per path; unknown paths get 404, "/silent" never answers.
class FeedServer
{
public:
    // Listens on a free port picked by the system, so parallel runs don't collide. All handlers
    // run in the thread that built the server, and only while its event loop turns.
    FeedServer()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // A request may arrive in several pieces. The buffer is shared by successive calls
                // of this socket's handler and freed along with the connection that holds it.
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    request->append(socket->readAll());
                    // The blank line ends the request headers; until it arrives, the handler
                    // returns and waits for the next piece.
                    if (!request->contains("\r\n\r\n"))
                        return;
                    // For "GET /gamma HTTP/1.1" the second space-separated word is "/gamma";
                    // value() gives an empty path instead of failing if there is no such word.
                    const QByteArray path = request->split(' ').value(1);
                    // Counted before the answer is chosen, so silent and unknown paths are counted
                    // too.
                    ++requests[path];
                    // The socket stays open without an answer, so only the client's own timeout
                    // can end this request.
                    if (path == "/silent")
                        return;
                    const QByteArray body = bodies.value(path);
                    // The status depends on the key being present, not on the body: a path
                    // registered with an empty body would still get 200.
                    const QByteArray status = bodies.contains(path) ? "200 OK" : "404 Not Found";
                    socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size())
                                  + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the queued bytes have been written, so the answer isn't
                    // cut short.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // The path must start with a slash, as it follows the port directly and has to equal the key
    // used in bodies.
    QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path));
    }

    // Keyed by path with its leading slash, such as "/gamma"; looked up at the moment a request
    // arrives.
    QHash<QByteArray, QByteArray> bodies;
    QHash<QByteArray, int> requests;

private:
    // Declared last so that it is destroyed first: its handlers use the two hashes above, which
    // must outlive it and its sockets.
    QTcpServer m_server;
};

// Builds a feed with a single item. A null url leaves the enclosure out, giving a version without
// a download. Both strings go in unescaped, so they must already be valid XML text.
QByteArray appcast(const char *version, const char *url)
{
    QByteArray item = QByteArray("<item><sparkle:shortVersionString>") + version + "</sparkle:shortVersionString>";
    if (url)
        item += QByteArray("<enclosure url=\"") + url + "\"/>";
    return "<rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>" + item
           + "</item></channel></rss>";
}

// Writes the smallest bundle these tests need: a property list, plus a receipt for App Store apps.
// ASSERT_TRUE here leaves only this helper, so a failed write marks the test as failed but lets it
// run on.
void writeBundle(const QString &path, const QString &name, const QString &version, const QString &feed,
                 bool appStore = false)
{
    // Creates missing parents as well, so the first call also makes the Applications folder.
    QDir().mkpath(path + QStringLiteral("/Contents"));
    QFile plist(path + QStringLiteral("/Contents/Info.plist"));
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    // One arg() call replaces both %1 marks, so "gamma" gives the identifier org.gamma and the
    // name gamma.
    QString keys = QStringLiteral("<key>CFBundleIdentifier</key><string>org.%1</string>"
                                  "<key>CFBundleName</key><string>%1</string>")
                       .arg(name);
    // An empty version or feed drops its key altogether, which stands for an app that doesn't
    // state one.
    if (!version.isEmpty())
        keys += QStringLiteral("<key>CFBundleShortVersionString</key><string>%1</string>").arg(version);
    if (!feed.isEmpty())
        keys += QStringLiteral("<key>SUFeedURL</key><string>%1</string>").arg(feed);
    plist.write(
        QStringLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>%1</dict></plist>").arg(keys).toUtf8());
    if (appStore) {
        QDir().mkpath(path + QStringLiteral("/Contents/_MASReceipt"));
        QFile receipt(path + QStringLiteral("/Contents/_MASReceipt/receipt"));
        // Opening for writing creates the file; it stays empty, since its presence is all the test
        // relies on.
        ASSERT_TRUE(receipt.open(QIODevice::WriteOnly));
    }
}

// Stands in for the desktop's opener: it records each address and reports success, so nothing is
// launched. Reveal requests are dropped without calling their callback.
class RecordingViewer final : public FileViewerAdapter
{
public:
    void revealItems(const QStringList &, RevealDone) override { }
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

// Returns the names in row order, so comparing the list checks sorting as well as content.
QStringList rowNames(const UpdatesPagePresenter &presenter)
{
    QStringList out;
    for (int row = 0; row < presenter.rows()->count(); ++row)
        out.append(presenter.rows()->get(row).value(QStringLiteral("name")).toString());
    return out;
}

} // namespace

// Each bundle is one case: gamma 2.5 to 3.0 and beta 1.9 to 1.10 are updates, Alpha 2.0 against
// 2.0.0 is not, Delta has no version, Store has a receipt, Hung gets no answer, Gone gets a 404
// and Plain has no feed. That makes three rows, two unreadable feeds and one App Store app out of
// eight.
TEST(UpdatesPage, CheckListsNewerVersionsAndNamesUnreadableFeeds)
{
    FeedServer server;
    server.bodies.insert("/gamma", appcast("3.0", "https://gamma.test/get"));
    server.bodies.insert("/beta", appcast("1.10", nullptr));
    server.bodies.insert("/alpha", appcast("2.0.0", "https://alpha.test/get"));
    server.bodies.insert("/delta", appcast("1.0", "file:///etc/passwd"));
    // Version 9.0 would beat the installed 1.0, so Store would appear as a fourth row if its feed
    // were used.
    server.bodies.insert("/store", appcast("9.0", "https://store.test/"));

    QTemporaryDir root;
    const QString apps = root.filePath(QStringLiteral("Applications"));
    // The mixed capitals matter: the expected order beta, Delta, gamma ignores case, while plain
    // byte order would put Delta first.
    writeBundle(apps + QStringLiteral("/Gamma.app"), QStringLiteral("gamma"), QStringLiteral("2.5"),
                server.url("/gamma"));
    writeBundle(apps + QStringLiteral("/Beta.app"), QStringLiteral("beta"), QStringLiteral("1.9"), server.url("/beta"));
    writeBundle(apps + QStringLiteral("/Alpha.app"), QStringLiteral("Alpha"), QStringLiteral("2.0"),
                server.url("/alpha"));
    writeBundle(apps + QStringLiteral("/Delta.app"), QStringLiteral("Delta"), QString(), server.url("/delta"));
    writeBundle(apps + QStringLiteral("/Store.app"), QStringLiteral("Store"), QStringLiteral("1.0"),
                server.url("/store"), true);
    writeBundle(apps + QStringLiteral("/Hung.app"), QStringLiteral("Hung"), QStringLiteral("1.0"),
                server.url("/silent"));
    writeBundle(apps + QStringLiteral("/Gone.app"), QStringLiteral("Gone"), QStringLiteral("1.0"), server.url("/gone"));
    // Without a feed the app still counts as checked, but it is neither an update nor an
    // unreadable source.
    writeBundle(apps + QStringLiteral("/Plain.app"), QStringLiteral("Plain"), QStringLiteral("1.0"), QString());

    UpdatesModel::Environment environment;
    environment.folders = {{apps}};
    // An empty result keeps any Flatpak apps on the test machine out of the counts.
    environment.flatpak = [] { return FlatpakUpdates::Result{}; };
    // Short enough for the silent feed to give up well within the 20 seconds waited below.
    environment.limits.timeoutMilliseconds = 1500;
    QObject owner;
    // Owned by the QObject declared before the presenter, so the presenter is destroyed while its
    // model still exists.
    auto *model = new UpdatesModel(environment, &owner);
    UpdatesPagePresenter presenter;
    // Attached before the model is set, so it watches the row changes that follow; an inconsistent
    // row signal aborts the run.
    QAbstractItemModelTester tester(presenter.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    presenter.setModel(model);

    EXPECT_EQ(presenter.statusText(), QStringLiteral("尚未检查"));
    EXPECT_FALSE(presenter.showsAppStore());
    EXPECT_TRUE(presenter.canCheck());
    EXPECT_EQ(presenter.foldersText(),
              QStringLiteral("查找位置：") + apps
                  + QStringLiteral("、Flatpak 安装（~/.local/share/flatpak、/var/lib/flatpak）"));

    presenter.check();
    presenter.check(); // running: ignored
    QCoreApplication::processEvents();
    EXPECT_TRUE(presenter.isChecking());
    EXPECT_FALSE(presenter.canCheck());
    // qWaitFor turns the event loop, which the feed server needs to answer; a blocking wait would
    // leave each request unanswered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isChecking(); }, 20000));
    QCoreApplication::processEvents();

    // Alpha's 2.0.0 is its 2.0; beta's 1.10 is newer than 1.9.
    EXPECT_EQ(rowNames(presenter),
              (QStringList{QStringLiteral("beta"), QStringLiteral("Delta"), QStringLiteral("gamma")}));
    EXPECT_EQ(presenter.rows()->get(0).value(QStringLiteral("versionLine")), QStringLiteral("1.9 → 1.10"));
    EXPECT_FALSE(presenter.rows()->get(0).value(QStringLiteral("hasDownload")).toBool()); // no enclosure
    // Delta's property list has no version, so it is compared and shown as 0, and 1.0 counts as
    // newer.
    EXPECT_EQ(presenter.rows()->get(1).value(QStringLiteral("versionLine")), QStringLiteral("0 → 1.0"));
    EXPECT_FALSE(presenter.rows()->get(1).value(QStringLiteral("hasDownload")).toBool()); // a file address
    EXPECT_TRUE(presenter.rows()->get(2).value(QStringLiteral("hasDownload")).toBool());
    EXPECT_EQ(presenter.statusText(), QStringLiteral("发现 3 个可更新应用。"));
    // Counts all eight bundles, including Store, which is never fetched, and Plain, which has no
    // feed.
    EXPECT_EQ(model->checkedApps(), 8);
    EXPECT_TRUE(presenter.showsAppStore());
    EXPECT_EQ(presenter.appStoreLine(), QStringLiteral("其中 1 个 App Store 应用"));
    EXPECT_EQ(presenter.appStoreTitle(), QStringLiteral("1 个 App Store 应用"));
    // App Store apps are recognised before fetching, so their feed is not requested.
    EXPECT_EQ(server.requests.value("/store"), 0);
    // Exactly one request shows that the second check() call didn't start another round.
    EXPECT_EQ(server.requests.value("/gamma"), 1);
    EXPECT_TRUE(presenter.showsUnreadable());
    EXPECT_EQ(presenter.unreadableText(), QStringLiteral("无法读取 2 个应用的更新源：Gone、Hung"));

    // Only web addresses open.
    RecordingViewer viewer;
    SystemAdapters::setFileViewer(&viewer);
    // Updates from bundles are addressed by bundle path. Delta is listed, yet its file address is
    // refused and never reaches the viewer.
    EXPECT_FALSE(presenter.openDownload(apps + QStringLiteral("/Delta.app")));
    EXPECT_TRUE(presenter.openDownload(apps + QStringLiteral("/Gamma.app")));
    // The viewer lives on this stack frame, so it is unregistered before the frame ends.
    SystemAdapters::setFileViewer(nullptr);
    EXPECT_EQ(viewer.opened, QList<QUrl>{QUrl(QStringLiteral("https://gamma.test/get"))});
}

TEST(UpdatesPage, NothingInstalledGivesTheEmptyNote)
{
    QTemporaryDir root;
    UpdatesModel::Environment environment;
    // The folder is never created; a missing folder must count as holding no apps, not as an
    // error.
    environment.folders = {{root.filePath(QStringLiteral("missing"))}};
    environment.flatpak = [] { return FlatpakUpdates::Result{}; };
    UpdatesModel model(environment);
    UpdatesPagePresenter presenter;
    presenter.setModel(&model);
    presenter.check();
    // Read before the event loop turns, so check() itself has to set this first progress note.
    EXPECT_EQ(model.note(), QStringLiteral("正在读取已安装应用…"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isChecking(); }, 20000));
    QCoreApplication::processEvents();
    // After a check that found nothing, the text must differ from the one shown before any check.
    EXPECT_EQ(presenter.statusText(), QStringLiteral("没有发现可更新的应用（appcast 与 Flatpak）。"));
    EXPECT_EQ(model.checkedApps(), 0);
    EXPECT_FALSE(presenter.showsList());
    EXPECT_FALSE(presenter.showsAppStore());
    EXPECT_FALSE(presenter.showsUnreadable());
}

// Two apps are installed, but only Hello has an update. The helper says which app has one and the
// script supplies the new version, while the failing system installation must not hide the user's
// row.
TEST(UpdatesPage, FlatpakUpdatesJoinTheResult)
{
    QTemporaryDir root;
    QTemporaryDir bin;
    // The helper and flatpak replay the real answers (FlatpakFixtures.h): the user's Hello has an
    // update; libflatpak could not ask the system installation's remote.
    auto helper = std::make_shared<FakeFlatpakHelper>(
        R"j({"apps":[{"arch":"x86_64","branch":"stable","bytes":2502656,"id":"org.example.Hello","installation":"user","name":"Hello 你好","version":"2.5.1"},)j"
        R"j({"arch":"x86_64","branch":"stable","bytes":1000,"id":"org.example.Paint","installation":"user","name":"Paint","version":"3.0"}],"unreadable":[]})j");
    helper->setUpdates(
        R"j({"updates":[{"installation":"user","id":"org.example.Hello","arch":"x86_64","branch":"stable"}],)j"
        R"j("unreadable":[{"installation":"system","message":"Unable to load summary from remote local"}]})j");
    const QString script = bin.filePath(QStringLiteral("flatpak"));
    {
        // The inner block closes the file before it is run: buffered text gets written, and Linux
        // refuses to execute a file that is still open for writing.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The doubled backslashes reach the script as \t and \n, which the shell's printf turns
        // into a tab and a line end. The output is the same whatever arguments are passed.
        file.write("#!/bin/sh\nprintf 'app/org.example.Hello/x86_64/stable\\t2.6.0\\n'\n");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    UpdatesModel::Environment environment;
    environment.folders = {{root.filePath(QStringLiteral("missing"))}};
    environment.flatpak = [script, helper] {
        FlatpakUpdates::Environment flatpak;
        flatpak.helper = helper->environment;
        flatpak.flatpakPath = script;
        // Kept below the 20 second wait, so a stuck script would time out before the test gives
        // up.
        flatpak.timeoutSeconds = 10;
        return FlatpakUpdates::check(flatpak);
    };
    UpdatesModel model(environment);
    UpdatesPagePresenter presenter;
    QAbstractItemModelTester tester(presenter.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QStringList launched;
    // No software centre to begin with, so the row has to offer a command instead. The launcher
    // only records what it would have run.
    presenter.setSoftwareCentre(std::nullopt, [&launched](const QString &program, const QStringList &arguments) {
        launched << program + u' ' + arguments.join(u' ');
        return true;
    });
    presenter.setModel(&model);
    presenter.check();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isChecking(); }, 20000));
    QCoreApplication::processEvents();

    EXPECT_EQ(model.checkedApps(), 2);
    EXPECT_EQ(presenter.statusText(), QStringLiteral("发现 1 个可更新应用。"));
    ASSERT_EQ(presenter.rows()->count(), 1);
    const QVariantMap row = presenter.rows()->get(0);
    EXPECT_EQ(row.value(QStringLiteral("name")).toString(), QStringLiteral("Hello 你好"));
    // The old version comes from the helper's app list, the new one from the script's output.
    EXPECT_EQ(row.value(QStringLiteral("versionLine")).toString(), QStringLiteral("2.5.1 → 2.6.0"));
    EXPECT_TRUE(row.value(QStringLiteral("isFlatpak")).toBool());
    EXPECT_FALSE(row.value(QStringLiteral("hasDownload")).toBool());
    EXPECT_FALSE(row.value(QStringLiteral("opensSoftwareCentre")).toBool());
    EXPECT_EQ(row.value(QStringLiteral("updateCommand")).toString(),
              QStringLiteral("flatpak update --user org.example.Hello"));
    EXPECT_TRUE(presenter.showsFlatpakUnreadable());
    EXPECT_EQ(presenter.flatpakUnreadableText(), QStringLiteral("无法向 Flatpak 询问更新（--system）。"));
    const QString id = row.value(QStringLiteral("updateId")).toString();
    // Without a software centre or a download address both actions report failure, and nothing is
    // launched.
    EXPECT_FALSE(presenter.openSoftwareCentre(id));
    EXPECT_FALSE(presenter.openDownload(id));

    // Its copy button puts that command on the clipboard and says so for a moment.
    struct Clipboard : ClipboardAdapter
    {
        QStringList texts;
        void setText(const QString &text) override { texts.append(text); }
    } clipboard;
    SystemAdapters::setClipboard(&clipboard);
    // Paint is installed but has no update row, so its id is refused and no row is marked as
    // copied.
    EXPECT_FALSE(presenter.copyUpdateCommand(QStringLiteral("flatpak:user:org.example.Paint")));
    EXPECT_TRUE(presenter.copiedId().isEmpty());
    EXPECT_TRUE(presenter.copyUpdateCommand(id));
    EXPECT_EQ(clipboard.texts, QStringList{QStringLiteral("flatpak update --user org.example.Hello")});
    EXPECT_EQ(presenter.copiedId(), id);
    // The mark has to clear by itself within qWaitFor's default time, without another call.
    EXPECT_TRUE(QTest::qWaitFor([&] { return presenter.copiedId().isEmpty(); }));

    // With a software centre the row opens it on the app instead of showing the command.
    presenter.setSoftwareCentre(QStringLiteral("/usr/bin/gnome-software"),
                                [&launched](const QString &program, const QStringList &arguments) {
                                    launched << program + u' ' + arguments.join(u' ');
                                    return true;
                                });
    // Read again because the earlier map is a copy. The row must follow the new software centre
    // without another check.
    const QVariantMap withCentre = presenter.rows()->get(0);
    EXPECT_TRUE(withCentre.value(QStringLiteral("opensSoftwareCentre")).toBool());
    EXPECT_TRUE(withCentre.value(QStringLiteral("updateCommand")).toString().isEmpty());
    EXPECT_TRUE(presenter.openSoftwareCentre(id));
    EXPECT_FALSE(presenter.openSoftwareCentre(QStringLiteral("flatpak:user:org.example.Paint")));
    // The row no longer offers a command, so copying fails and the clipboard keeps its single
    // earlier entry.
    EXPECT_FALSE(presenter.copyUpdateCommand(id));
    EXPECT_EQ(clipboard.texts.size(), 1);
    SystemAdapters::setClipboard(nullptr);
    // One entry in total: the refused calls, before and after the centre was set, launched
    // nothing.
    EXPECT_EQ(launched, QStringList{QStringLiteral("/usr/bin/gnome-software --details=org.example.Hello")});
}

// Whenever the model or the presenter says it changed, the list and the lines above it read as
// one state: never the result's status line above the list of before.
TEST(UpdatesPage, TheStatusLineComesWithTheListItCounts)
{
    QTemporaryDir root;
    UpdatesModel::Environment environment;
    environment.folders = {{root.filePath(QStringLiteral("missing"))}};
    environment.flatpak = [] {
        FlatpakUpdates::Result result;
        result.installedApps = 2;
        // Given with Writer before Paint, so the sorted order expected at the end can't come from
        // the input order.
        result.updates = {{QStringLiteral("org.example.Writer"), QStringLiteral("Writer"), QStringLiteral("1.2"),
                           QStringLiteral("1.3")},
                          {QStringLiteral("org.example.Paint"), QStringLiteral("Paint"), QStringLiteral("3.0"),
                           QStringLiteral("3.1")}};
        return result;
    };
    UpdatesModel model(environment);
    UpdatesPagePresenter presenter;
    presenter.setSoftwareCentre(std::nullopt, [](const QString &, const QStringList &) { return false; });
    presenter.setModel(&model);

    // Mismatches are collected with the signal that showed them and reported together at the end.
    QStringList mixed;
    const auto check = [&](const char *when) {
        const QString status = presenter.statusText();
        const int rows = presenter.rows()->count();
        // Only a status that announces found updates is tied to the list: with two rows it must
        // read "发现 2 个可更新应用。", and any other text passes this part.
        const bool counted =
            !status.startsWith(QStringLiteral("发现")) || status == QStringLiteral("发现 %1 个可更新应用。").arg(rows);
        // Two conditions at once: the running text appears exactly while checking, and a new check
        // is allowed exactly when none is running.
        const bool checking = presenter.isChecking() == status.startsWith(QStringLiteral("正在检查"))
                              && presenter.canCheck() == !presenter.isChecking();
        if (!counted || !checking || presenter.showsList() != (rows > 0))
            mixed << QStringLiteral("%1: \"%2\" above %3 rows").arg(when, status).arg(rows);
    };
    // Qt calls slots in the order they were connected, so connecting after setModel() runs this
    // after any connection made there to the same signal.
    QObject::connect(&model, &UpdatesModel::changed, &model, [&] { check("model"); });
    QObject::connect(&presenter, &UpdatesPagePresenter::changed, &presenter, [&] { check("presenter"); });

    presenter.check();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isChecking(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(rowNames(presenter), (QStringList{QStringLiteral("Paint"), QStringLiteral("Writer")}));
    EXPECT_EQ(presenter.statusText(), QStringLiteral("发现 2 个可更新应用。"));
    EXPECT_TRUE(mixed.isEmpty()) << mixed.join(u'\n').toStdString();
}

// Each remote that could not be asked gets its own notice beside the updates the others gave:
// which remote, where, why, and the commands that correct or switch it off; nothing while the
// next check runs.
TEST(UpdatesPage, EachUnreachableRemoteIsNamedWithWhatToDo)
{
    using Unreachable = FlatpakUpdates::Unreachable;
    const auto user = Flatpak::Installation::user;
    const auto system = Flatpak::Installation::system;
    // The values after the address select the reason: true, 15, true gives refused or host not
    // found; false with 15 gives no answer within 15 seconds; true, 15, false quotes flatpak's own
    // message. The installation sets both the wording and the --user or --system option, and an
    // empty address is left out of the brackets.
    const std::pair<Unreachable, QString> cases[] = {
        {{user, "refusing", "http://127.0.0.1:4000/repo", true, 15, true,
          "While fetching http://127.0.0.1:4000/repo/summary.idx: [7] Couldn't connect to server"},
         "未能连接 Flatpak 远程仓库「refusing」（用户安装，http://127.0.0.1:4000/repo）：连接被拒绝，或找不到该主机。"
         "其应用的更新未能检查。请检查网络连接与该仓库的地址；地址有误时可执行 flatpak remote-modify --user "
         "--url=新地址 refusing 更正，不再使用时可执行 flatpak remote-modify --user --disable refusing 停用。"},
        {{system, "silent", "https://mirror.example/repo", false, 15, false, "no answer within 15 s"},
         "未能连接 Flatpak 远程仓库「silent」（系统安装，https://mirror.example/repo）：15 秒内没有回应。"
         "其应用的更新未能检查。请检查网络连接与该仓库的地址；地址有误时可执行 flatpak remote-modify --system "
         "--url=新地址 silent 更正，不再使用时可执行 flatpak remote-modify --system --disable silent 停用。"},
        {{user, "flathub", "https://dl.flathub.org/repo/", true, 15, false,
          "While fetching https://dl.flathub.org/repo/summary.idx: [22] HTTP error code 404"},
         "未能连接 Flatpak 远程仓库「flathub」（用户安装，https://dl.flathub.org/repo/）：flatpak 报告：While fetching "
         "https://dl.flathub.org/repo/summary.idx: [22] HTTP error code "
         "404。其应用的更新未能检查。请检查网络连接与该仓库的"
         "地址；地址有误时可执行 flatpak remote-modify --user --url=新地址 flathub 更正，不再使用时可执行 flatpak "
         "remote-modify --user --disable flathub 停用。"},
        // A name that may not stand in a command shown to copy gets none.
        {{user, "--evil x", "", true, 15, true, ""},
         "未能连接 Flatpak 远程仓库「--evil x」（用户安装）：连接被拒绝，或找不到该主机。其应用的更新未能检查。"
         "请检查网络连接与该仓库的地址（flatpak remote-modify 可更正或停用它）。"},
    };
    // The wording needs no model, so each case is checked directly; a failure prints the remote's
    // name.
    for (const auto &[remote, notice] : cases)
        EXPECT_EQ(UpdatesPagePresenter::unreachableNotice(remote), notice) << remote.remote.toStdString();

    QTemporaryDir root;
    UpdatesModel::Environment environment;
    environment.folders = {{root.filePath(QStringLiteral("missing"))}};
    environment.flatpak = [&cases] {
        FlatpakUpdates::Result result;
        result.installedApps = 3;
        result.updates = {{QStringLiteral("org.example.Writer"), QStringLiteral("Writer"), QStringLiteral("1.2"),
                           QStringLiteral("1.3")}};
        // Two failing remotes next to one update: the notices must not replace the row.
        result.unreachable = {cases[0].first, cases[1].first};
        return result;
    };
    UpdatesModel model(environment);
    UpdatesPagePresenter presenter;
    presenter.setSoftwareCentre(std::nullopt, [](const QString &, const QStringList &) { return false; });
    presenter.setModel(&model);
    EXPECT_FALSE(presenter.showsFlatpakUnreachable());
    presenter.check();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isChecking(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(rowNames(presenter), QStringList{QStringLiteral("Writer")});
    EXPECT_TRUE(presenter.showsFlatpakUnreachable());
    // One notice per line, in the order the result lists the remotes.
    EXPECT_EQ(presenter.flatpakUnreachableText(), cases[0].second + u'\n' + cases[1].second);
    presenter.check();
    // Read without turning the event loop, so starting a check has to hide the old notices at
    // once.
    EXPECT_FALSE(presenter.showsFlatpakUnreachable()) << "the last check's remotes go with it";
    // The check's work reads `cases`: it ends before they go.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.isChecking(); }, 20000));
}
