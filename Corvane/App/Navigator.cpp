#include "App/Navigator.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

QHash<QString, QUrl> scanModuleFiles()
{
    QHash<QString, QUrl> files;
    QDirIterator it(QStringLiteral(":/qt/qml/Corvane"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString type = QFileInfo(path).completeBaseName();
        if (!files.contains(type))
            files.insert(type, QUrl(QStringLiteral("qrc") + path));
    }
    return files;
}

QHash<int, Navigator::ModelFactory> &modelFactories()
{
    static QHash<int, Navigator::ModelFactory> factories;
    return factories;
}

} // namespace

Navigator::Navigator(QObject *parent) : QObject(parent) { }

const QList<Navigator::Route> &Navigator::routes()
{
    using S = SidebarSection;
    const QString scanController = QStringLiteral("scanController");
    const QString cleanController = QStringLiteral("cleanController");
    const QString historyModel = QStringLiteral("historyModel");
    const QString resultsState = QStringLiteral("resultsState");
    const QString settings = QStringLiteral("settings");
    const QString keptModel = QStringLiteral("keptModel");
    static const QList<Route> table = {
        {S::overview, "OverviewView",
         {scanController, resultsState, QStringLiteral("navigator"), settings, QStringLiteral("onboarding")}},
        {S::clean, "ResultsView", {scanController, cleanController, resultsState, settings, QStringLiteral("shell")}},
        {S::duplicates, "DuplicateFilesView", {settings, QStringLiteral("duplicateFiles")}},
        {S::history, "HistoryView", {historyModel, cleanController}},
        {S::mailAttachments, "MailAttachmentsView", {scanController}},
        {S::trash, "TrashView", {keptModel}, true},
        {S::uninstaller, "CommandLineUninstallerPage", {cleanController}},
        {S::updates, "UpdatesView", {}},
        {S::extensions, "ExtensionsView", {}},
        {S::monitor, "MonitorView", {QStringLiteral("monitor"), settings}},
        {S::privacy, "PrivacyView", {scanController}},
        {S::menuBarPanel, "MenuBarPanelSettingsView", {settings}},
        {S::skin, "AppSkinSettingsView", {settings}},
        {S::rules, "ScanRulesView", {settings, scanController}},
        {S::spotlight, "SpotlightCleanupView", {keptModel, scanController}, true},
        {S::timeMachine, "TimeMachineSnapshotView", {keptModel}, true},
        {S::aiTools, "AIToolsView", {keptModel, scanController}, true},
        {S::iphoneBackups, "IPhoneBackupView", {keptModel, scanController}, true},
    };
    return table;
}

const Navigator::Route &Navigator::route(SidebarSection section)
{
    return routes().at(qsizetype(section));
}

void Navigator::setSelection(const std::optional<SidebarSection> &section)
{
    if (m_selection == section)
        return;
    m_selection = section;
    emit selectionChanged();
}

void Navigator::setSelectionText(const QString &text)
{
    if (text.isEmpty()) {
        setSelection(std::nullopt);
        return;
    }
    if (const auto section = fromRawValue<SidebarSection>(text))
        setSelection(*section);
}

QUrl Navigator::pageUrl() const
{
    const QUrl file = pageFile(pageType());
    return file.isValid() ? file : placeholderUrl();
}

QStringList Navigator::pageInputs() const
{
    if (isPlaceholder())
        return {QStringLiteral("section")};
    return route(section()).inputs;
}

QObject *Navigator::keptModel(const QString &section)
{
    const auto parsed = fromRawValue<SidebarSection>(section);
    return parsed ? keptModel(*parsed) : nullptr;
}

QObject *Navigator::keptModel(SidebarSection section)
{
    if (!route(section).keepsModel)
        return nullptr;
    if (QObject *existing = m_keptModels.value(int(section)))
        return existing;
    const ModelFactory factory = modelFactories().value(int(section));
    if (!factory)
        return nullptr;
    QObject *model = factory(this);
    m_keptModels.insert(int(section), model);
    return model;
}

QUrl Navigator::pageFile(const QString &pageType)
{
    static const QHash<QString, QUrl> files = scanModuleFiles();
    return files.value(pageType);
}

QUrl Navigator::placeholderUrl()
{
    static const QUrl url = pageFile(QStringLiteral("PlaceholderPage"));
    return url;
}

void Navigator::setModelFactory(SidebarSection section, ModelFactory factory)
{
    if (factory)
        modelFactories().insert(int(section), std::move(factory));
    else
        modelFactories().remove(int(section));
}
