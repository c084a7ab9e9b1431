#pragma once

#include "ViewModels/AIToolsModel.h"
#include "ViewModels/OncePerTurn.h"
#include "ViewModels/RecordListModel.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class CleanController;

// One row of the unit list: a kind's group header, or a unit.
struct AIToolsListRow
{
    QString id; // the unit's rule id, or "group.cache" / "group.log"
    bool isHeader = false;
    QString title;
    QString detail; // a unit's tool and age limit, a group's count and subtitle
    QString symbol;
    QString sizeText;
    QString statusText;
    bool statusAccent = false;
    bool selected = false;
    bool focused = false;
    bool blocked = false;
    QString checkName; // the check box's accessible name

    bool operator==(const AIToolsListRow &) const = default;

    enum Role {
        IdRole = Qt::UserRole + 1,
        IsHeaderRole,
        TitleRole,
        DetailRole,
        SymbolRole,
        SizeTextRole,
        StatusTextRole,
        StatusAccentRole,
        SelectedRole,
        FocusedRole,
        BlockedRole,
        CheckNameRole,
    };
};

// One chip of the tool filter.
struct AIToolsFilterChip
{
    QString id; // the filter's raw value
    QString icon;
    bool iconIsSymbol = false;
    QString name;
    int count = 0;
    bool selected = false;

    bool operator==(const AIToolsFilterChip &) const = default;

    enum Role { IdRole = Qt::UserRole + 1, IconRole, IconIsSymbolRole, NameRole, CountRole, SelectedRole };
};

// One row of the scope sheet: a tool's header, one of its rules, or the Claude note.
struct AIToolsScopeRow
{
    QString id;
    QString kind; // "tool", "rule", "note" (Claude's desktop app) or "retention" (what is kept)
    QString glyph;
    QString title;  // tool name, or the rule's kind and title
    QString detail; // the tool's state, or the rule's age limit
    QString paths;
    QString protection;

    bool operator==(const AIToolsScopeRow &) const = default;

    enum Role { IdRole = Qt::UserRole + 1, KindRole, GlyphRole, TitleRole, DetailRole, PathsRole, ProtectionRole };
};

using AIToolsListRows = RecordList<AIToolsListRow, QString>;
using AIToolsFilterChips = RecordList<AIToolsFilterChip, QString>;
using AIToolsScopeRows = RecordList<AIToolsScopeRow, QString>;

