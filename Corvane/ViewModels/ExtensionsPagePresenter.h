#pragma once

#include "ViewModels/ExtensionsModel.h"
#include "ViewModels/OncePerTurn.h"
#include "ViewModels/RecordListModel.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One row of the extensions list: a purpose group's header, or an extension of an open group.
struct ExtensionListRow
{
    bool isGroup = false;
    ExtensionPurpose purpose = ExtensionPurpose::other;
    // Group: its counts and whether it is collapsed.
    int count = 0;
    int enabledCount = 0;
    bool collapsed = false;
    // Extension: the item, whether its details show and whether its switch is under way.
    AppExtension item;
    bool expanded = false;
    bool pending = false;

    bool operator==(const ExtensionListRow &) const = default;

    enum Role {
        KeyRole = Qt::UserRole + 1,
        KindRole, // "group" or "item"
        PurposeRole,
        TitleRole,  // group: the purpose's title; item: the name
        SymbolRole, // group: the purpose's symbol
        TintRole,   // group: the palette name of the symbol's colour
        CountTextRole,
        CollapsedRole,
        HelpTextRole, // "展开 %@" / "折叠 %@"
        IdRole,
        HostRole,
        VersionRole,
        PathRole,
        EnabledRole,
        ExpandedRole,
        PendingRole,
        StateTextRole,
        DescriptionRole,
    };
};

// What the extensions page shows, worked out from its model: the block in view (loading
// card, empty card, list), the search row with its counter, the counts, the note, and the
// rows of the open groups. Holds the page's own state: collapsed purposes, extensions with
// their details open, and the extension whose switch was asked for. The model's changes are
// gathered into one update per event-loop turn, which works out the rows and every value the
// page reads from one reading of the model; what the page asks for publishes at once.
class ExtensionsPagePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ExtensionsModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(RecordListModel *rows READ rows CONSTANT)
    // "loading", "empty" or "list"
    Q_PROPERTY(QString listState READ listState NOTIFY changed)
    Q_PROPERTY(QString emptyReason READ emptyReason NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(bool showsMatchCounter READ showsMatchCounter NOTIFY changed)
    Q_PROPERTY(QString matchText READ matchText NOTIFY changed)
    Q_PROPERTY(QString matchAccessibleText READ matchAccessibleText NOTIFY changed)
    Q_PROPERTY(bool hasMatches READ hasMatches NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
    Q_PROPERTY(bool switchesEnabled READ switchesEnabled NOTIFY changed)
    Q_PROPERTY(bool showsNote READ showsNote NOTIFY changed)
    Q_PROPERTY(QString noteText READ noteText NOTIFY changed)
    // Where the shell's extensions come from and how they are switched.
    Q_PROPERTY(QString shellSourceText READ shellSourceText CONSTANT)
    Q_PROPERTY(bool showsUserExtensionsOff READ showsUserExtensionsOff NOTIFY changed)
    Q_PROPERTY(QString userExtensionsOffText READ userExtensionsOffText CONSTANT)

public:
    explicit ExtensionsPagePresenter(QObject *parent = nullptr);
    ~ExtensionsPagePresenter() override;

    ExtensionsModel *model() const { return m_model; }
    void setModel(ExtensionsModel *model);
    RecordListModel *rows() const { return m_rows; }
    const QList<ExtensionListRow> &rowRecords() const { return m_rows->records(); }

    QString listState() const { return m_published.listState; }
    QString emptyReason() const { return m_published.emptyReason; }
    QString query() const { return m_published.query; }
    void setQuery(const QString &query);
    bool showsMatchCounter() const { return !m_published.query.isEmpty(); }
    QString matchText() const { return m_published.matchText; }
    QString matchAccessibleText() const { return m_published.matchAccessibleText; }
    bool hasMatches() const { return m_published.hasMatches; }
    QString countText() const { return m_published.countText; }
    bool isScanning() const { return m_published.isScanning; }
    bool switchesEnabled() const { return m_published.switchesEnabled; }
    bool showsNote() const { return m_published.showsNote; }
    QString noteText() const { return m_published.noteText; }
    QString shellSourceText() const;
    bool showsUserExtensionsOff() const { return m_published.showsUserExtensionsOff; }
    QString userExtensionsOffText() const;

    // Lists when the page is shown.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void clearQuery() { setQuery(QString()); }
    Q_INVOKABLE void toggleGroup(const QString &purpose);
    Q_INVOKABLE void toggleExpanded(const QString &id);
    // Asks for the other state of the extension; nothing while a listing or a switch runs.
    Q_INVOKABLE void requestSwitch(const QString &id);

signals:
    void modelChanged();
    void changed();

private:
    // Everything the page reads of the model, worked out in one update from one reading.
    struct Published
    {
        QString listState = QStringLiteral("empty");
        QString emptyReason;
        QString query;
        QString matchText;
        QString matchAccessibleText;
        bool hasMatches = false;
        QString countText;
        bool isScanning = false;
        bool switchesEnabled = false;
        bool showsNote = false;
        QString noteText;
        bool showsUserExtensionsOff = false;

        bool operator==(const Published &) const = default;
    };

    void modelChangedState();
    void publish();

    QPointer<ExtensionsModel> m_model;
    RecordList<ExtensionListRow, QString> *m_rows;
    Published m_published;
    QSet<ExtensionPurpose> m_collapsed;
    QSet<QString> m_expanded;
    std::optional<QString> m_pending;
    bool m_wasScanning = false;
    bool m_wasWorking = false;
    OncePerTurn m_update;
};
