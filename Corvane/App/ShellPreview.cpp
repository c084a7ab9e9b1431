#include "App/ShellPreview.h"

#include "Models/RuleCatalog.h"
#include "Platform/UserDefaults.h"

#include <QFile>
#include <QQmlEngine>

namespace {

ScanRule previewRule(const QString &id, const QString &title, const QString &pattern, JunkCategory category)
{
    ScanRule rule;
    rule.id = id;
    rule.title = title;
    rule.category = category;
    rule.risk = Risk::safe;
    rule.requirement = RuleRequirement::none;
    rule.includes = {pattern};
    rule.reason = title;
    rule.defaultEnabled = true;
    return rule;
}

} // namespace

ShellPreview::ShellPreview(QObject *parent) : QObject(parent), m_defaults(std::make_unique<UserDefaults>()) { }

// Defined here because the header only forward-declares UserDefaults, and the unique_ptr needs the
// full type to delete it.
ShellPreview::~ShellPreview() = default;

// QML calls this before it assigns properties or evaluates bindings, so the constant shell
// property is already set when a binding first reads it.
void ShellPreview::classBegin()
{
    RuleCatalog catalog;
    catalog.version = 1;
    catalog.rules = {
        previewRule(QStringLiteral("preview.cache"), QStringLiteral("应用缓存"), QStringLiteral("~/.cache/corvane-preview/*"),
                    JunkCategory::cache),
        previewRule(QStringLiteral("preview.logs"), QStringLiteral("日志与诊断"),
                    QStringLiteral("~/Library/Logs/corvane-preview/*"), JunkCategory::log),
    };
    const QString rulesPath = m_folder.filePath(QStringLiteral("Rules.json"));
    QFile file(rulesPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(catalog.encode());
    file.close();

    ScanModel::Environment environment;
    environment.rulesPath = rulesPath;
    environment.historyFileURL = m_folder.filePath(QStringLiteral("operations.json"));
    // Fixed figures, so pictures do not vary with the machine's disk.
    environment.volumeInfo = [] { return VolumeInfo{500'000'000'000, 180'000'000'000}; };

    AppShell::Options options;
    // A raw pointer: the settings stay owned by this object.
    options.defaults = m_defaults.get();
    options.scanEnvironment = environment;
    options.probe = FullDiskAccessProbe([](const QString &) { return false; }, [](const QString &) { return false; });
    options.allowTray = false;
    options.endPreviewCopies = false;
    m_shell = std::make_unique<AppShell>(qmlEngine(this), options);
}
