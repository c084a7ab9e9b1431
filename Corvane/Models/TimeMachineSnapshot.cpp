/*
 * Chooses the user message for a failed read or deletion of snapshots. The kind decides first, and
 * the cause is consulted only when the kind is a read. The diagnostics never enter the message, so
 * a caller that wants to show them must do so separately.
 */
#include "Models/TimeMachineSnapshot.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

QString TimeMachineSnapshotError::errorDescription() const
{
    switch (kind) {
    case Kind::read:
        switch (cause) {
        case ReadCause::snapperMissing:
            return localizedText(
                QStringLiteral("无法读取本地快照：未找到 snapper。本机的本地快照由 snapper 在 btrfs 卷上管理。"));
        case ReadCause::noSnapshotFileSystem:
            // The placeholder is filled after the lookup, so that the key stays the same for every
            // file system.
            return formatText(localizedText(QStringLiteral("无法读取本地快照：启动卷的文件系统（%@）不保存快照。")),
                              {fileSystem});
        case ReadCause::noConfiguration:
            return localizedText(
                QStringLiteral("无法读取本地快照：snapper 没有快照配置。请先为 btrfs 卷建立 snapper 配置。"));
        case ReadCause::serviceUnavailable:
            return localizedText(QStringLiteral(
                "无法读取本地快照：snapper 的系统服务未运行（snapperd 或系统 D-Bus 不可用）。请启动该服务后重试。"));
        case ReadCause::notPermitted:
            return localizedText(QStringLiteral("无法读取本地快照：本账户无权读取 snapper 的快照。请在 snapper "
                                                "配置中用 ALLOW_USERS 或 ALLOW_GROUPS 允许本账户后重试。"));
        case ReadCause::failed:
            // Leaves only the inner switch and so arrives at the general read message below it,
            // which a cause outside the enumerators would reach too.
            break;
        }
        return localizedText(QStringLiteral("无法读取本地快照：snapper 未能列出快照。请查看诊断信息后重试。"));
    case Kind::invalidData:
        return localizedText(QStringLiteral("快照数据无法识别，未执行删除。"));
    case Kind::changed:
        return localizedText(QStringLiteral("快照列表已变化，或所选项是最近一次快照。请刷新后重试。"));
    case Kind::cancelled:
        return localizedText(QStringLiteral("已取消管理员授权。"));
    case Kind::timedOut:
        // A timeout leaves the outcome open, so the text asks for a refresh and not for another
        // deletion.
        return localizedText(QStringLiteral("操作等待超时，结果尚未确认。请刷新检查，勿立即重复删除。"));
    case Kind::deletion:
        return localizedText(QStringLiteral("无法删除本地快照，请刷新检查状态。"));
    }
    return {};
}