// What the AI-tools page shows, worked out from its kept model: the scan button, the status
// section (progress or summary, message, notices), the filter chips, the main area's state,
// the unit list, the detail pane of the focused unit, the clean bar, the confirmation and the
// scope sheet; and everything the page asks of the model. The model's changes are gathered
// into one update per event-loop turn, which reads the model once and publishes the lists and
// every value together; the stage timer counts from the stage start of that update. Finished
// cleans are recorded in the shared history.
class AIToolsPagePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AIToolsModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(CleanController *cleanController READ cleanController WRITE setCleanController NOTIFY modelChanged)
    Q_PROPERTY(RecordListModel *rows READ rows CONSTANT)
    Q_PROPERTY(RecordListModel *filterChips READ filterChips CONSTANT)
    Q_PROPERTY(RecordListModel *scopeRows READ scopeRows CONSTANT)

    // Page
    Q_PROPERTY(QString phase READ phase NOTIFY changed)         // idle, scanning, finished
    Q_PROPERTY(QString mainState READ mainState NOTIFY changed) // intro, scanning, results, empty
    Q_PROPERTY(bool showsStatus READ showsStatus NOTIFY changed)
    Q_PROPERTY(QString scanButtonTitle READ scanButtonTitle NOTIFY changed)
    Q_PROPERTY(QString scanButtonSymbol READ scanButtonSymbol NOTIFY changed)
    Q_PROPERTY(bool scanButtonEnabled READ scanButtonEnabled NOTIFY changed)

    // Status section
    Q_PROPERTY(QString progressTitle READ progressTitle NOTIFY changed)
    Q_PROPERTY(QString progressCounter READ progressCounter NOTIFY changed)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY changed)
    Q_PROPERTY(QString visitedText READ visitedText NOTIFY changed)
    Q_PROPERTY(QString stageText READ stageText NOTIFY stageChanged)
    Q_PROPERTY(QString availableText READ availableText NOTIFY changed)
    Q_PROPERTY(QString toolsLine READ toolsLine NOTIFY changed)
    Q_PROPERTY(QString scanStateLine READ scanStateLine NOTIFY changed)
    Q_PROPERTY(QString missingToolsNote READ missingToolsNote NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QStringList blockedLines READ blockedLines NOTIFY changed)
    Q_PROPERTY(QString warningText READ warningText NOTIFY changed)

    // Unit list
    Q_PROPERTY(QString listCountText READ listCountText NOTIFY changed)
    Q_PROPERTY(QString listNotice READ listNotice NOTIFY changed)
    Q_PROPERTY(bool checksEnabled READ checksEnabled NOTIFY changed)

    // Detail pane
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY changed)
    Q_PROPERTY(QString detailID READ detailID NOTIFY changed)
    Q_PROPERTY(bool detailTicked READ detailTicked NOTIFY changed)
    Q_PROPERTY(QString detailGlyph READ detailGlyph NOTIFY changed)
    Q_PROPERTY(QString detailToolName READ detailToolName NOTIFY changed)
    Q_PROPERTY(QString detailKindLabel READ detailKindLabel NOTIFY changed)
    Q_PROPERTY(QString detailTitle READ detailTitle NOTIFY changed)
    Q_PROPERTY(QString detailSizeText READ detailSizeText NOTIFY changed)
    Q_PROPERTY(QString detailBlockedReason READ detailBlockedReason NOTIFY changed)
    Q_PROPERTY(QString detailConsequence READ detailConsequence NOTIFY changed)
    Q_PROPERTY(QString detailProtection READ detailProtection NOTIFY changed)
    Q_PROPERTY(QStringList detailPaths READ detailPaths NOTIFY changed)
    Q_PROPERTY(QString detailFilesLabel READ detailFilesLabel NOTIFY changed)
    Q_PROPERTY(QStringList detailFiles READ detailFiles NOTIFY changed)
    Q_PROPERTY(QString detailRemainder READ detailRemainder NOTIFY changed)
    Q_PROPERTY(QString detailEligibility READ detailEligibility NOTIFY changed)

    // Clean bar and confirmation
    Q_PROPERTY(QString selectionSummary READ selectionSummary NOTIFY changed)
    Q_PROPERTY(QString selectionHint READ selectionHint NOTIFY changed)
    Q_PROPERTY(bool showsClearSelection READ showsClearSelection NOTIFY changed)
    Q_PROPERTY(bool cleanEnabled READ cleanEnabled NOTIFY changed)
    Q_PROPERTY(bool isVerifying READ isVerifying NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming NOTIFY changed)
    Q_PROPERTY(QString confirmationMessage READ confirmationMessage NOTIFY changed)

    // Scope sheet
    Q_PROPERTY(bool showsScope READ showsScope WRITE setShowsScope NOTIFY scopeChanged)

