/*
 * Translates between the raw names that views pass around and the MonitorModule cases, and
 * supplies the title, symbol and group shown for a module. Name lists that come in pass through
 * parsed(), so unknown names and duplicates are gone before anything is counted or switched. No
 * state is kept here: toggled() returns a new list, which the caller has to store.
 */
#include "ViewModels/MonitorModuleCatalog.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

#include <QVariantMap>

namespace {

// {"cpu", "cpu", "x"} gives one module, as the set merges duplicates and a name without a case is
// skipped. The set has no order, so a caller that returns names must restore one.
QSet<MonitorModule> parsed(const QStringList &names)
{
    QSet<MonitorModule> modules;
    for (const QString &name : names)
        if (const auto module = fromRawValue<MonitorModule>(name))
            modules.insert(*module);
    return modules;
}

} // namespace

// Modules may share a symbol, as memory and memoryDetails do, so a symbol does not identify a
// module.
QString MonitorModuleCatalog::symbol(MonitorModule module)
{
    switch (module) {
    case MonitorModule::storage:
        return QStringLiteral("internaldrive");
    case MonitorModule::memory:
        return QStringLiteral("memorychip");
    case MonitorModule::cpu:
        return QStringLiteral("cpu");
    case MonitorModule::network:
        return QStringLiteral("network");
    case MonitorModule::power:
        return QStringLiteral("bolt");
    case MonitorModule::vpn:
        return QStringLiteral("lock.shield");
    case MonitorModule::trends:
        return QStringLiteral("chart.xyaxis.line");
    case MonitorModule::memoryDetails:
        return QStringLiteral("memorychip");
    case MonitorModule::processes:
        return QStringLiteral("cpu");
    case MonitorModule::diskActivity:
        return QStringLiteral("internaldrive");
    case MonitorModule::battery:
        return QStringLiteral("battery.100percent");
    case MonitorModule::networkDetails:
        return QStringLiteral("network");
    case MonitorModule::systemInfo:
        return QStringLiteral("desktopcomputer");
    }
    return {};
}

QString MonitorModuleCatalog::title(const QString &module)
{
    const auto parsedModule = fromRawValue<MonitorModule>(module);
    // The leading :: reaches the free title() for the enum; the plain name would find only this
    // class's member.
    return parsedModule ? ::title(*parsedModule) : QString();
}

QString MonitorModuleCatalog::symbol(const QString &module)
{
    const auto parsedModule = fromRawValue<MonitorModule>(module);
    return parsedModule ? symbol(*parsedModule) : QString();
}

// The members are raw values, so they can be passed back to title(), symbol() and toggled(). The
// lists are written by hand: a new module shows up in no group until it is added to one.
QVariantList MonitorModuleCatalog::groups()
{
    using M = MonitorModule;
    const auto group = [](const char *title, const char *subtitle, std::initializer_list<M> members) {
        QStringList names;
        for (M member : members)
            names << rawValue(member);
        return QVariantMap{{QStringLiteral("title"), localizedText(QString::fromUtf8(title))},
                           {QStringLiteral("subtitle"), localizedText(QString::fromUtf8(subtitle))},
                           {QStringLiteral("members"), names}};
    };
    return {
        group("基础指标", "日常使用", {M::storage, M::memory, M::cpu, M::network, M::power, M::vpn}),
        group("性能与趋势", "深入了解占用", {M::trends, M::memoryDetails, M::processes, M::diskActivity}),
        group("设备与连接", "电源及系统", {M::battery, M::networkDetails, M::systemInfo}),
    };
}

QString MonitorModuleCatalog::countText(const QStringList &chosen)
{
    return formatText(localizedText(QStringLiteral("已显示 %lld / %lld 项")),
                      {qint64(parsed(chosen).size()), qint64(EnumTraits<MonitorModule>::cases.size())});
}

QStringList MonitorModuleCatalog::toggled(const QStringList &chosen, const QString &module, bool on)
{
    QSet<MonitorModule> modules = parsed(chosen);
    // insert() returns an iterator and remove() a bool, so both are cast to void to give the two
    // branches one type. An unknown module changes nothing.
    if (const auto parsedModule = fromRawValue<MonitorModule>(module))
        on ? void(modules.insert(*parsedModule)) : void(modules.remove(*parsedModule));
    QStringList names;
    // Walking the cases instead of the set gives the result a fixed order, whatever order `chosen`
    // had.
    for (const auto &[value, name] : EnumTraits<MonitorModule>::cases)
        if (modules.contains(value))
            names << QString::fromLatin1(name);
    return names;
}
