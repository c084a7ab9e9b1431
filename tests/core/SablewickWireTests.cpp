/*
 * Pins the wire format spoken with the uninstall daemon: the exact JSON of requests, trash
 * batches, replies and capabilities, the error text for each refused input shown here, and the
 * mapping of failures to PlatformError. Records are built by position, encoded and compared with
 * literal text, then decoded again, so a changed member order, spelling or escape shows up as a
 * failing string. Tables of hand-written JSON cover what the encoder would not produce by itself.
 * The tests share only the constants and sampleRequest below and may run in any order; the
 * identity test alone touches the file system, inside a scratch folder.
 */
#include "Common/Frames.h"
#include "Common/SablewickWire.h"
#include "Services/AuthorizedUninstallErrors.h"
#include "Services/ErrorText.h"

#include "support/ProcessFixtures.h"

#include <QByteArray>
#include <QSet>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

// Parsed from lower-case text, while the expected JSON below spells the id in capitals. Comparing
// an encoded record with its literal therefore also checks that ids are normalised on writing.
const WireId someId = *WireId::fromText("0f8fad5b-d9cb-469f-a165-70867728950e");
// The JSON form of the identity inside sampleRequest: the two must change together, or the first
// encoding test fails. The negative device shows that this member is signed, unlike the inode.
const char *const identityJson = R"({"device":-5,"inode":42,"changed":1700000000,"changedNanos":15})";

// Fills the request by position, so the order version, id, path, bundle ID, identity has to follow
// the declaration. Only the path varies between tests, since the name in the Trash is derived from
// it and the id.
UninstallRequest sampleRequest(const std::string &path = "/Applications/Foo.app")
{
    return UninstallRequest{2, someId, path, "com.example.foo", {-5, 42, 1700000000, 15}};
}

// A table row that records only whether the JSON decodes. Error wording is checked in separate
// tables, so a changed message does not disturb these rows. The name is what a failure prints.
struct DecodeCase
{
    const char *name;
    const char *json;
    bool decodes;
};

} // namespace

TEST(SablewickWire, EncodingIsCompactInDeclarationOrder)
{
    // Compares the whole text, not parsed members, so an extra space or a moved member fails. The
    // inner object comes from identityJson and the final brace closes the request.
    EXPECT_EQ(sampleRequest().encoded(),
              std::string(R"({"version":2,"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","path":"/Applications/Foo.app",)"
                          R"("bundleID":"com.example.foo","identity":)")
                  + identityJson + "}");

    const TrashDeleteBatch batch{2, {{someId, "a \"b\"\n\x01", {1, 2, 3, 4}}}};
    EXPECT_EQ(batch.encoded(),
              std::string(
                  R"({"version":2,"items":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E",)"
                  R"("name":"a \"b\"\n\u0001","identity":{"device":1,"inode":2,"changed":3,"changedNanos":4}}]})"));

    // Absent optionals leave no member at all.
    EXPECT_EQ(UninstallReply{}.encoded(), "{}");
    // The extra parentheses are for the preprocessor: it would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ((UninstallReply{someId, "/t", std::nullopt}.encoded()),
              R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","destination":"/t"})");
    // Fixes both the sentence and the code of the stopping refusal. The code is written after the
    // error text, and the absent destination leaves no gap or null between them.
    EXPECT_EQ(
        UninstallReply::stopping(someId).encoded(),
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","error":"the daemon is stopping; nothing done, call again",)"
        R"("errorCode":"stopping"})");
    // A whole double is written without a fraction: 30.0 becomes 30.
    EXPECT_EQ((SablewickCapabilities{2, {"moveApplication"}, 30.0}.encoded()),
              R"({"protocolVersion":2,"operations":["moveApplication"],"idleExitSeconds":30})");
    // 0.1 has no exact binary form, so it is written with 17 significant digits, enough for a
    // reader to get the same double back. An empty operations list is still written as [], unlike
    // the absent idle time in the next check.
    EXPECT_EQ((SablewickCapabilities{2, {}, 0.1}.encoded()),
              R"({"protocolVersion":2,"operations":[],"idleExitSeconds":0.10000000000000001})");
    EXPECT_EQ((SablewickCapabilities{2, {}, std::nullopt}.encoded()), R"({"protocolVersion":2,"operations":[]})");

    // The largest inode survives as an unsigned number.
    EXPECT_EQ(SablewickWire::encodeIdentity({0, UINT64_MAX, 0, 0}),
              R"({"device":0,"inode":18446744073709551615,"changed":0,"changedNanos":0})");
}

TEST(SablewickWire, InodesRoundTripOverTheWholeUnsignedRange)
{
    // Inodes above 2^63 occur on some file systems (overlay, network); they must come back
    // exactly, not through a double.
    for (const uint64_t inode : {uint64_t{0}, uint64_t{1} << 53, (uint64_t{1} << 53) + 1, uint64_t{INT64_MAX},
                                 uint64_t{1} << 63, UINT64_MAX - 1, UINT64_MAX}) {
        SCOPED_TRACE(inode);
        // The values sit on either side of the limits where a conversion would go wrong: 2^53 + 1
        // is the first whole number a double cannot hold and would come back as 2^53, and 2^63 is
        // the first that does not fit a signed 64-bit number.
        const TrashDeleteBatch batch{2, {{someId, "a", {-1, inode, 5, 6}}}};
        const auto decoded = TrashDeleteBatch::decode(batch.encoded());
        // ASSERT leaves the test at once, which matters here because the next line reads the
        // decoded value. EXPECT would carry on and dereference a failed result.
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded->items[0].identity, (UninstallIdentity{-1, inode, 5, 6}));
    }
    // Past the range, negative, or a fraction: no inode.
    for (const char *inode : {"18446744073709551616", "-1", "2.5", "1e30"}) {
        SCOPED_TRACE(inode);
        // The number is spliced in as raw text because the record's own field could not hold these
        // values: the first is 2^64, one more than UINT64_MAX, and the others are negative,
        // fractional or far too large.
        const std::string json =
            std::string(
                R"({"version":2,"items":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"a","identity":{"device":1,"inode":)")
            + inode + R"(,"changed":3,"changedNanos":4}}]})";
        EXPECT_FALSE(TrashDeleteBatch::decode(json));
    }
}

