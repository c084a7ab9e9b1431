/*
 * Builds chains of PlatformError records and checks how they are walked, classified and printed.
 * The tests pass hand-made chains to `errorChain`, to the permission and cancellation predicates,
 * and to `diagnosticErrorText`. A code has meaning only together with its domain, so the tables
 * pair the same numbers with different domains. The chain counts from the outermost record inwards
 * and stops after eight, and the predicates for denial and cancellation keep to that limit. The
 * printed text is a headline, then the chain on one line, then the outermost debug description if
 * there is one.
 */
#include "Services/ErrorText.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Outermost record first; each later record is the underlying error of the one before.
PlatformError chainOf(const std::vector<std::pair<const char *, qint64>> &records)
{
    // Built from the back, because an error holds its underlying one and so the innermost must
    // exist first. For {cocoa, 512}, {posix, 1} the first pass makes the POSIX record and the
    // second wraps a copy of it in the Cocoa record. An empty list gives a default PlatformError.
    PlatformError inner;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        PlatformError outer(QString::fromLatin1(it->first), it->second, QStringLiteral("描述 %1").arg(it->second));
        // The innermost record gets no underlying error. Without this test it would wrap the still
        // empty `inner`, and a chain of one record would count two.
        if (it != records.rbegin())
            outer.underlying = std::make_shared<const PlatformError>(inner);
        inner = outer;
    }
    return inner;
}

const char *cocoa = ErrorDomain::cocoa;
const char *posix = ErrorDomain::posix;
const char *osStatus = ErrorDomain::osStatus;

} // namespace

