#pragma once

#include "Foundation/EnumText.h"

#include <QList>
#include <QSet>
#include <QString>

// The one figure the menu-bar label shows.
enum class MenuBarMetric { cpu, memory, storage, power, vpn, network };

template <>
struct EnumTraits<MenuBarMetric>
{
    static constexpr std::array<std::pair<MenuBarMetric, const char *>, 6> cases{{
        {MenuBarMetric::cpu, "cpu"},
        {MenuBarMetric::memory, "memory"},
        {MenuBarMetric::storage, "storage"},
        {MenuBarMetric::power, "power"},
        {MenuBarMetric::vpn, "vpn"},
        {MenuBarMetric::network, "network"},
    }};
};

// Layouts of the drop-down panel.
enum class PanelStyle { cards, ring, list, compact };

template <>
struct EnumTraits<PanelStyle>
{
    static constexpr std::array<std::pair<PanelStyle, const char *>, 4> cases{{
        {PanelStyle::cards, "cards"},
        {PanelStyle::ring, "ring"},
        {PanelStyle::list, "list"},
        {PanelStyle::compact, "compact"},
    }};
};

// Cards and modules of the monitor page and the drop-down panel.
enum class MonitorModule {
    storage,
    memory,
    cpu,
    network,
    power,
    vpn,
    trends,
    memoryDetails,
    processes,
    diskActivity,
    battery,
    networkDetails,
    systemInfo,
};

template <>
struct EnumTraits<MonitorModule>
{
    static constexpr std::array<std::pair<MonitorModule, const char *>, 13> cases{{
        {MonitorModule::storage, "storage"},
        {MonitorModule::memory, "memory"},
        {MonitorModule::cpu, "cpu"},
        {MonitorModule::network, "network"},
        {MonitorModule::power, "power"},
        {MonitorModule::vpn, "vpn"},
        {MonitorModule::trends, "trends"},
        {MonitorModule::memoryDetails, "memoryDetails"},
        {MonitorModule::processes, "processes"},
        {MonitorModule::diskActivity, "diskActivity"},
        {MonitorModule::battery, "battery"},
        {MonitorModule::networkDetails, "networkDetails"},
        {MonitorModule::systemInfo, "systemInfo"},
    }};
};

// A module is a metric card or an extra module.
enum class MonitorModuleGroup { metric, extra };

// Display texts, translated on every read.
QString title(MenuBarMetric metric);
QString subtitle(MenuBarMetric metric);
QString title(PanelStyle style);
QString subtitle(PanelStyle style);
QString title(MonitorModule module);

MonitorModuleGroup group(MonitorModule module);

// The six metric modules; also the default module set of the menu-bar item.
const QSet<MonitorModule> &metricModules();
const QSet<MonitorModule> &defaultMenuBarModules();

// The chosen modules outside the metric set, in declaration order.
QList<MonitorModule> extraModules(const QSet<MonitorModule> &chosen);