TEST(SablewickWire, RecordsRoundTrip)
{
    const auto request = UninstallRequest::decode(sampleRequest().encoded());
    ASSERT_TRUE(request) << request.error();
    EXPECT_EQ(request->id, someId);
    EXPECT_EQ(request->identity, (UninstallIdentity{-5, 42, 1700000000, 15}));
    // The derived name depends on the path's last component and the id, so equal names show that
    // both survived the trip. The folder part of the path is not covered by this line.
    EXPECT_EQ(request->expectedTrashName(), sampleRequest().expectedTrashName());

    // Two items of different shape: a multi-byte name with a filled identity, and a random id with
    // an identity left at its defaults. Together they show that the order of items is kept and
    // that default values are written and read like others.
    const TrashDeleteBatch batch{2, {{someId, "名字", {1, 2, 3, 4}}, {WireId::random(), "x", {}}}};
    const auto decoded = TrashDeleteBatch::decode(batch.encoded());
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->items.size(), 2);
    EXPECT_EQ(decoded->items[0].name, "名字");
    EXPECT_EQ(decoded->items[1].id, batch.items[1].id);

    // The second reply has no member set. It is written as {} and must still take its place in the
    // list, since comparing the whole vectors checks the count and the order too.
    const std::vector<UninstallReply> replies{{someId, std::nullopt, "busy"}, {}};
    const auto list = UninstallReply::decodeList(UninstallReply::encodeList(replies));
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, replies);
}

