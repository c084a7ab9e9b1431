#include "Models/SablewickWire.h"
#include "Services/AuthorizedUninstallErrors.h"
#include "Services/ErrorText.h"

#include "support/ProcessFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QUuid someId = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
const char *const identityJson = R"({"device":-5,"inode":42,"changed":1700000000,"changedNanos":15})";

UninstallRequest sampleRequest(const QString &path = QStringLiteral("/Applications/Foo.app"))
{
    return UninstallRequest{2, someId, path, QStringLiteral("com.example.foo"), {-5, 42, 1700000000, 15}};
}

struct DecodeCase
{
    const char *name;
    const char *json;
    bool decodes;
};

} // namespace

TEST(SablewickWire, EncodingIsCompactInDeclarationOrder)
{
    EXPECT_EQ(sampleRequest().encoded(),
              QByteArray(R"({"version":2,"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","path":"/Applications/Foo.app",)"
                         R"("bundleID":"com.example.foo","identity":)") + identityJson + "}");

    const TrashDeleteBatch batch{2, {{someId, QStringLiteral("a \"b\"\n"), {1, 2, 3, 4}}}};
    EXPECT_EQ(batch.encoded(), QByteArray(R"({"version":2,"items":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E",)"
                                          R"("name":"a \"b\"\n","identity":{"device":1,"inode":2,"changed":3,"changedNanos":4}}]})"));

    // Absent optionals leave no member at all.
    EXPECT_EQ(UninstallReply{}.encoded(), QByteArray("{}"));
    EXPECT_EQ((UninstallReply{someId, QStringLiteral("/t"), std::nullopt}.encoded()),
              QByteArray(R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","destination":"/t"})"));
    EXPECT_EQ((SablewickCapabilities{2, {QStringLiteral("moveApplication")}, 30.0}.encoded()),
              QByteArray(R"({"protocolVersion":2,"operations":["moveApplication"],"idleExitSeconds":30})"));
    EXPECT_EQ((SablewickCapabilities{2, {}, std::nullopt}.encoded()),
              QByteArray(R"({"protocolVersion":2,"operations":[]})"));

    // The largest inode survives as an unsigned number.
    EXPECT_EQ(SablewickWire::encodeIdentity({0, UINT64_MAX, 0, 0}),
              QByteArray(R"({"device":0,"inode":18446744073709551615,"changed":0,"changedNanos":0})"));
}

TEST(SablewickWire, RecordsRoundTrip)
{
    const auto request = UninstallRequest::decode(sampleRequest().encoded());
    ASSERT_TRUE(request) << request.error().toStdString();
    EXPECT_EQ(request->id, someId);
    EXPECT_EQ(request->identity, (UninstallIdentity{-5, 42, 1700000000, 15}));
    EXPECT_EQ(request->expectedTrashName(), sampleRequest().expectedTrashName());

    const TrashDeleteBatch batch{2, {{someId, QStringLiteral("名字"), {1, 2, 3, 4}}, {QUuid::createUuid(), QStringLiteral("x"), {}}}};
    const auto decoded = TrashDeleteBatch::decode(batch.encoded());
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->items.size(), 2);
    EXPECT_EQ(decoded->items[0].name, QStringLiteral("名字"));
    EXPECT_EQ(decoded->items[1].id, batch.items[1].id);

    const QList<UninstallReply> replies{{someId, std::nullopt, QStringLiteral("busy")}, {}};
    const auto list = UninstallReply::decodeList(UninstallReply::encodeList(replies));
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, replies);
}

