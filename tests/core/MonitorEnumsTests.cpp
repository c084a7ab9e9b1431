/*
 * Pins the raw texts, case order, grouping and Chinese display texts of the monitor enums and
 * ResultFilter. The texts helper walks allCases and turns each value into its raw text, so one
 * comparison covers both spelling and order. Parsing is checked in the other direction, through
 * fromRawValue and enumFromJson.
 */
#include "Models/MonitorEnums.h"
#include "Models/ResultFilter.h"

#include <gtest/gtest.h>

#include <vector>

// Returns the raw texts in allCases order, so adding, dropping, renaming or moving a case fails
// the comparison with the literal list.
template <typename E>
std::vector<QString> texts()
{
    std::vector<QString> out;
    for (const E value : allCases<E>())
        out.push_back(rawValue(value));
    return out;
}

TEST(ResultFilter, ParsesOnlyExactTexts)
{
    EXPECT_EQ(texts<ResultFilter>(), (std::vector<QString>{"all", "selected", "safe", "caution"}));
    EXPECT_EQ(fromRawValue<ResultFilter>(u"caution"), ResultFilter::caution);
    // Near misses must give nullopt: parsing neither folds case nor falls back to a default.
    for (const char *text : {"All", "Safe", "", "danger"})
        EXPECT_EQ(fromRawValue<ResultFilter>(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(MonitorEnums, CasesInOrderAndExactParsing)
{
    EXPECT_EQ(texts<MenuBarMetric>(), (std::vector<QString>{"cpu", "memory", "storage", "power", "vpn", "network"}));
    EXPECT_EQ(texts<PanelStyle>(), (std::vector<QString>{"cards", "ring", "list", "compact"}));
    EXPECT_EQ(texts<MonitorModule>(),
              (std::vector<QString>{"storage", "memory", "cpu", "network", "power", "vpn", "trends", "memoryDetails",
                                    "processes", "diskActivity", "battery", "networkDetails", "systemInfo"}));
    EXPECT_EQ(fromRawValue<MenuBarMetric>(u"memory"), MenuBarMetric::memory);
    EXPECT_EQ(fromRawValue<MenuBarMetric>(u"Memory"), std::nullopt);
    EXPECT_EQ(fromRawValue<MenuBarMetric>(u""), std::nullopt);
    EXPECT_EQ(fromRawValue<PanelStyle>(u"Cards"), std::nullopt);
    EXPECT_EQ(fromRawValue<MonitorModule>(u"memorydetails"), std::nullopt);
    EXPECT_EQ(enumFromJson<MonitorModule>(QJsonValue("networkDetails")), MonitorModule::networkDetails);
}

TEST(MonitorEnums, MetricModulesAndExtras)
{
    const QSet<MonitorModule> metrics{MonitorModule::storage, MonitorModule::memory, MonitorModule::cpu,
                                      MonitorModule::network, MonitorModule::power,  MonitorModule::vpn};
    EXPECT_EQ(metricModules(), metrics);
    EXPECT_EQ(defaultMenuBarModules(), metrics);
    // Checked both ways: each metric is in the set, and no other module claims the metric group.
    for (const MonitorModule module : allCases<MonitorModule>())
        EXPECT_EQ(group(module) == MonitorModuleGroup::metric, metrics.contains(module))
            << rawValue(module).toStdString();

    // The cpu is dropped as a metric. The rest come out in allCases order, trends before battery,
    // not in the order passed.
    EXPECT_EQ(extraModules({MonitorModule::battery, MonitorModule::cpu, MonitorModule::trends}),
              (QList<MonitorModule>{MonitorModule::trends, MonitorModule::battery}));
    EXPECT_TRUE(extraModules(defaultMenuBarModules()).isEmpty());
}

TEST(MonitorEnums, DisplayTexts)
{
    EXPECT_EQ(title(MenuBarMetric::cpu), "CPU 使用率 + 下行速率");
    EXPECT_EQ(subtitle(MenuBarMetric::vpn), "显示 VPN 自统计起点起的累计下行 / 上行流量");
    EXPECT_EQ(title(PanelStyle::compact), "紧凑胶囊");
    EXPECT_EQ(subtitle(PanelStyle::ring), "CPU 环形仪表 + 网络/内存/存储副栏");
    EXPECT_EQ(title(MonitorModule::vpn), "VPN 流量");
    EXPECT_EQ(title(MonitorModule::systemInfo), "系统摘要");
}