TEST(SablewickWire, NamesThatAreNotUtf8TravelAsBase64)
{
    // A row gives raw bytes and the form expected on the wire: asText true means a plain name
    // member, false means nameBytes in base64.
    struct Case
    {
        const char *name;
        std::string bytes;
        bool asText;
    };
    // The refused sequences are ones a loose decoder might let pass: ED A0 80 would be the
    // surrogate U+D800, C0 AF is a slash spread over two bytes, E4 B8 lacks its third byte, and F4
    // 90 80 80 would be U+110000. The genuine U+FFFD must stay text, so looking for replacement
    // characters after decoding is not a valid test. The last two rows split their literals
    // because a digit straight after \xff would be read as part of the escape.
    const std::vector<Case> cases{
        {"ascii", "a.txt", true},
        {"Chinese", "名字", true},
        {"a replacement character that was there", "a\xef\xbf\xbd", true},
        {"Latin-1", "caf\xe9", false},
        {"lone byte", "\xff", false},
        {"two bad bytes", "bad\xff\xfe", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"overlong slash", "\xc0\xaf", false},
        {"cut-off sequence", "ab\xe4\xb8", false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false},
        {"one padding character",
         "\xff"
         "1",
         false},
        {"no padding",
         "\xff"
         "12",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TrashDeleteBatch batch{2, {{someId, c.bytes, {1, 2, 3, 4}}}};
        const std::string json = batch.encoded();
        // Computed independently with Qt's standard alphabet and padding. The byte FF alone gives
        // /w==, FF 31 gives /zE= and FF 31 32 needs no padding at all, so the three possible
        // endings are covered.
        const std::string base64 = QByteArray::fromStdString(c.bytes).toBase64().toStdString();
        // Exactly one of the two spellings may appear, so each branch looks for its own member and
        // also checks that the other is missing. The base64 text is searched for as it stands,
        // which requires the writer to leave its slashes unescaped.
        if (c.asText) {
            // Byte for byte what a UTF-8 name always was.
            EXPECT_NE(json.find(R"("name":")" + c.bytes + '"'), std::string::npos) << json;
            EXPECT_EQ(json.find("nameBytes"), std::string::npos) << json;
        } else {
            EXPECT_NE(json.find(R"("nameBytes":")" + base64 + '"'), std::string::npos) << json;
            EXPECT_EQ(json.find(R"("name":)"), std::string::npos) << json;
        }
        const auto decoded = TrashDeleteBatch::decode(json);
        ASSERT_TRUE(decoded) << decoded.error();
        ASSERT_EQ(decoded->items.size(), 1u);
        EXPECT_EQ(decoded->items[0].name, c.bytes);
    }

    // Bytes are bytes: "/" and NUL come through, for the daemon's name check to refuse.
    const auto slash = TrashDeleteBatch::decode(TrashDeleteBatch{2, {{someId, "\xff/..", {}}}}.encoded());
    ASSERT_TRUE(slash);
    EXPECT_EQ(slash->items[0].name, "\xff/..");
    // The explicit length of 3 is needed on both sides: built from a plain C string, the name
    // would end at the NUL and the check would compare a single byte.
    const auto nul = TrashDeleteBatch::decode(TrashDeleteBatch{2, {{someId, std::string("\xff\0x", 3), {}}}}.encoded());
    ASSERT_TRUE(nul);
    EXPECT_EQ(nul->items[0].name, std::string("\xff\0x", 3));
}

TEST(SablewickWire, AnEntryNameIsGivenExactlyOnceAndInPlainBase64)
{
    // Builds a batch of one item around the members under test. They are placed right before the
    // identity, so a non-empty argument has to end with a comma for the JSON to stay valid.
    const auto item = [](const std::string &members) {
        return R"({"version":2,"items":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E",)" + members
               + R"("identity":{"device":1,"inode":2,"changed":3,"changedNanos":4}}]})";
    };
    const std::string badBase64 = R"(dataCorrupted("items[0].nameBytes": invalid base64))";
    // Y2Fm6Q== stands for the four bytes of caf plus E9. In Y2Fm6R== the last digit R is 17,
    // binary 010001: two bits complete E9 and the remaining four, 0001, belong to no byte. A
    // lenient decoder would drop them and return the same name, so a name would have more than one
    // spelling. When neither spelling has a value, the error names the plain member, name.
    const std::vector<std::pair<std::string, std::string>> refused{
        {R"("name":"caf","nameBytes":"Y2Fm6Q==",)", R"(dataCorrupted("items[0].nameBytes": the name is given twice))"},
        {"", R"(keyNotFound("items[0].name"))"},
        {R"("name":null,"nameBytes":null,)", R"(keyNotFound("items[0].name"))"},
        {R"("nameBytes":7,)", R"(typeMismatch("items[0].nameBytes"))"},
        {R"("nameBytes":"Y2Fm6Q=",)", badBase64},   // cut short
        {R"("nameBytes":"Y2Fm6Q",)", badBase64},    // unpadded
        {R"("nameBytes":"Y2Fm 6Q==",)", badBase64}, // whitespace
        {R"("nameBytes":"Y2Fm6R==",)", badBase64},  // bits past the last byte
        {R"("nameBytes":"/w==/w==",)", badBase64},  // padding inside
        {R"("nameBytes":"Y2F-6Q==",)", badBase64},  // URL alphabet
        {R"("nameBytes":"====",)", badBase64},
        {R"("nameBytes":"Y===",)", badBase64},
    };
    for (const auto &[members, description] : refused) {
        SCOPED_TRACE(members);
        const auto result = TrashDeleteBatch::decode(item(members));
        ASSERT_FALSE(result);
        // The whole message is compared, including the path to the member, so the index and the
        // quoting inside the text are part of what must stay stable.
        EXPECT_EQ(result.error(), description);
    }
    // A null member counts as absent; base64 of UTF-8 bytes is still the bytes.
    for (const auto &[members, bytes] : std::vector<std::pair<std::string, std::string>>{
             {R"("name":null,"nameBytes":"Y2Fm6Q==",)", "caf\xe9"},
             {R"("name":"x","nameBytes":null,)", "x"},
             {R"("nameBytes":"YQ==",)", "a"},
             {R"("nameBytes":"",)", ""},
         }) {
        SCOPED_TRACE(members);
        const auto result = TrashDeleteBatch::decode(item(members));
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result->items[0].name, bytes);
    }
}

// A bundle's path and its place in the Trash travel like an entry's name: UTF-8 as text,
// anything else as its bytes.
TEST(SablewickWire, PathsThatAreNotUtf8TravelAsBase64)
{
    // The second folder is valid UTF-8 beyond ASCII. One bad byte in the last component still
    // turns the whole path into base64, not only the component that holds it.
    for (const std::string &folder : {std::string("/Applications"), std::string("/opt/应用")}) {
        SCOPED_TRACE(folder);
        const std::string path = folder + "/caf\xe9.app";
        const std::string json = sampleRequest(path).encoded();
        const std::string base64 = QByteArray::fromStdString(path).toBase64().toStdString();
        EXPECT_NE(json.find(R"("pathBytes":")" + base64 + '"'), std::string::npos) << json;
        EXPECT_EQ(json.find(R"("path":)"), std::string::npos) << json;
        const auto request = UninstallRequest::decode(json);
        ASSERT_TRUE(request) << request.error();
        EXPECT_EQ(request->path, path);
        // The stem keeps its E9 byte unchanged, then come a hyphen, the upper-case id and the .app
        // ending. The result is again not UTF-8, which the reply below relies on to reach the
        // destinationBytes form.
        EXPECT_EQ(request->expectedTrashName(), "caf\xe9-0F8FAD5B-D9CB-469F-A165-70867728950E.app");

        const UninstallReply reply{someId, "/home/u/.local/share/Trash/files/" + request->expectedTrashName(),
                                   std::nullopt};
        EXPECT_EQ(reply.encoded().find(R"("destination":)"), std::string::npos) << reply.encoded();
        const auto decoded = UninstallReply::decode(reply.encoded());
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(*decoded, reply);
        // The list form is checked as well as the single reply, because an element has to choose
        // between text and bytes in the same way when it stands inside an array.
        const auto list = UninstallReply::decodeList(UninstallReply::encodeList({reply}));
        ASSERT_TRUE(list) << list.error();
        EXPECT_EQ(*list, std::vector<UninstallReply>{reply});
    }
    // UTF-8 stays what it always was.
    EXPECT_NE(sampleRequest("/Applications/café.app").encoded().find(R"("path":"/Applications/café.app")"),
              std::string::npos);
    const UninstallReply text{someId, "/t/café", std::nullopt};
    EXPECT_NE(text.encoded().find(R"("destination":"/t/café")"), std::string::npos);

    // The members shared by hand-written requests, without braces and without a path, so that a
    // case can append the path in whichever spelling it tests.
    const std::string rest = R"("version":2,"id":"0f8fad5b-d9cb-469f-a165-70867728950e","bundleID":"b","identity":)"
                             + std::string(identityJson);
    // L2EuYXBw is base64 for /a.app, the same value as the plain member. Two spellings that agree
    // are refused too, so a reader never has to choose between them.
    const auto twice = UninstallRequest::decode("{" + rest + R"(,"path":"/a.app","pathBytes":"L2EuYXBw"})");
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error(), R"(dataCorrupted("pathBytes": the path is given twice))");
    // L2E would be /a with its padding cut off. Replies apply the same strict base64 rule as batch
    // items, and the error names the member that was actually sent.
    const auto broken = UninstallReply::decode(R"({"destinationBytes":"L2E"})");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), R"(dataCorrupted("destinationBytes": invalid base64))");
}

