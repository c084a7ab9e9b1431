/*
 * Holds the display texts of the monitor's enums and the split of its modules into metric and
 * extra ones. Each text is looked up by its Chinese source string on every call, so nothing is
 * cached here. The metric set is the single base for the split: the group of a module, the default
 * menu-bar set and the list of extra modules all derive from it.
 */
#include "Models/MonitorEnums.h"

#include "Foundation/Localization.h"

namespace {
// The literals are UTF-8 and serve as lookup keys, so editing one also changes which translation
// is found.
QString text(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}
} // namespace

QString title(MenuBarMetric metric)
{
    // No default branch, so compilers can warn when a metric has no title.
    switch (metric) {
    case MenuBarMetric::cpu:
        return text("CPU 使用率 + 下行速率");
    case MenuBarMetric::memory:
        return text("内存占用");
    case MenuBarMetric::storage:
        return text("可用存储");
    case MenuBarMetric::power:
        return text("功耗");
    case MenuBarMetric::vpn:
        return text("VPN 累计流量");
    case MenuBarMetric::network:
        return text("网络上下行速率");
    }
    // Only a value outside the enum gets here and yields an empty string; the other switches end
    // the same way.
    return {};
}

QString subtitle(MenuBarMetric metric)
{
    switch (metric) {
    case MenuBarMetric::cpu:
        return text("显示 CPU 占用百分比和当前下行速度");
    case MenuBarMetric::memory:
        return text("显示内存占用百分比（不含可回收缓存）");
    case MenuBarMetric::storage:
        return text("显示启动磁盘可用空间，低于提醒阈值时出现警告图标");
    case MenuBarMetric::power:
        return text("显示当前功耗（瓦）：笔记本读电池放电（整机），台式机读处理器封装的 RAPL 计数器");
    case MenuBarMetric::vpn:
        return text("显示 VPN 自统计起点起的累计下行 / 上行流量");
    case MenuBarMetric::network:
        return text("显示当前上下行速率");
    }
    return {};
}

QString title(PanelStyle style)
{
    switch (style) {
    case PanelStyle::cards:
        return text("卡片");
    case PanelStyle::ring:
        return text("环形仪表");
    case PanelStyle::list:
        return text("原生列表");
    case PanelStyle::compact:
        return text("紧凑胶囊");
    }
    return {};
}

QString subtitle(PanelStyle style)
{
    switch (style) {
    case PanelStyle::cards:
        return text("每个指标一张卡片，分区清楚，面板最高");
    case PanelStyle::ring:
        return text("CPU 环形仪表 + 网络/内存/存储副栏");
    case PanelStyle::list:
        return text("分隔线分区的原生列表，克制耐看");
    case PanelStyle::compact:
        return text("三个指标胶囊 + 一行网络，最省高度");
    }
    return {};
}

QString title(MonitorModule module)
{
    switch (module) {
    case MonitorModule::storage:
        return text("存储");
    case MonitorModule::memory:
        return text("内存");
    case MonitorModule::cpu:
        return text("CPU");
    case MonitorModule::network:
        return text("网络");
    case MonitorModule::power:
        return text("功耗");
    case MonitorModule::vpn:
        return text("VPN 流量");
    case MonitorModule::trends:
        return text("实时趋势");
    case MonitorModule::memoryDetails:
        return text("内存详情");
    case MonitorModule::processes:
        return text("占用排行");
    case MonitorModule::diskActivity:
        return text("磁盘活动");
    case MonitorModule::battery:
        return text("电池与电源");
    case MonitorModule::networkDetails:
        return text("网络详情");
    case MonitorModule::systemInfo:
        return text("系统摘要");
    }
    return {};
}

// Whatever is not in the metric set counts as extra, so a newly added module is extra until it is
// listed there: `cpu` gives metric, `battery` gives extra.
MonitorModuleGroup group(MonitorModule module)
{
    return metricModules().contains(module) ? MonitorModuleGroup::metric : MonitorModuleGroup::extra;
}

const QSet<MonitorModule> &metricModules()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const QSet<MonitorModule> modules{MonitorModule::storage, MonitorModule::memory, MonitorModule::cpu,
                                             MonitorModule::network, MonitorModule::power,  MonitorModule::vpn};
    return modules;
}

const QSet<MonitorModule> &defaultMenuBarModules()
{
    // Returns the very same set, so a change to the metric modules changes the default too.
    return metricModules();
}

QList<MonitorModule> extraModules(const QSet<MonitorModule> &chosen)
{
    QList<MonitorModule> out;
    // Walks the enum's cases rather than `chosen`, because a QSet has no fixed order. Choosing
    // battery, cpu and trends gives trends, then battery; cpu drops out as a metric.
    for (const MonitorModule module : allCases<MonitorModule>())
        if (chosen.contains(module) && group(module) == MonitorModuleGroup::extra)
            out.append(module);
    return out;
}