TEST(ErrorText, ChainFollowsUnderlyingErrorsUpToEight)
{
    const PlatformError single = chainOf({{cocoa, 4}});
    ASSERT_EQ(errorChain(single).size(), 1);
    EXPECT_EQ(errorChain(single).first().code, 4);

    std::vector<std::pair<const char *, qint64>> deep;
    // Codes run from 101 to 112, so the record at index i of the chain must carry code i + 101,
    // which proves both the order and which end is cut off.
    for (int i = 1; i <= 12; ++i)
        deep.push_back({posix, i + 100});
    const auto chain = errorChain(chainOf(deep));
    ASSERT_EQ(chain.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(chain[i].code, i + 101);

    // Records past the eighth do not count, even when they would decide the answer.
    deep[8] = {posix, 13};
    deep[9] = {cocoa, 3072};
    EXPECT_FALSE(isPermissionDenied(chainOf(deep)));
    EXPECT_FALSE(isUserCancellation(chainOf(deep)));
    // Index 7 is the eighth record, the last that counts, so the same code that was ignored at
    // index 8 now decides the answer.
    deep[7] = {posix, 13};
    EXPECT_TRUE(isPermissionDenied(chainOf(deep)));
}

// Codes are tried outside their own domain too: 13 is a permission error in POSIX but not in
// Cocoa, and 513 the other way round. The last two rows differ from the Cocoa domain only in case
// or by a trailing space, so the domain has to match exactly.
TEST(ErrorText, PermissionErrorTable)
{
    const struct
    {
        const char *domain;
        qint64 code;
        bool permission;
    } cases[] = {
        {cocoa, 257, true},
        {cocoa, 513, true},
        {posix, 13, true},
        {posix, 1, true},
        {osStatus, -5000, true},
        {cocoa, 13, false},
        {cocoa, 1, false},
        {posix, 257, false},
        {posix, 513, false},
        {osStatus, 5000, false},
        {osStatus, 13, false},
        {cocoa, 512, false},
        {"nscocoaerrordomain", 513, false},
        {"NSCocoaErrorDomain ", 513, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isPermissionError(chainOf({{c.domain, c.code}})), c.permission) << c.domain << " " << c.code;
}

// The outermost record need not be the one that decides: Cocoa 512 alone is no permission error,
// but POSIX 1 beneath it makes the chain a denial, while POSIX 2 in the same place does not.
TEST(ErrorText, PermissionDeniedLooksAtTheWholeChain)
{
    EXPECT_TRUE(isPermissionDenied(chainOf({{cocoa, 513}, {posix, 13}})));
    EXPECT_TRUE(isPermissionDenied(chainOf({{cocoa, 512}, {posix, 1}})));
    EXPECT_TRUE(isPermissionDenied(chainOf({{"Helper", 7}, {cocoa, 4}, {osStatus, -5000}})));
    EXPECT_FALSE(isPermissionDenied(chainOf({{cocoa, 13}})));
    EXPECT_FALSE(isPermissionDenied(chainOf({{cocoa, 512}, {posix, 2}})));
}

TEST(ErrorText, UserCancellationTable)
{
    const struct
    {
        PlatformError error;
        bool cancelled;
        // Printed when a row fails, to tell which one it was.
        const char *what;
    } cases[] = {
        {chainOf({{osStatus, -128}}), true, "OSStatus -128"},
        {chainOf({{osStatus, -60006}}), true, "authorization cancelled"},
        {chainOf({{cocoa, 3072}}), true, "Cocoa 3072"},
        {chainOf({{cocoa, -128}}), false, "-128 in the Cocoa domain"},
        {chainOf({{posix, -128}}), false, "-128 in the POSIX domain"},
        {chainOf({{"Helper", -128}}), false, "-128 in another domain"},
        {chainOf({{osStatus, 3072}}), false, "3072 in the OSStatus domain"},
        {chainOf({{"Helper", 1}, {cocoa, 512}, {cocoa, 3072}}), true, "3072 third in the chain"},
        {chainOf({{cocoa, 513}, {posix, 13}}), false, "permission failure"},
        {PlatformError::taskCancellation(), true, "cancelled task"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isUserCancellation(c.error), c.cancelled) << c.what;
}

TEST(ErrorText, DiagnosticTextLines)
{
    // One record: one piece, no arrow, the error's own description as headline.
    EXPECT_EQ(diagnosticErrorText(chainOf({{cocoa, 4}})), QStringLiteral("描述 4\nNSCocoaErrorDomain(4)"));

    // Negative codes keep their sign; pieces are joined by " → ".
    EXPECT_EQ(diagnosticErrorText(chainOf({{"Helper", 9}, {osStatus, -67050}})),
              QStringLiteral("描述 9\nHelper(9) \u2192 NSOSStatusErrorDomain(-67050)"));

    // Permission failure without a message: the hint comes first.
    const PlatformError denied = chainOf({{cocoa, 512}, {posix, 1}});
    // The hint takes the place of the error's own description, here "描述 512", and the line with
    // the chain stays the same.
    EXPECT_EQ(diagnosticErrorText(denied), QStringLiteral("访问权限不足。可授权辅助卸载，或在文件管理器中处理。\n"
                                                          "NSCocoaErrorDomain(512) \u2192 NSPOSIXErrorDomain(1)"));
    // A message always wins and is used as given.
    EXPECT_EQ(diagnosticErrorText(denied, QStringLiteral("移动失败")),
              QStringLiteral("移动失败\nNSCocoaErrorDomain(512) \u2192 NSPOSIXErrorDomain(1)"));
    // An empty message that is passed still counts as a message: the headline is left blank and
    // the hint does not come back.
    EXPECT_EQ(diagnosticErrorText(denied, QString()),
              QStringLiteral("\nNSCocoaErrorDomain(512) \u2192 NSPOSIXErrorDomain(1)"));
}

TEST(ErrorText, OnlyTheOutermostDebugDescriptionIsShown)
{
    PlatformError inner(QString::fromLatin1(posix), 2, QStringLiteral("No such file"));
    // Set on the inner record, so that its text would turn up in the output if the whole chain
    // were searched for debug descriptions.
    inner.debugDescription = QStringLiteral("inner detail");
    PlatformError outer(QString::fromLatin1(cocoa), 4, QStringLiteral("不存在"));
    outer.underlying = std::make_shared<const PlatformError>(inner);

    const QString withoutDebug = diagnosticErrorText(outer);
    EXPECT_EQ(withoutDebug, QStringLiteral("不存在\nNSCocoaErrorDomain(4) \u2192 NSPOSIXErrorDomain(2)"));
    EXPECT_FALSE(withoutDebug.contains(QStringLiteral("inner detail")));

    const QString withDebug = diagnosticErrorText(outer.withDebugDescription(QStringLiteral("helper said no")));
    EXPECT_EQ(withDebug, QStringLiteral("不存在\nNSCocoaErrorDomain(4) \u2192 NSPOSIXErrorDomain(2)\nhelper said no"));
    // The debug text is the last line and no line break follows it.
    EXPECT_FALSE(withDebug.endsWith(QLatin1Char('\n')));
}