TEST(SablewickWire, RequestDecodingTable)
{
    const std::string identity = identityJson;
    const std::string id = R"("id":"0f8fad5b-d9cb-469f-a165-70867728950e")";
    const auto object = [&](const std::string &members) { return "{" + members + "}"; };
    // A complete, valid request without its braces. Cases that only add a member append to it;
    // cases that drop or spoil one are written out, so that a single thing is wrong in each.
    const std::string all =
        R"("version":2,)" + id + R"(,"path":"/Applications/Foo.app","bundleID":"b","identity":)" + identity;
    // Required members must be present, not null and of the right kind, while their order is free
    // and unknown ones are skipped. The id rows each break one rule of the text form: a digit
    // short, braces around it, no hyphens, and a g, which is no hexadecimal digit.
    const std::vector<std::pair<std::string, bool>> cases = {
        {object(all), true},
        {object(all + R"(,"future":{"x":[1,2]})"), true}, // unknown member ignored
        {object(R"("identity":)" + identity + R"(,"bundleID":"b","path":"/p",)" + id + R"(,"version":2)"),
         true},                                                                                // any order
        {object(R"()" + id + R"(,"path":"/p","bundleID":"b","identity":)" + identity), false}, // no version
        {object(R"("version":2,"path":"/p","bundleID":"b","identity":)" + identity), false},   // no id
        {object(R"("version":2,)" + id + R"(,"bundleID":"b","identity":)" + identity), false}, // no path
        {object(R"("version":2,)" + id + R"(,"path":"/p","identity":)" + identity), false},    // no bundleID
        {object(R"("version":2,)" + id + R"(,"path":"/p","bundleID":"b")"), false},            // no identity
        {object(R"("version":null,)" + id + R"(,"path":"/p","bundleID":"b","identity":)" + identity),
         false}, // null required
        {object(R"("version":"2",)" + id + R"(,"path":"/p","bundleID":"b","identity":)" + identity), false},
        {object(R"("version":2.5,)" + id + R"(,"path":"/p","bundleID":"b","identity":)" + identity), false},
        {object(R"("version":2,)" + id + R"(,"path":7,"bundleID":"b","identity":)" + identity), false},
        {object(R"("version":2,)" + id + R"(,"path":"/p","bundleID":"b","identity":[])"), false},
        {object(R"("version":2,)" + id
                + R"(,"path":"/p","bundleID":"b","identity":{"device":1,"inode":2,"changed":3})"),
         false},
        {object(R"("version":2,)" + id
                + R"(,"path":"/p","bundleID":"b","identity":{"device":1,"inode":-2,"changed":3,"changedNanos":0})"),
         false},
        {object(R"("version":2,"id":"0f8fad5b-d9cb-469f-a165-70867728950","path":"/p","bundleID":"b","identity":)"
                + identity),
         false},
        {object(R"("version":2,"id":"{0f8fad5b-d9cb-469f-a165-70867728950e}","path":"/p","bundleID":"b","identity":)"
                + identity),
         false},
        {object(R"("version":2,"id":"0f8fad5bd9cb469fa16570867728950e","path":"/p","bundleID":"b","identity":)"
                + identity),
         false},
        {object(R"("version":2,"id":"0g8fad5b-d9cb-469f-a165-70867728950e","path":"/p","bundleID":"b","identity":)"
                + identity),
         false},
        {object(R"("version":2,"id":5,"path":"/p","bundleID":"b","identity":)" + identity), false},
        {"[]", false},
        {"not json", false},
        {"", false},
    };
    for (const auto &[json, decodes] : cases) {
        const auto result = UninstallRequest::decode(json);
        EXPECT_EQ(result.hasValue(), decodes) << json;
    }
}

TEST(SablewickWire, MissingMemberIsNamedLikeTheDaemonNamesIt)
{
    // The probe is a JSON object without any member of a request, so reading it as a request must
    // fail for a missing member and not as bad JSON. Searching backwards from position 0 makes
    // rfind a test of the prefix, which leaves open which member is named.
    const auto result = UninstallRequest::decode(SablewickCapabilities::probeRequest());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().rfind("keyNotFound(", 0), 0u) << result.error();
}

