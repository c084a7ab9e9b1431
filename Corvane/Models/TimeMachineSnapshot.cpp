#include "Models/TimeMachineSnapshot.h"

#include "Foundation/Localization.h"

QString TimeMachineSnapshotError::errorDescription() const
{
    switch (kind) {
    case Kind::read:
        switch (cause) {
        case ReadCause::snapperMissing:
            return localizedText(
                QStringLiteral("无法读取本地快照：未找到 snapper。本机的本地快照由 snapper 在 btrfs 卷上管理。"));
        case ReadCause::noConfiguration:
            return localizedText(
                QStringLiteral("无法读取本地快照：snapper 没有快照配置。请先为 btrfs 卷建立 snapper 配置。"));
        case ReadCause::failed:
            break;
        }
        return localizedText(QStringLiteral("无法读取本地快照，请确认本账户有权读取 snapper 的快照配置后重试。"));
    case Kind::invalidData:
        return localizedText(QStringLiteral("快照数据无法识别，未执行删除。"));
    case Kind::changed:
        return localizedText(QStringLiteral("快照列表已变化，或所选项是最近一次快照。请刷新后重试。"));
    case Kind::cancelled:
        return localizedText(QStringLiteral("已取消管理员授权。"));
    case Kind::timedOut:
        return localizedText(QStringLiteral("操作等待超时，结果尚未确认。请刷新检查，勿立即重复删除。"));
    case Kind::deletion:
        return localizedText(QStringLiteral("无法删除本地快照，请刷新检查状态。"));
    }
    return {};
}