TEST(SablewickWire, RequestDecodingTable)
{
    const std::string identity = identityJson;
    const std::string id = R"("id":"0f8fad5b-d9cb-469f-a165-70867728950e")";
    const auto object = [&](const std::string &members) { return "{" + members + "}"; };
    const std::string all = R"("version":2,)" + id + R"(,"path":"/Applications/Foo.app","bundleID":"b","identity":)" + identity;
    const std::vector<std::pair<std::string, bool>> cases = {
        {object(all), true},
        {object(all + R"(,"future":{"x":[1,2]})"), true},                  // unknown member ignored
        {object(R"("identity":)" + identity + R"(,"bundleID":"b","path":"/p",)" + id + R"(,"version":2)"), true}, // any order
        {object(R"()" + id + R"(,"path":"/p","bundleID":"b","identity":)" + identity), false},           // no version
        {object(R"("version":2,"path":"/p","bundleID":"b","identity":)" + identity), false},               // no id
        {object(R"("version":2,)" + id + R"(,"bundleID":"b","identity":)" + identity), false},             // no path
        {object(R"("version":2,)" + id + R"(,"path":"/p","identity":)" + identity), false},                // no bundleID
        {object(R"("version":2,)" + id + R"(,"path":"/p","bundleID":"b")"), false},                        // no identity
        {object(R"("version":null,)" + id + R"(,"path":"/p","bundleID":"b","identity":)" + identity), false}, // null required
        {object(R"("version":"2",)" + id + R"(,"path":"/p","bundleID":"b","identity":)" + identity), false},
        {object(R"("version":2.5,)" + id + R"(,"path":"/p","bundleID":"b","identity":)" + identity), false},
        {object(R"("version":2,)" + id + R"(,"path":7,"bundleID":"b","identity":)" + identity), false},
        {object(R"("version":2,)" + id + R"(,"path":"/p","bundleID":"b","identity":[])"), false},
        {object(R"("version":2,)" + id + R"(,"path":"/p","bundleID":"b","identity":{"device":1,"inode":2,"changed":3})"), false},
        {object(R"("version":2,)" + id + R"(,"path":"/p","bundleID":"b","identity":{"device":1,"inode":-2,"changed":3,"changedNanos":0})"), false},
        {object(R"("version":2,"id":"0f8fad5b-d9cb-469f-a165-70867728950","path":"/p","bundleID":"b","identity":)" + identity), false},
        {object(R"("version":2,"id":"{0f8fad5b-d9cb-469f-a165-70867728950e}","path":"/p","bundleID":"b","identity":)" + identity), false},
        {object(R"("version":2,"id":"0f8fad5bd9cb469fa16570867728950e","path":"/p","bundleID":"b","identity":)" + identity), false},
        {object(R"("version":2,"id":"0g8fad5b-d9cb-469f-a165-70867728950e","path":"/p","bundleID":"b","identity":)" + identity), false},
        {object(R"("version":2,"id":5,"path":"/p","bundleID":"b","identity":)" + identity), false},
        {"[]", false},
        {"not json", false},
        {"", false},
    };
    for (const auto &[json, decodes] : cases) {
        const auto result = UninstallRequest::decode(QByteArray::fromStdString(json));
        EXPECT_EQ(result.hasValue(), decodes) << json;
    }
}

TEST(SablewickWire, MissingMemberIsNamedLikeTheDaemonNamesIt)
{
    const auto result = UninstallRequest::decode(SablewickCapabilities::probeRequest());
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().startsWith(QStringLiteral("keyNotFound("))) << result.error().toStdString();
}

TEST(SablewickWire, ReplyAndListDecodingTable)
{
    const std::vector<DecodeCase> replies = {
        {"empty object", "{}", true},
        {"null id", R"({"id":null,"error":"x"})", true},
        {"unknown member", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","extra":true})", true},
        {"lower-case id", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e"})", true},
        {"bad id", R"({"id":"nope"})", false},
        {"number destination", R"({"destination":1})", false},
        {"bool error", R"({"error":false})", false},
        {"array", "[]", false},
        {"text", "\"x\"", false},
    };
    for (const DecodeCase &c : replies)
        EXPECT_EQ(UninstallReply::decode(c.json).hasValue(), c.decodes) << c.name;

    const auto nullId = UninstallReply::decode(R"({"id":null,"error":"x"})");
    ASSERT_TRUE(nullId);
    EXPECT_FALSE(nullId->id);
    EXPECT_EQ(nullId->error, QStringLiteral("x"));

    const std::vector<DecodeCase> lists = {
        {"empty array", "[]", true},
        {"two", R"([{},{"error":"e"}])", true},
        {"object", "{}", false},
        {"element not object", R"([{},1])", false},
        {"one bad element fails all", R"([{},{"id":"x"}])", false},
    };
    for (const DecodeCase &c : lists)
        EXPECT_EQ(UninstallReply::decodeList(c.json).hasValue(), c.decodes) << c.name;
}

