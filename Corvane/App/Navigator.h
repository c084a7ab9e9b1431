#pragma once

#include "Models/SidebarSection.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The main window's page selection and the one table of its pages. One navigator per main
// window: the sidebar, the overview page and the onboarding exits set `selection`; the
// root view builds the page that `pageUrl` names with the inputs that `pageInputs` lists.
//
// A page is a QML file of the Corvane module named after its type (OverviewView.qml …)
// anywhere below the module; until it exists the section shows PlaceholderPage. A page
// declares a required property for each of its inputs:
//   scanController, cleanController, historyModel, resultsState, settings, monitor,
//   duplicateFiles, onboarding, shell — the shared objects;
//   navigator — this object (pages that switch pages);
//   keptModel — the model the window keeps for the page's section (keptModel());
//   section   — the section's raw value (the placeholder).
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
    Q_PROPERTY(bool isPlaceholder READ isPlaceholder NOTIFY selectionChanged)
    Q_PROPERTY(QStringList pageInputs READ pageInputs NOTIFY selectionChanged)

public:
    struct Route
    {
        SidebarSection section;
        const char *pageType;
        QStringList inputs;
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
    bool isPlaceholder() const { return !pageFile(pageType()).isValid(); }
    QStringList pageInputs() const;

    // The model this window keeps for a section (created on first use, released with the
    // navigator); null for sections whose pages own their models, and until the section's
    // model has a factory.
    Q_INVOKABLE QObject *keptModel(const QString &section);
    QObject *keptModel(SidebarSection section);

    // The file of a page type in the module's resources; invalid when there is none.
    static QUrl pageFile(const QString &pageType);
    static QUrl placeholderUrl();

    // Where the kept models come from; a null factory removes one (tests).
    static void setModelFactory(SidebarSection section, ModelFactory factory);

signals:
    void selectionChanged();

private:
    std::optional<SidebarSection> m_selection = SidebarSection::overview;
    QHash<int, QPointer<QObject>> m_keptModels;
};