public:
    explicit AIToolsPagePresenter(QObject *parent = nullptr);

    AIToolsModel *model() const { return m_model; }
    void setModel(AIToolsModel *model);
    CleanController *cleanController() const;
    void setCleanController(CleanController *controller);
    RecordListModel *rows() const { return m_rows; }
    RecordListModel *filterChips() const { return m_chips; }
    RecordListModel *scopeRows() const { return m_scope; }

    QString phase() const { return m_published.phase; }
    QString mainState() const { return m_published.mainState; }
    bool showsStatus() const { return m_published.showsStatus; }
    QString scanButtonTitle() const { return m_published.scanButtonTitle; }
    QString scanButtonSymbol() const { return m_published.scanButtonSymbol; }
    bool scanButtonEnabled() const { return m_published.scanButtonEnabled; }

    QString progressTitle() const { return m_published.progressTitle; }
    QString progressCounter() const { return m_published.progressCounter; }
    double progressFraction() const { return m_published.progressFraction; }
    QString visitedText() const { return m_published.visitedText; }
    QString stageText() const { return m_stageText; }
    QString availableText() const { return m_published.availableText; }
    QString toolsLine() const { return m_published.toolsLine; }
    QString scanStateLine() const { return m_published.scanStateLine; }
    QString missingToolsNote() const { return m_published.missingToolsNote; }
    QString message() const { return m_published.message; }
    QStringList blockedLines() const { return m_published.blockedLines; }
    QString warningText() const { return m_published.warningText; }

    QString listCountText() const { return m_published.listCountText; }
    QString listNotice() const { return m_published.listNotice; }
    bool checksEnabled() const { return m_published.checksEnabled; }

    bool hasDetail() const { return m_published.detail.has_value(); }
    QString detailID() const;
    bool detailTicked() const { return m_published.detailTicked; }
    QString detailGlyph() const;
    QString detailToolName() const;
    QString detailKindLabel() const;
    QString detailTitle() const;
    QString detailSizeText() const;
    QString detailBlockedReason() const;
    QString detailConsequence() const;
    QString detailProtection() const;
    QStringList detailPaths() const;
    QString detailFilesLabel() const;
    QStringList detailFiles() const;
    QString detailRemainder() const;
    QString detailEligibility() const;

    QString selectionSummary() const { return m_published.selectionSummary; }
    QString selectionHint() const { return m_published.selectionHint; }
    bool showsClearSelection() const { return m_published.showsClearSelection; }
    bool cleanEnabled() const { return m_published.cleanEnabled; }
    bool isVerifying() const { return m_published.isVerifying; }
    bool confirming() const { return m_published.confirming; }
    QString confirmationMessage() const { return m_published.confirmationMessage; }

    bool showsScope() const { return m_showsScope; }
    void setShowsScope(bool shows);

    // The seconds since a stage began, never below 0, the fraction dropped.
    static qint64 stageSeconds(const QDateTime &startedAt, const QDateTime &now);
    // A unit's size: "0 KB" without bytes, else the byte count.
    static QString unitSizeText(qint64 bytes);
    // The tool's one-letter badge.
    static QString toolGlyph(AITool tool);

    // The clock of the stage timer (tests).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Cancels a running scan, else starts one.
    Q_INVOKABLE void scanButtonAction();
    Q_INVOKABLE void startScan();
    Q_INVOKABLE void cancelScan();
    Q_INVOKABLE void setFilter(const QString &filter);
    Q_INVOKABLE void focus(const QString &ruleID);
    Q_INVOKABLE void toggle(const QString &ruleID);
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void prepareClean();
    Q_INVOKABLE void cancelClean();
    Q_INVOKABLE void confirmClean();
    Q_INVOKABLE void copyText(const QString &text);
    // Every path of the detail pane, one a line.
    Q_INVOKABLE void copyAllPaths();

signals:
    void modelChanged();
    void changed();
    void stageChanged();
    void scopeChanged();

private:
    // Everything the page reads of the model, as of the last update.
    struct Published
    {
        QString phase;
        QString mainState;
        bool showsStatus = false;
        QString scanButtonTitle;
        QString scanButtonSymbol;
        bool scanButtonEnabled = false;

        QString progressTitle;
        QString progressCounter;
        double progressFraction = 0;
        QString visitedText;
        std::optional<QDateTime> stageStartedAt; // the stage timer counts from here
        QString availableText;
        QString toolsLine;
        QString scanStateLine;
        QString missingToolsNote;
        QString message;
        QStringList blockedLines;
        QString warningText;

        QString listCountText;
        QString listNotice;
        bool checksEnabled = false;

        std::optional<AIToolUnit> detail;
        bool detailTicked = false;

        QString selectionSummary;
        QString selectionHint;
        bool showsClearSelection = false;
        bool cleanEnabled = false;
        bool isVerifying = false;
        bool confirming = false;
        QString confirmationMessage;

        bool operator==(const Published &) const = default;
    };
    static Published publish(const AIToolsModel *model);

    void scheduleRefresh() { m_turn.schedule(); }
    void refresh();
    void refreshStage();
    QList<AIToolsListRow> listRows() const;
    QList<AIToolsFilterChip> chips() const;
    QList<AIToolsScopeRow> scopeRowsNow() const;

    QPointer<AIToolsModel> m_model;
    QPointer<CleanController> m_cleanController;
    QMetaObject::Connection m_modelConnection;
    AIToolsListRows *m_rows;
    AIToolsFilterChips *m_chips;
    AIToolsScopeRows *m_scope;
    Published m_published;
    QString m_stageText;
    QTimer m_stageTimer;
    std::function<QDateTime()> m_clock;
    bool m_showsScope = false;
    OncePerTurn m_turn{this, [this] { refresh(); }};
};