TEST(SablewickWire, BatchAndCapabilitiesDecodingTable)
{
    const std::vector<DecodeCase> batches = {
        {"valid", R"({"version":2,"items":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"a","identity":{"device":1,"inode":2,"changed":3,"changedNanos":4}}]})", true},
        {"empty items", R"({"version":2,"items":[]})", true},
        {"no items", R"({"version":2})", false},
        {"items object", R"({"version":2,"items":{}})", false},
        {"item without name", R"({"version":2,"items":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","identity":{"device":1,"inode":2,"changed":3,"changedNanos":4}}]})", false},
        {"item without identity", R"({"version":2,"items":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"a"}]})", false},
        {"item bad id", R"({"version":2,"items":[{"id":"0F8FAD5B","name":"a","identity":{"device":1,"inode":2,"changed":3,"changedNanos":4}}]})", false},
    };
    for (const DecodeCase &c : batches)
        EXPECT_EQ(TrashDeleteBatch::decode(c.json).hasValue(), c.decodes) << c.name;

    const std::vector<DecodeCase> capabilities = {
        {"full", R"({"protocolVersion":2,"operations":["moveApplication","deleteTrashItems"],"idleExitSeconds":30})", true},
        {"no idle", R"({"protocolVersion":2,"operations":[]})", true},
        {"null idle", R"({"protocolVersion":2,"operations":[],"idleExitSeconds":null})", true},
        {"fractional idle", R"({"protocolVersion":2,"operations":[],"idleExitSeconds":0.5})", true},
        {"no operations", R"({"protocolVersion":2,"idleExitSeconds":30})", false},
        {"no version", R"({"operations":[]})", false},
        {"operation not text", R"({"protocolVersion":2,"operations":[1]})", false},
        {"idle as text", R"({"protocolVersion":2,"operations":[],"idleExitSeconds":"30"})", false},
        {"legacy reply", R"x({"error":"keyNotFound(x)"})x", false},
    };
    for (const DecodeCase &c : capabilities)
        EXPECT_EQ(SablewickCapabilities::decode(c.json).hasValue(), c.decodes) << c.name;
    const auto noIdle = SablewickCapabilities::decode(R"({"protocolVersion":2,"operations":[]})");
    ASSERT_TRUE(noIdle);
    EXPECT_FALSE(noIdle->idleExitSeconds);
}

TEST(SablewickWire, ProbeRequestIsTheFixedText)
{
    const QByteArray &probe = SablewickCapabilities::probeRequest();
    EXPECT_EQ(probe.size(), 28);
    EXPECT_EQ(probe, QByteArray("{\"corvaneCapabilityProbe\":1}"));
    EXPECT_EQ(&probe, &SablewickCapabilities::probeRequest());
}

TEST(SablewickWire, ExpectedTrashName)
{
    const QString idText = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    const QString forty = QString(40, QLatin1Char('a'));
    const QString fortyHan = QString(40, QChar(0x6587));
    const QString emoji = QString::fromUcs4(U"😀");
    QString fortyOneEmoji;
    for (int i = 0; i < 41; ++i)
        fortyOneEmoji += emoji;
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("/Applications/Foo.app"), QStringLiteral("Foo")},
        {QStringLiteral("/Applications/My.Tool.app"), QStringLiteral("My.Tool")},
        {QStringLiteral("/Applications/Tool"), QStringLiteral("Tool")},
        {QStringLiteral("/Applications/") + forty + QStringLiteral(".app"), forty},
        {QStringLiteral("/Applications/") + forty + QStringLiteral("b.app"), forty},
        {QStringLiteral("/Applications/") + fortyHan + QStringLiteral("x.app"), fortyHan},
        // Counted in scalars: a character outside the BMP is one scalar, two UTF-16 units.
        {QStringLiteral("/Applications/") + fortyOneEmoji + QStringLiteral(".app"), fortyOneEmoji.left(80)},
    };
    for (const auto &[path, kept] : cases)
        EXPECT_EQ(sampleRequest(path).expectedTrashName(), kept + QLatin1Char('-') + idText + QStringLiteral(".app"))
            << path.toStdString();
}

