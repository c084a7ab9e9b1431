/*
 * Turns the selected section into a page that can be loaded. The section's number picks a row of
 * the route table, the row's page type is looked up among the module's resources, and its inputs
 * are filled from the page context, from this object and from models made by registered factories.
 * The factories are shared by the whole process, while the models they make are held per
 * navigator. Each change of selection also counts a page as left and restarts a timer, which frees
 * memory once the selection rests.
 */
#include "App/Navigator.h"

#include "Platform/ProcessHeap.h"

#include <QFile>
#include <QMetaEnum>
#include <QQmlEngine>

namespace {

// Where the module keeps page files: a page type T lies at Views/T/T.qml, or at App/T.qml.
QUrl moduleFile(const QString &pageType)
{
    // The path starts with a colon, so putting "qrc" in front gives the URL of the same resource:
    // ":/qt/qml/…" becomes "qrc:/qt/qml/…". Views is tried before App, and a type found in neither
    // gives an invalid URL.
    static const QString root = QStringLiteral(":/qt/qml/Corvane/Corvane/");
    for (const QString &path :
         {root + QStringLiteral("Views/%1/%1.qml").arg(pageType), root + QStringLiteral("App/%1.qml").arg(pageType)}) {
        if (QFile::exists(path)) // text path: resource
            return QUrl(QStringLiteral("qrc") + path);
    }
    return {};
}

QHash<int, Navigator::ModelFactory> &modelFactories()
{
    // Built on first use, so a factory can be registered before any navigator exists. There is no
    // lock around it.
    static QHash<int, Navigator::ModelFactory> factories;
    return factories;
}

} // namespace

Navigator::Navigator(QObject *parent) : QObject(parent)
{
    // One shot: each rest of the selection gives one release, and only the next selection change
    // arms the timer again.
    m_release.setSingleShot(true);
    m_release.setInterval(releaseDelay);
    connect(&m_release, &QTimer::timeout, this, &Navigator::releaseLeftPages);
}

void Navigator::releaseLeftPages()
{
    // A burst release comes while the timer may still be running. Stopping it here avoids a second
    // release for the same pages; setSelection() starts it again afterwards.
    m_release.stop();
    m_leftPages = 0;
    // The order matters: collecting garbage first drops script objects that still hold compiled
    // types, trimming then discards the types, and only after both does the allocator have their
    // pages to give back. A navigator without a QML engine, as when made in plain C++, skips to
    // the last step.
    if (QQmlEngine *engine = qmlEngine(this)) {
        engine->collectGarbage();
        engine->trimComponentCache();
    }
    ProcessHeap::releaseFreePages();
    emit leftPagesReleased();
}

const QList<Navigator::Route> &Navigator::routes()
{
    using S = SidebarSection;
    using I = Input;
    // Row n must describe the section whose number is n, because route() indexes the table without
    // searching. A route that lists keptModel also needs the final true, or keptModel() answers
    // null for it.
    static const QList<Route> table = {
        {S::overview, "OverviewView", {I::scanController, I::resultsState, I::navigator, I::settings, I::onboarding}},
        {S::clean, "ResultsView", {I::scanController, I::cleanController, I::resultsState, I::settings}},
        {S::duplicates, "DuplicateFilesView", {I::settings, I::duplicateFiles}},
        {S::history, "HistoryView", {I::historyModel, I::cleanController}},
        {S::mailAttachments, "MailAttachmentsView", {I::pageModel, I::cleanController}},
        {S::trash, "TrashView", {I::keptModel}, true},
        {S::uninstaller, "UninstallerView", {I::pageModel, I::cleanController}},
        {S::updates, "UpdatesView", {I::pageModel}},
        {S::extensions, "ExtensionsView", {I::pageModel}},
        {S::monitor, "MonitorView", {I::monitor, I::settings}},
        {S::privacy, "PrivacyView", {I::pageModel, I::cleanController}},
        {S::menuBarPanel, "MenuBarPanelSettingsView", {I::settings}},
        {S::skin, "AppSkinSettingsView", {I::settings}},
        {S::rules, "ScanRulesView", {I::settings, I::scanController}},
        {S::spotlight, "SpotlightCleanupView", {I::keptModel, I::cleanController}, true},
        {S::timeMachine, "TimeMachineSnapshotView", {I::keptModel}, true},
        {S::aiTools, "AIToolsView", {I::keptModel, I::cleanController}, true},
        {S::iphoneBackups, "IPhoneBackupView", {I::keptModel, I::cleanController}, true},
    };
    return table;
}

