/*
 * Turns the helper daemon's numeric reply codes into errors that carry a kind, a localized message
 * and diagnostics. A fixed table indexed by the code supplies kind and message key, and one
 * factory localizes the key and builds the value.
 */
#include "Models/SpotlightIndexError.h"

#include "Foundation/Localization.h"

namespace {

struct StatusRow
{
    SpotlightIndexError::Kind kind;
    const char *key;
};

using K = SpotlightIndexError::Kind;

// The position of a row is the reply code, so rows must not be reordered, and their order differs
// from that of Kind. Code 2, for example, gives busy and code 6 gives missingIndex.
constexpr StatusRow statusRows[] = {
    {K::operationFailed, "无法读取 locate 索引占用。"},
    {K::operationFailed, "无法读取 locate 索引占用。"},
    {K::busy, "辅助读取正在忙，请稍后重试。"},
    {K::versionMismatch, "辅助程序版本不匹配，请停用后重新启用辅助读取。"},
    {K::notPermitted, "系统拒绝访问索引（Operation not permitted），可能受 AppArmor 或 SELinux "
                      "等安全策略限制；管理员权限不保证可以读取。"},
    {K::permissionDenied, "索引文件访问被拒绝。请检查管理员授权。"},
    {K::missingIndex, "未找到 locate 索引数据库（/var/lib/plocate/plocate.db 或 /var/lib/mlocate/mlocate.db）。"},
    {K::timedOut, "读取索引占用超时，请稍后重试。"},
    {K::helperConnection,
     "辅助读取连接失败，请在终端运行 systemctl status com.quellmarch.corva.indrova.socket 查看辅助服务的状态。"},
};

} // namespace

QString SpotlightIndexError::errorDescription() const
{
    // Only an absent message falls back to the generic text; one that is present but empty is
    // returned as it is.
    return message ? *message : localizedText(QStringLiteral("locate 索引操作失败。"));
}

SpotlightIndexError SpotlightIndexError::forStatusCode(uint8_t code, const QString &diagnostics)
{
    // Nine rows cover codes 0 to 8, so code 9 or 255 takes row 1 instead of reading past the
    // table.
    const StatusRow &row = code < std::size(statusRows) ? statusRows[code] : statusRows[1];
    return make(row.kind, row.key, diagnostics);
}

SpotlightIndexError SpotlightIndexError::make(Kind kind, const char *key, std::optional<QString> diagnostics)
{
    return SpotlightIndexError{localizedText(QString::fromUtf8(key)), std::move(diagnostics), kind};
}