TEST(SablewickWire, IdentityCapture)
{
    ScratchFolder scratch;
    const std::string folder = scratch.folder("Tool.app");
    const std::string file = scratch.file("plain");
    writeWholeFile(file, "x");
    const std::string link = scratch.file("link");
    ASSERT_EQ(::symlink(folder.c_str(), link.c_str()), 0);

    const auto missing = UninstallIdentity::capture(QString::fromStdString(scratch.file("missing")));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), UninstallPolicyError::posix(ENOENT));

    struct stat linkInfo{};
    ASSERT_EQ(::lstat(link.c_str(), &linkInfo), 0);
    const auto ofLink = UninstallIdentity::capture(QString::fromStdString(link));
    ASSERT_TRUE(ofLink);
    EXPECT_EQ(ofLink->inode, linkInfo.st_ino);
    EXPECT_EQ(ofLink->changed, linkInfo.st_ctim.tv_sec);
    EXPECT_EQ(ofLink->changedNanos, linkInfo.st_ctim.tv_nsec);

    const auto invalid = UninstallPolicyError::of(UninstallPolicyError::Case::invalidTarget);
    for (const std::string &path : {link, file}) {
        const auto result = UninstallIdentity::captureDirectory(QString::fromStdString(path));
        ASSERT_FALSE(result) << path;
        EXPECT_EQ(result.error(), invalid) << path;
    }
    EXPECT_TRUE(UninstallIdentity::captureDirectory(QString::fromStdString(folder)));

    UninstallIdentity a{1, 2, 3, 4};
    UninstallIdentity b = a;
    b.changedNanos = 5;
    EXPECT_NE(a, b);
}

TEST(SablewickWire, PolicyErrorKeepsItsErrnoVisible)
{
    const PlatformError denied = UninstallPolicyError::posix(EACCES).toPlatformError();
    EXPECT_EQ(denied.domain, QStringLiteral("Corvane.UninstallPolicyError"));
    EXPECT_EQ(denied.code, 0);
    EXPECT_TRUE(isPermissionDenied(denied));
    EXPECT_EQ(UninstallPolicyError::of(UninstallPolicyError::Case::invalidTarget).toPlatformError().code, 2);
}

TEST(AuthorizedUninstallErrors, FailureAndWrappedFailure)
{
    const PlatformError plain = AuthorizedUninstall::failure("辅助服务尚未获批，请批准后重新尝试。");
    EXPECT_EQ(plain.domain, QStringLiteral("Corvane.AuthorizedUninstall"));
    EXPECT_EQ(plain.code, 1);
    EXPECT_EQ(plain.localizedDescription, QStringLiteral("辅助服务尚未获批，请批准后重新尝试。"));
    EXPECT_FALSE(plain.debugDescription);
    EXPECT_EQ(AuthorizedUninstall::failure("x", QStringLiteral("invalid helper reply")).debugDescription,
              QStringLiteral("invalid helper reply"));

    const PlatformError wrapped =
        AuthorizedUninstall::wrappedFailure("无法确认辅助服务版本，尚未提交操作。请重新启动 App 后再试。", QStringLiteral("detail"));
    EXPECT_EQ(wrapped.code, 2);
    EXPECT_EQ(wrapped.localizedDescription,
              QStringLiteral("无法确认辅助服务版本，尚未提交操作。请重新启动 App 后再试。：detail"));
    EXPECT_EQ(wrapped.debugDescription, QStringLiteral("detail"));
    EXPECT_FALSE(wrapped.underlying);
}