const Navigator::Route &Navigator::route(SidebarSection section)
{
    return routes().at(qsizetype(section));
}

void Navigator::setSelection(const std::optional<SidebarSection> &section)
{
    // No selection and overview compare as different, although both show the overview page, so
    // going from one to the other still counts a page and emits the signal.
    if (m_selection == section)
        return;
    m_selection = section;
    // The page shown goes; what it built is released once the pages rest. Keys held on the
    // sidebar build every page they pass: the garbage of a few is released on the way, so that
    // it never adds up to that of every page.
    if (++m_leftPages >= releaseBurst)
        releaseLeftPages();
    // Starting a running timer begins its delay anew: changes at 0, 400 and 800 ms lead to one
    // release at 1800 ms. It is also started after a burst release, since the page being left now
    // is announced only by the signal below.
    m_release.start();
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
    return pageFile(pageType());
}

QList<Navigator::Input> Navigator::pageInputs() const
{
    return route(section()).inputs;
}

QString Navigator::inputName(Input input)
{
    // The enumerator's own spelling is the property name, so renaming an Input value also changes
    // the property that pages must declare.
    return QString::fromLatin1(QMetaEnum::fromType<Input>().valueToKey(int(input)));
}

// This is more than a read: each call retires the current page model and may make another, so it
// should be called once for each page built.
QVariantMap Navigator::pageProperties()
{
    // The page before goes first (the loader drops it before asking), then its model.
    if (m_pageModel)
        m_pageModel->deleteLater();
    // Deletion is deferred, so the pointer would not clear itself yet. Without this line a page
    // that takes no page model would leave the old one visible through pageModel().
    m_pageModel = nullptr;
    // The new model has to exist before the loop below, because inputValue() only reads
    // m_pageModel and does not create it.
    if (pageInputs().contains(Input::pageModel)) {
        if (const ModelFactory factory = modelFactories().value(int(section())))
            m_pageModel = factory(this);
    }
    QVariantMap properties;
    for (const Input input : pageInputs())
        properties.insert(inputName(input), inputValue(input));
    return properties;
}

QVariant Navigator::inputValue(Input input)
{
    // Null before a context is set and again once it is destroyed. Each shared input is then a
    // null pointer that still has its model's type, because both branches of the conditional share
    // that type.
    const PageContext *c = m_context;
    switch (input) {
    case Input::scanController:
        return QVariant::fromValue(c ? c->scanController() : nullptr);
    case Input::cleanController:
        return QVariant::fromValue(c ? c->cleanController() : nullptr);
    case Input::historyModel:
        return QVariant::fromValue(c ? c->historyModel() : nullptr);
    case Input::resultsState:
        return QVariant::fromValue(c ? c->resultsState() : nullptr);
    case Input::settings:
        return QVariant::fromValue(c ? c->settings() : nullptr);
    case Input::monitor:
        return QVariant::fromValue(c ? c->monitor() : nullptr);
    case Input::duplicateFiles:
        return QVariant::fromValue(c ? c->duplicateFiles() : nullptr);
    case Input::onboarding:
        return QVariant::fromValue(c ? c->onboarding() : nullptr);
    case Input::navigator:
        return QVariant::fromValue(this);
    case Input::keptModel:
        // Asking for this input is what creates the kept model on its first use.
        return QVariant::fromValue(keptModel(section()));
    case Input::pageModel:
        return QVariant::fromValue(m_pageModel.data());
    case Input::section:
        return sectionText();
    }
    return {};
}

void Navigator::setContext(PageContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    emit contextChanged();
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
    // The table holds guarded pointers, so a model that was destroyed elsewhere reads as null here
    // and is made again.
    if (QObject *existing = m_keptModels.value(int(section)))
        return existing;
    const ModelFactory factory = modelFactories().value(int(section));
    // Nothing is stored in this case, so a call after the factory has been registered succeeds.
    if (!factory)
        return nullptr;
    // The navigator is offered as parent; the model ends with it only if the factory uses that
    // parent.
    QObject *model = factory(this);
    m_keptModels.insert(int(section), model);
    return model;
}

QUrl Navigator::pageFile(const QString &pageType)
{
    return pageType.isEmpty() ? QUrl() : moduleFile(pageType);
}

void Navigator::setModelFactory(SidebarSection section, ModelFactory factory)
{
    // Affects models made from now on. Those a navigator already keeps stay as they are.
    if (factory)
        modelFactories().insert(int(section), std::move(factory));
    else
        modelFactories().remove(int(section));
}