TEST(SablewickWire, ReplyAndListDecodingTable)
{
    // No member of a reply is required, so {} decodes, and a null id reads as an absent one. A
    // member that is present still has to have the right type: a false error is refused and not
    // taken for no error.
    const std::vector<DecodeCase> replies = {
        {"empty object", "{}", true},
        {"null id", R"({"id":null,"error":"x"})", true},
        {"unknown member", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","extra":true})", true},
        {"lower-case id", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e"})", true},
        {"bad id", R"({"id":"nope"})", false},
        {"number destination", R"({"destination":1})", false},
        {"bool error", R"({"error":false})", false},
        {"number error code", R"({"error":"x","errorCode":1})", false},
        {"array", "[]", false},
        {"text", "\"x\"", false},
    };
    for (const DecodeCase &c : replies)
        EXPECT_EQ(UninstallReply::decode(c.json).hasValue(), c.decodes) << c.name;

    const auto nullId = UninstallReply::decode(R"({"id":null,"error":"x"})");
    ASSERT_TRUE(nullId);
    EXPECT_FALSE(nullId->id);
    EXPECT_EQ(nullId->error, "x");

    // A list is decoded as a whole or not at all: one unreadable element discards its valid
    // neighbours, so a caller never gets a list shorter than the one sent.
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

// Only the stopping refusal says that nothing was done and the call may go again: not a
// reply that names a destination, nor another refusal, nor the text without the code; for a
// deletion, only as the refusal of the whole batch.
TEST(SablewickWire, TheStoppingRefusalIsToldApart)
{
    // Both variants start from the genuine refusal and change one member, so a rejected row can be
    // blamed on that member alone.
    UninstallReply withDestination = UninstallReply::stopping(someId);
    withDestination.destination = "/t";
    UninstallReply otherCode = UninstallReply::stopping(std::nullopt);
    otherCode.errorCode = "busy";
    // The two flags ask about the same replies in different roles. An id does not matter for a
    // single reply but rules out the list form, where a refusal of the whole batch stands alone
    // and names no entry. That is why the second row is true, then false.
    const struct
    {
        const char *name;
        std::vector<UninstallReply> replies;
        bool stopping;     // the one reply, as a move's answer
        bool stoppingList; // the list, as a deletion's answer
    } cases[] = {
        {"the refusal", {UninstallReply::stopping(std::nullopt)}, true, true},
        {"the move's refusal, by id", {UninstallReply::stopping(someId)}, true, false},
        {"the refusal read back",
         {*UninstallReply::decode(UninstallReply::stopping(std::nullopt).encoded())},
         true,
         true},
        {"with a destination", {withDestination}, false, false},
        {"another code", {otherCode}, false, false},
        {"the text alone", {{std::nullopt, std::nullopt, UninstallReply::stopping(std::nullopt).error}}, false, false},
        {"a plain refusal", {{std::nullopt, std::nullopt, "busy"}}, false, false},
        {"beside an entry's answer",
         {UninstallReply::stopping(std::nullopt), {someId, std::nullopt, std::nullopt}},
         true,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first reply is looked at here. In the last row it is a genuine refusal, so this
        // is true although the list, having two replies, is not a refusal of the batch.
        EXPECT_EQ(c.replies.front().isStopping(), c.stopping);
        EXPECT_EQ(UninstallReply::isStoppingList(c.replies), c.stoppingList);
    }
    // Kept out of the table because the loop calls front(), which an empty vector does not allow.
    // No answers at all must not be read as the daemon's refusal.
    EXPECT_FALSE(UninstallReply::isStoppingList({}));
}

TEST(SablewickWire, BatchAndCapabilitiesDecodingTable)
{
    // An empty items array decodes, but a missing one does not, so a batch with nothing to do is
    // distinct from a malformed one. One item that lacks a member or has a short id makes the
    // whole batch fail.
    const std::vector<DecodeCase> batches = {
        {"valid",
         R"({"version":2,"items":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"a","identity":{"device":1,"inode":2,"changed":3,"changedNanos":4}}]})",
         true},
        {"empty items", R"({"version":2,"items":[]})", true},
        {"no items", R"({"version":2})", false},
        {"items object", R"({"version":2,"items":{}})", false},
        {"item without name",
         R"({"version":2,"items":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","identity":{"device":1,"inode":2,"changed":3,"changedNanos":4}}]})",
         false},
        {"item without identity", R"({"version":2,"items":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"a"}]})",
         false},
        {"item bad id",
         R"({"version":2,"items":[{"id":"0F8FAD5B","name":"a","identity":{"device":1,"inode":2,"changed":3,"changedNanos":4}}]})",
         false},
    };
    for (const DecodeCase &c : batches)
        EXPECT_EQ(TrashDeleteBatch::decode(c.json).hasValue(), c.decodes) << c.name;

    // Only the idle time is optional, and null counts as absent there. The last row is an ordinary
    // error reply, which must not pass for capabilities; its literal uses the delimiter x because
    // the text contains a parenthesis followed by a quote, which would end a plain raw string.
    const std::vector<DecodeCase> capabilities = {
        {"full", R"({"protocolVersion":2,"operations":["moveApplication","deleteTrashItems"],"idleExitSeconds":30})",
         true},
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

TEST(SablewickWire, FailuresAreDescribedLikeTheDaemonDescribesThem)
{
    const std::string identity = identityJson;
    const std::string id = R"("id":"0F8FAD5B-D9CB-469F-A165-70867728950E")";
    // The brackets are balanced, so depth is the only thing wrong with this text. 1100 levels are
    // refused, while 1000 inside a request pass at the end of this test, so the limit lies between
    // the two.
    const std::string deep = std::string(1100, '[') + std::string(1100, ']');
    // Also fixes which fault is reported first: {"version":2.5} lacks the id, path, bundle ID and
    // identity too, yet the version's type is what the error names. 9223372036854775808 is 2^63,
    // one more than a signed 64-bit number holds, and counts as a wrong type. Faults inside the
    // identity carry a dotted path, and a wrong top-level type has an empty one.
    const std::vector<std::pair<std::string, std::string>> requests = {
        {"{" + id + R"(,"path":"/p","bundleID":"b","identity":)" + identity + "}", R"(keyNotFound("version"))"},
        {R"({"version":null,)" + id + "}", R"(keyNotFound("version"))"},
        {R"({"version":2.5})", R"(typeMismatch("version"))"},
        {R"({"version":9223372036854775808})", R"(typeMismatch("version"))"},
        {R"({"version":2,"id":"nope"})", R"(dataCorrupted("id": invalid UUID string))"},
        {R"({"version":2,)" + id
             + R"(,"path":"/p","bundleID":"b","identity":{"device":1,"inode":-2,"changed":3,"changedNanos":0}})",
         R"(typeMismatch("identity.inode"))"},
        {R"({"version":2,)" + id + R"(,"path":"/p","bundleID":"b","identity":{"device":1,"inode":2,"changed":3}})",
         R"(keyNotFound("identity.changedNanos"))"},
        {R"({"version":2,)" + id + R"(,"path":"/p","bundleID":"b","identity":7})", R"(typeMismatch("identity"))"},
        {"[]", R"(typeMismatch("": expected an object))"},
        {R"("text")", "dataCorrupted(The given data was not valid JSON: illegal value)"},
        {deep, "dataCorrupted(The given data was not valid JSON: too deeply nested document)"},
    };
    for (const auto &[json, description] : requests) {
        const auto result = UninstallRequest::decode(json);
        // Cut to 80 characters so that a failure on the deeply nested case does not print all 2200
        // brackets.
        ASSERT_FALSE(result) << json.substr(0, 80);
        EXPECT_EQ(result.error(), description) << json.substr(0, 80);
    }
    // An unclosed object, no text, a number beyond the range of a double, a byte that is not
    // UTF-8, and text after the end. All five count as bad JSON, not as a wrong member. Only the
    // common prefix is compared, because what follows is the parser's own wording.
    for (const char *broken : {"{", "", "{\"version\":1e400}", "{\"a\":\"\xff\"}", "{} x"}) {
        const auto notJson = UninstallRequest::decode(broken);
        ASSERT_FALSE(notJson) << broken;
        EXPECT_EQ(notJson.error().rfind("dataCorrupted(The given data was not valid JSON: ", 0), 0u) << notJson.error();
    }

    // List elements are named by their index, counted from 0, and a member inside one is added
    // after a dot: the second reply's error is [1].error.
    EXPECT_EQ(UninstallReply::decodeList(R"([{},1])").error(), R"(typeMismatch("[1]"))");
    EXPECT_EQ(UninstallReply::decodeList(R"([{},{"error":5}])").error(), R"(typeMismatch("[1].error"))");
    EXPECT_EQ(UninstallReply::decodeList("{}").error(), R"(typeMismatch("": expected an array))");
    // The item lacks both its name and its identity, and the name is the one reported, so the
    // order of the checks shows in the text.
    EXPECT_EQ(TrashDeleteBatch::decode(R"({"version":2,"items":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E"}]})")
                  .error(),
              R"(keyNotFound("items[0].name"))");
    // Operations are named with empty brackets, without the index that items and replies have. A
    // reader of the message learns the list but not the position.
    EXPECT_EQ(SablewickCapabilities::decode(R"({"protocolVersion":2,"operations":[1]})").error(),
              R"(typeMismatch("operations[]"))");
    // Whole numbers may be written with a fraction; a nested document just inside the bound reads.
    EXPECT_TRUE(UninstallRequest::decode(R"({"version":2.0,)" + id + R"(,"path":"/p","bundleID":"b","identity":)"
                                         + identity + R"(,"x":)" + std::string(1000, '[') + std::string(1000, ']')
                                         + "}"));
}

