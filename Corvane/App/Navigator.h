#pragma once

#include "App/PageContext.h"
#include "Models/SidebarSection.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

// The main window's page selection and the one table of its pages. One navigator per main
// window: the sidebar, the overview page and the onboarding exits set `selection`; the
// root view builds the page that `pageUrl` names with the values of `pageProperties()`.
//
// A page is a QML file of the Corvane module named after its type (OverviewView.qml …)
// anywhere below the module. A page declares a required property for each input its route
// lists, named as the input (see Input); the values come typed from the page context, from this object and from the
// section's kept model. Pages reach nothing else of the application: what a page asks of
// the window it asks by a signal, which the root view answers.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Raw value of the selected section; empty when nothing is selected.
    Q_PROPERTY(QString selection READ selectionText WRITE setSelectionText NOTIFY selectionChanged)
    // The section shown: the selection, overview when there is none.
    Q_PROPERTY(QString section READ sectionText NOTIFY selectionChanged)
    Q_PROPERTY(QString pageType READ pageType NOTIFY selectionChanged)
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY selectionChanged)
    // Where the shared inputs come from; set once, before the first page is built.
    Q_PROPERTY(PageContext *context READ context WRITE setContext NOTIFY contextChanged)

public:
    // A page's inputs, each named as the page's required property that receives it.
    enum class Input {
        // the shared models (PageContext)
        scanController,
        cleanController,
        historyModel,
        resultsState,
        settings,
        monitor,
        duplicateFiles,
        onboarding,
        navigator, // this object (pages that switch pages)
        keptModel, // the model the window keeps for the page's section (keptModel())
        pageModel, // a new model for each showing of the page (pageModel())
        section,   // the section's raw value (the placeholder)
    };
    Q_ENUM(Input)

    struct Route
    {
        SidebarSection section;
        const char *pageType;
        QList<Input> inputs;
        bool keepsModel = false; // the window keeps the page's model while it lives
    };
    using ModelFactory = std::function<QObject *(QObject *parent)>;

    explicit Navigator(QObject *parent = nullptr);

    // Every section's page, in section order.
    static const QList<Route> &routes();
    static const Route &route(SidebarSection section);

    const std::optional<SidebarSection> &selection() const { return m_selection; }
    void setSelection(const std::optional<SidebarSection> &section);
    QString selectionText() const { return m_selection ? rawValue(*m_selection) : QString(); }
    // An empty text clears the selection; a text that names no section is ignored.
    void setSelectionText(const QString &text);

    SidebarSection section() const { return m_selection.value_or(SidebarSection::overview); }
    QString sectionText() const { return rawValue(section()); }
    QString pageType() const { return QString::fromLatin1(route(section()).pageType); }
    QUrl pageUrl() const;
    // The inputs of the page shown.
    QList<Input> pageInputs() const;
    // The name of the page property an input goes to.
    static QString inputName(Input input);
    // The initial properties of the page shown: each of its inputs by name, typed.
    Q_INVOKABLE QVariantMap pageProperties();

    PageContext *context() const { return m_context; }
    void setContext(PageContext *context);

    // The model this window keeps for a section (created on first use, released with the
    // navigator); null for sections whose models are not kept, and until the section's
    // model has a factory.
    Q_INVOKABLE QObject *keptModel(const QString &section);
    QObject *keptModel(SidebarSection section);
    // The model of the page shown, for pages that take a new one each time they are shown
    // (a new page starts afresh): made by the section's factory when the page's properties
    // are asked for, released when the next page's are. Null for other pages and until the
    // section's model has a factory.
    QObject *pageModel() const { return m_pageModel; }

    // The file of a page type in the module's resources; invalid when there is none.
    static QUrl pageFile(const QString &pageType);

    // Where the kept models and the page models come from; the shell registers them. A null
    // factory removes one (tests).
    static void setModelFactory(SidebarSection section, ModelFactory factory);

    // What the pages left behind built, released once the selection has rested for
    // releaseDelay: the script heap's garbage, the engine's compiled types that no living
    // object uses, and the allocator's free pages. A page shown again is compiled anew from
    // the module's cached code. Runs on its own after every page change, and at once when
    // keys run through releaseBurst pages without a rest; tests call it.
    void releaseLeftPages();
    static constexpr std::chrono::milliseconds releaseDelay{1000};
    static constexpr int releaseBurst = 4;

signals:
    void selectionChanged();
    void contextChanged();
    // releaseLeftPages() ran.
    void leftPagesReleased();

private:
    QVariant inputValue(Input input);

    std::optional<SidebarSection> m_selection = SidebarSection::overview;
    QPointer<PageContext> m_context;
    QHash<int, QPointer<QObject>> m_keptModels;
    QPointer<QObject> m_pageModel;
    QTimer m_release;
    // Pages left since the last release.
    int m_leftPages = 0;
};
