/*
 * Pins what index errors expose to the rest of the program: the raw names of the kinds, the kind
 * and sentence chosen for each status code, and the wording used when no message is present.
 * Expected values are spelled out as literals, so a changed order, name or sentence fails here.
 * The last test does the same for the health states, whose raw values must survive a round trip
 * through parsing.
 */
#include "Models/SpotlightIndexError.h"

#include <gtest/gtest.h>

using Kind = SpotlightIndexError::Kind;

TEST(SpotlightIndexError, KindsInOrderWithCaseNames)
{
    // Position counts as well as spelling: entry i is compared with the i-th kind, so a new kind
    // has to be added here at the matching place.
    const std::array<const char *, 11> names = {
        "operationFailed",   "notPermitted",     "permissionDenied",     "missingIndex",     "timedOut",        "busy",
        "helperUnavailable", "approvalRequired", "unsupportedSignature", "helperConnection", "versionMismatch",
    };
    const auto kinds = allCases<Kind>();
    // Stops the test on a length mismatch, since the loop below indexes names by the number of
    // kinds.
    ASSERT_EQ(kinds.size(), names.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(caseIndex(kinds[i]), int(i));
        EXPECT_EQ(rawValue(kinds[i]), QString::fromUtf8(names[i]));
    }
}

TEST(SpotlightIndexError, EveryStatusCodeKeepsTheDiagnostics)
{
    struct Row
    {
        uint8_t code;
        Kind kind;
        const char *message;
    };
    // Codes 0 and 1 share the generic failure; the other rows each have a kind of their own.
    const Row rows[] = {
        {0, Kind::operationFailed, "无法读取 locate 索引占用。"},
        {1, Kind::operationFailed, "无法读取 locate 索引占用。"},
        {2, Kind::busy, "辅助读取正在忙，请稍后重试。"},
        {3, Kind::versionMismatch, "辅助程序版本不匹配，请停用后重新启用辅助读取。"},
        {4, Kind::notPermitted,
         "系统拒绝访问索引（Operation not permitted），可能受 AppArmor 或 SELinux "
         "等安全策略限制；管理员权限不保证可以读取。"},
        {5, Kind::permissionDenied, "索引文件访问被拒绝。请检查管理员授权。"},
        {6, Kind::missingIndex,
         "未找到 locate 索引数据库（/var/lib/plocate/plocate.db 或 /var/lib/mlocate/mlocate.db）。"},
        {7, Kind::timedOut, "读取索引占用超时，请稍后重试。"},
        {8, Kind::helperConnection,
         "辅助读取连接失败，请在终端运行 systemctl status com.quellmarch.corva.indrova.socket 查看辅助服务的状态。"},
    };
    const QString diagnostics = QStringLiteral("helper protocol=3; euid=0\n\n/usr/bin/du -sk x\nexit=1, timeout=false");
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.code));
        const SpotlightIndexError error = SpotlightIndexError::forStatusCode(row.code, diagnostics);
        EXPECT_EQ(error.kind, row.kind);
        EXPECT_EQ(error.message, QString::fromUtf8(row.message));
        EXPECT_EQ(error.errorDescription(), QString::fromUtf8(row.message));
        EXPECT_EQ(error.diagnostics, diagnostics);
    }
    // Empty diagnostics stay empty rather than absent.
    EXPECT_EQ(SpotlightIndexError::forStatusCode(7, QString()).diagnostics, QString());
}

TEST(SpotlightIndexError, DescriptionWithoutMessageIsTheGenericFailure)
{
    const SpotlightIndexError error{std::nullopt, QStringLiteral("d"), Kind::busy};
    // The kind does not pick the wording: busy without a message still gives the generic sentence.
    EXPECT_EQ(error.errorDescription(), QStringLiteral("locate 索引操作失败。"));
    // A message that is present but empty is kept, so the fallback applies to nullopt alone.
    const SpotlightIndexError empty{QString(), std::nullopt, Kind::busy};
    EXPECT_EQ(empty.errorDescription(), QString());
}

TEST(SpotlightIndexHealthState, RawValuesAreCaseNamesAndNothingElseParses)
{
    for (auto state : allCases<SpotlightIndexHealthState>())
        EXPECT_EQ(fromRawValue<SpotlightIndexHealthState>(rawValue(state)), state);
    EXPECT_EQ(rawValue(SpotlightIndexHealthState::error), QStringLiteral("error"));
    // Parsing is case-sensitive, because the raw value is "enabled".
    EXPECT_FALSE(fromRawValue<SpotlightIndexHealthState>(u"Enabled"));
    EXPECT_FALSE(fromRawValue<SpotlightIndexHealthState>(u""));
    EXPECT_NE(qHash(SpotlightIndexHealthState::enabled), qHash(SpotlightIndexHealthState::unknown));
}