TEST(SablewickWire, IdsAreWrittenUpperCaseAndReadInEitherCase)
{
    const auto lower = WireId::fromText("0f8fad5b-d9cb-469f-a165-70867728950e");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->text(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    // Reading the written form gives back the same id, so the case of the letters has no part in
    // its value.
    EXPECT_EQ(WireId::fromText(lower->text()), lower);
    // The last text has the right length of 36 characters and only valid ones, but its second
    // hyphen is one place late. It shows that the positions are checked and not only the length
    // and the alphabet.
    for (const char *bad : {"0f8fad5b-d9cb-469f-a165-70867728950", "{0f8fad5b-d9cb-469f-a165-70867728950e}",
                            "0f8fad5bd9cb469fa16570867728950e", "0g8fad5b-d9cb-469f-a165-70867728950e",
                            "0f8fad5b-d9cb-469f-a165-70867728950e0", "0f8fad5b-d9cb4-69f-a165-70867728950e"})
        EXPECT_FALSE(WireId::fromText(bad)) << bad;
    const WireId fresh = WireId::random();
    EXPECT_NE(fresh, WireId::random());
    // Index 14 is the first digit of the third group: eight digits, a hyphen, four digits and
    // another hyphen come before it. A version 4 UUID carries its version there.
    EXPECT_EQ(fresh.text()[14], '4') << "version 4";
}

TEST(SablewickWire, RequestPayloadCarriesCallAuthorizationAndJson)
{
    // The payload is one byte for the call, one for the length of the authorization, the
    // authorization itself and then the JSON with no terminator. Without an authorization the
    // length byte is 0, so the expected string needs its explicit size of 4 or it would stop after
    // the first byte.
    EXPECT_EQ(SablewickWire::requestPayload(SablewickCall::move, {}, "{}"), std::string("\x01\x00{}", 4));
    // 32 bytes of authorization give the length byte 0x20. The prefix is built apart from the rest
    // so that its two bytes can be seen, and the JSON begins right after the last k, at offset 34.
    EXPECT_EQ(SablewickWire::requestPayload(SablewickCall::deleteTrash, std::string(32, 'k'), "[]"),
              std::string("\x02\x20", 2) + std::string(32, 'k') + "[]");
}

TEST(SablewickWire, ProbeRequestIsTheFixedText)
{
    const std::string &probe = SablewickCapabilities::probeRequest();
    EXPECT_EQ(probe.size(), 28u);
    EXPECT_EQ(probe, "{\"corvaneCapabilityProbe\":1}");
    // Comparing addresses shows that repeated calls return the same string object, so a caller may
    // keep the reference between calls.
    EXPECT_EQ(&probe, &SablewickCapabilities::probeRequest());
}

TEST(SablewickWire, ExpectedTrashName)
{
    const QString idText = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    // Forty is the most characters of the bundle's name that are kept. Forty of these Han
    // characters take 120 bytes in UTF-8 and are still kept whole, so the limit does not count
    // bytes.
    const QString forty = QString(40, QLatin1Char('a'));
    const QString fortyHan = QString(40, QChar(0x6587));
    const QString emoji = QString::fromUcs4(U"😀");
    // Built in a loop because QString's repeating constructor takes a single UTF-16 unit and this
    // character needs two. The 41 characters are 82 units, and the expected left(80) is exactly 40
    // of them; a limit counted in units would keep only 20.
    QString fortyOneEmoji;
    for (int i = 0; i < 41; ++i)
        fortyOneEmoji += emoji;
    // Only a final .app is removed, so My.Tool keeps its inner dot. A bundle without the ending,
    // such as Tool, is still given .app after the id.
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
        EXPECT_EQ(sampleRequest(path.toStdString()).expectedTrashName(),
                  (kept + QLatin1Char('-') + idText + QStringLiteral(".app")).toStdString())
            << path.toStdString();
}

TEST(SablewickWire, IdentityCapture)
{
    ScratchFolder scratch;
    const std::string folder = scratch.folder("Tool.app");
    const std::string file = scratch.file("plain");
    writeWholeFile(file, "x");
    // The link points to a real directory on purpose: following it would give a valid directory
    // identity, so the checks below can tell the link from its target.
    const std::string link = scratch.file("link");
    ASSERT_EQ(::symlink(folder.c_str(), link.c_str()), 0);

    const auto missing = UninstallIdentity::capture(scratch.file("missing"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), UninstallPolicyError::posix(ENOENT));

    struct stat linkInfo
    { };
    // lstat describes the link itself where stat would follow it. The expected values therefore
    // belong to the link, and capture has to agree with them down to the nanoseconds of the status
    // change time.
    ASSERT_EQ(::lstat(link.c_str(), &linkInfo), 0);
    const auto ofLink = UninstallIdentity::capture(link);
    ASSERT_TRUE(ofLink);
    EXPECT_EQ(ofLink->inode, linkInfo.st_ino);
    EXPECT_EQ(ofLink->changed, linkInfo.st_ctim.tv_sec);
    EXPECT_EQ(ofLink->changedNanos, linkInfo.st_ctim.tv_nsec);

    const auto invalid = UninstallPolicyError::of(UninstallPolicyError::Case::invalidTarget);
    // The directory form refuses a link even when it leads to a directory, and a plain file with
    // the same error. The missing path above is different: there the system's own ENOENT is passed
    // on.
    for (const std::string &path : {link, file}) {
        const auto result = UninstallIdentity::captureDirectory(path);
        ASSERT_FALSE(result) << path;
        EXPECT_EQ(result.error(), invalid) << path;
    }
    EXPECT_TRUE(UninstallIdentity::captureDirectory(folder));

    UninstallIdentity a{1, 2, 3, 4};
    UninstallIdentity b = a;
    // One nanosecond of difference makes two identities unequal, so a change within the same
    // second is still noticed.
    b.changedNanos = 5;
    EXPECT_NE(a, b);
}

TEST(SablewickWire, PolicyErrorKeepsItsErrnoVisible)
{
    // The code 0 stands for the posix case as such and does not contain the errno. That
    // isPermissionDenied still recognises EACCES shows that the number is carried along in another
    // part of the error.
    const PlatformError denied = AuthorizedUninstall::toPlatformError(UninstallPolicyError::posix(EACCES));
    EXPECT_EQ(denied.domain, QStringLiteral("Corvane.UninstallPolicyError"));
    EXPECT_EQ(denied.code, 0);
    EXPECT_TRUE(isPermissionDenied(denied));
    EXPECT_EQ(AuthorizedUninstall::toPlatformError(UninstallPolicyError::of(UninstallPolicyError::Case::invalidTarget))
                  .code,
              2);
    UninstallPolicyError failed = UninstallPolicyError::of(UninstallPolicyError::Case::deletionFailed);
    // Both details end up in the debug text, the path in parentheses after the reason, so the
    // place where an item can be found again is not lost in the conversion.
    failed.reason = "busy";
    failed.recoveryPath = "/t/x";
    EXPECT_EQ(AuthorizedUninstall::toPlatformError(failed).debugDescription, QStringLiteral("busy (/t/x)"));
}

// Every case of the privileged path reads as its own sentence in the interface's language.
TEST(SablewickWire, PolicyErrorsDescribeThemselves)
{
    using Case = UninstallPolicyError::Case;
    QSet<QString> seen;
    // The list is written by hand: a new case has to be added here, and the expected count at the
    // end raised with it, or its text goes untested.
    for (const Case kind : {Case::posix, Case::deletionFailed, Case::invalidTarget, Case::targetChanged,
                            Case::invalidTrash, Case::differentVolume, Case::invalidAuthorization, Case::notRoot}) {
        // The posix case needs an errno to describe and so has its own constructor; the others are
        // made from the case alone.
        const UninstallPolicyError policy =
            kind == Case::posix ? UninstallPolicyError::posix(ENOENT) : UninstallPolicyError::of(kind);
        const QString text = AuthorizedUninstall::toPlatformError(policy).localizedDescription;
        EXPECT_FALSE(text.contains(QStringLiteral("operation couldn"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QChar(0x3002))) << text.toStdString(); // a Chinese full stop
        EXPECT_TRUE(text.contains(QStringLiteral("请"))) << "says what to do: " << text.toStdString();
        seen.insert(text);
    }
    // Equal sentences would fall together in the set, so a size of 8 shows that no two cases share
    // a text.
    EXPECT_EQ(seen.size(), 8);
    EXPECT_TRUE(AuthorizedUninstall::toPlatformError(UninstallPolicyError::posix(ENOENT))
                    .localizedDescription.contains(QString::number(ENOENT)));
}

TEST(AuthorizedUninstallErrors, FailureAndWrappedFailure)
{
    // A plain failure has code 1 and no debug text unless one is passed as the second argument, so
    // the sentence for the user and the detail for a log stay apart.
    const PlatformError plain = AuthorizedUninstall::failure("辅助服务尚未获批，请批准后重新尝试。");
    EXPECT_EQ(plain.domain, QStringLiteral("Corvane.AuthorizedUninstall"));
    EXPECT_EQ(plain.code, 1);
    EXPECT_EQ(plain.localizedDescription, QStringLiteral("辅助服务尚未获批，请批准后重新尝试。"));
    EXPECT_FALSE(plain.debugDescription);
    EXPECT_EQ(AuthorizedUninstall::failure("x", QStringLiteral("invalid helper reply")).debugDescription,
              QStringLiteral("invalid helper reply"));

    // A wrapped failure has code 2 and uses the detail twice: after a full-width colon at the end
    // of the visible sentence, and alone as the debug text. It is only text, so no underlying
    // error is set.
    const PlatformError wrapped =
        AuthorizedUninstall::wrappedFailure("无法确认辅助服务版本，尚未提交操作。请重新启动 App 后再试。",
                                            QStringLiteral("detail"));
    EXPECT_EQ(wrapped.code, 2);
    EXPECT_EQ(wrapped.localizedDescription,
              QStringLiteral("无法确认辅助服务版本，尚未提交操作。请重新启动 App 后再试。：detail"));
    EXPECT_EQ(wrapped.debugDescription, QStringLiteral("detail"));
    EXPECT_FALSE(wrapped.underlying);
}

// The records keep the domains and codes that histories and error texts carry.
TEST(AuthorizedUninstallErrors, StoredCodesOfTransportAndPolkit)
{
    using AuthorizedUninstall::PolkitAnswer;
    using AuthorizedUninstall::TransportFailure;
    const std::vector<std::pair<TransportFailure, int>> transport = {{TransportFailure::interrupted, 4097},
                                                                     {TransportFailure::invalid, 4099},
                                                                     {TransportFailure::replyInvalid, 4101}};
    for (const auto &[failure, code] : transport) {
        const PlatformError error = AuthorizedUninstall::transportError(failure);
        EXPECT_EQ(error.domain, QStringLiteral("NSCocoaErrorDomain"));
        EXPECT_EQ(error.code, code);
    }
    // Each row runs from exit status to answer to stored code. Statuses 0 to 3 have an answer of
    // their own, while 126 and -1 both become failed, and thus share the code -60008.
    const std::vector<std::tuple<int, PolkitAnswer, int>> polkit = {
        {0, PolkitAnswer::authorized, 0},    {1, PolkitAnswer::notAuthorized, -60005},
        {2, PolkitAnswer::noAgent, -60007},  {3, PolkitAnswer::dismissed, -60006},
        {126, PolkitAnswer::failed, -60008}, {-1, PolkitAnswer::failed, -60008},
    };
    for (const auto &[exit, answer, code] : polkit) {
        EXPECT_EQ(AuthorizedUninstall::polkitAnswerOfExit(exit), answer) << exit;
        EXPECT_EQ(AuthorizedUninstall::polkitErrorCode(answer), code) << exit;
    }
    const PlatformError dismissed = AuthorizedUninstall::polkitError(PolkitAnswer::dismissed, QStringLiteral("d"));
    EXPECT_EQ(dismissed.domain, QStringLiteral("NSOSStatusErrorDomain"));
    // A dismissed dialog has to be recognised as the user's own choice, which depends on the
    // domain and code checked above staying as they are.
    EXPECT_TRUE(isUserCancellation(dismissed));
    EXPECT_EQ(AuthorizedUninstall::unreadableReply("keyNotFound(\"x\")").code, 4864);
}

// Where a deletion stopped travels beside the members every reader knows, after them, so a
// reply without it is written byte for byte as before and a reader that knows no such member
// skips it (unknown members are ignored, as the table above holds).
TEST(SablewickWire, WhereADeletionStoppedTravelsAfterTheOlderMembers)
{
    // Filled by position: id, destination, error text, error code, error number, failure path and
    // failure count. The destination is empty because the removal did not finish.
    const UninstallReply stopped{someId,
                                 std::nullopt,
                                 "removal incomplete, the rest is removed on the next call: Permission denied",
                                 SablewickRefusal::incomplete,
                                 13,
                                 "Big/sub/locked",
                                 3};
    // The closing brace is left off on purpose, so the same text serves as the start of the new
    // form and, with a brace added, as a complete reply of the old one.
    const std::string older = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","error":"removal incomplete, the )"
                              R"(rest is removed on the next call: Permission denied","errorCode":"incomplete")";
    EXPECT_EQ(stopped.encoded(), older + R"(,"errorNumber":13,"failurePath":"Big/sub/locked","failureCount":3})");
    EXPECT_EQ(UninstallReply::decode(stopped.encoded()).value(), stopped);
    // What an older daemon writes reads with none of them.
    const auto fromOlder = UninstallReply::decode(older + "}");
    ASSERT_TRUE(fromOlder);
    // The test is for presence, not value: each optional counts as true as soon as it holds
    // something, even a 0 or an empty path.
    EXPECT_FALSE(fromOlder->errorNumber || fromOlder->failurePath || fromOlder->failureCount);
    EXPECT_FALSE(stopped.isStopping());

    // A path that is not UTF-8, or holds control characters (six bytes each when escaped),
    // travels as its bytes.
    for (const std::string &path : {std::string("caf\xe9/x"), std::string("a\nb/\x01")}) {
        // The second path is valid UTF-8 and still goes as bytes, unlike an entry's name, where
        // control characters stay escaped text. Base64 writes four characters for three bytes, so
        // it limits how far a path can grow on the wire.
        UninstallReply reply = stopped;
        reply.failurePath = path;
        const std::string json = reply.encoded();
        EXPECT_NE(json.find("\"failurePathBytes\":\""), std::string::npos) << json;
        EXPECT_EQ(json.find("\"failurePath\":"), std::string::npos) << json;
        EXPECT_EQ(UninstallReply::decode(json).value().failurePath, path);
    }

    // The newer members follow the rules of the older ones: null reads as absent, two spellings of
    // the path are refused even when they agree (YQ== is a), and numbers must be whole and not
    // text.
    const std::vector<DecodeCase> cases = {
        {"both spellings", R"({"failurePath":"a","failurePathBytes":"YQ=="})", false},
        {"bad base64", R"({"failurePathBytes":"Y"})", false},
        {"text count", R"({"failureCount":"3"})", false},
        {"fractional number", R"({"errorNumber":1.5})", false},
        {"null members", R"({"errorNumber":null,"failurePath":null,"failureCount":null})", true},
    };
    for (const DecodeCase &c : cases)
        EXPECT_EQ(UninstallReply::decode(c.json).hasValue(), c.decodes) << c.name;
}

// A failure's path keeps the entry's name and what failed, and never grows past its bound
// nor splits a character.
TEST(SablewickWire, FailurePathsAreBounded)
{
    const std::string chinese = "\xe6\x96\x87"; // 文
    // The 200 levels make a path of 1702 bytes, and the numbered names show afterwards which
    // levels were kept.
    std::string deep = "Entry";
    for (int level = 0; level < 200; ++level)
        deep += "/level" + std::to_string(level);
    deep += "/locked";
    // 300 characters of three bytes each, 900 bytes in all. Two of every three byte positions lie
    // inside a character, so a cut made by counting bytes alone would probably break one.
    std::string wide;
    for (int i = 0; i < 300; ++i)
        wide += chinese;
    // An empty expected text marks a row that must be shortened. Those rows are checked for their
    // general shape; the others must come back unchanged.
    const struct
    {
        const char *name;
        std::string path;
        std::string expected; // empty: only the checks below
    } cases[] = {
        {"short", "Entry/a/b", "Entry/a/b"},
        {"at the bound", std::string(256, 'x'), std::string(256, 'x')},
        {"deep", deep, {}},
        {"one long name", wide, {}},
        {"a long first name", wide + "/" + deep, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bounded = SablewickWire::boundedPath(c.path);
        EXPECT_LE(bounded.size(), sablewickFailurePathBytes);
        // QString replaces a broken sequence with U+FFFD, so text cut inside a character would not
        // come back from the round trip as the same bytes.
        EXPECT_TRUE(QString::fromUtf8(bounded).toUtf8().toStdString() == bounded) << "split a character";
        if (!c.expected.empty()) {
            EXPECT_EQ(bounded, c.expected);
            continue;
        }
        EXPECT_NE(bounded.find("/…/"), std::string::npos) << bounded;
        // Shortening must not throw away more than needed. Some slack is allowed because a cut may
        // have to move to the edge of a character or a path component; a step such as /level199
        // takes 9 bytes, within the 16 allowed.
        EXPECT_GE(bounded.size(), sablewickFailurePathBytes - 16) << bounded;
    }
    const std::string deepBounded = SablewickWire::boundedPath(deep);
    EXPECT_TRUE(deepBounded.starts_with("Entry/…/level")) << deepBounded;
    // The middle is what goes: the entry's name in front says which item failed, and the last
    // components say where. The part after the mark begins with a whole component, not in the
    // middle of a name.
    EXPECT_TRUE(deepBounded.ends_with("/level199/locked")) << deepBounded;

    // A batch of 1000 entries that all stopped at paths written at their longest (each byte
    // escaped) still fits in one reply frame.
    const std::vector<UninstallReply>
        worst(1000, UninstallReply{someId, std::nullopt,
                                   "removal incomplete, the rest is removed on the next call: Operation not permitted",
                                   SablewickRefusal::incomplete, EPERM,
                                   SablewickWire::boundedPath(std::string(4096, '\\')), INT64_MAX});
    EXPECT_LT(UninstallReply::encodeList(worst).size(), maxFrameBytes);
}
