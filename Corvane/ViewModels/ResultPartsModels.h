#pragma once

#include "Models/AppSettings.h"
#include "Platform/NativePath.h"
#include "ViewModels/CleanController.h"
#include "ViewModels/ResultsPresenter.h"
#include "ViewModels/ScanController.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The QML-facing state of the results page's parts. Each is created by its component, fed
// the page's presenter, reaches the shared models through it, and recomputes its values
// only when one of its inputs changes.

// The action bar: bulk selection, the selection's summary and hint, the clean button.
class ResultPartsActionBar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ResultsPresenter *presenter READ presenter WRITE setPresenter NOTIFY presenterChanged)
    // Console skins bracket the clean button's title (Skin.style.console).
    Q_PROPERTY(bool console READ console WRITE setConsole NOTIFY consoleChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)
    Q_PROPERTY(QString hintText READ hintText NOTIFY changed)
    Q_PROPERTY(QString cleanTitle READ cleanTitle NOTIFY changed)
    Q_PROPERTY(bool canSelectSafe READ canSelectSafe NOTIFY changed)
    Q_PROPERTY(bool canDeselectAll READ canDeselectAll NOTIFY changed)
    Q_PROPERTY(bool canClean READ canClean NOTIFY changed)

public:
    explicit ResultPartsActionBar(QObject *parent = nullptr);

    ResultsPresenter *presenter() const { return m_presenter; }
    void setPresenter(ResultsPresenter *presenter);
    bool console() const { return m_console; }
    void setConsole(bool console);

    int selectedCount() const { return m_selectedCount; }
    QString summaryText() const { return m_summaryText; }
    QString hintText() const { return m_hintText; }
    QString cleanTitle() const { return m_cleanTitle; }
    bool canSelectSafe() const { return m_canSelectSafe; }
    bool canDeselectAll() const { return m_canDeselectAll; }
    bool canClean() const { return m_canClean; }

    Q_INVOKABLE void selectSafe();
    Q_INVOKABLE void deselectAll();
    // Asks the model for the plan of the selected items; the page confirms it.
    Q_INVOKABLE void clean();

signals:
    void presenterChanged();
    void consoleChanged();
    void changed();

private:
    void recompute();

    // Reconnects to the presenter's models.
    void rewatch();

    QPointer<ResultsPresenter> m_presenter;
    QPointer<ScanController> m_scan;
    QPointer<CleanController> m_clean;
    bool m_console = false;
    int m_selectedCount = 0;
    QString m_summaryText;
    QString m_hintText;
    QString m_cleanTitle;
    bool m_canSelectSafe = false;
    bool m_canDeselectAll = false;
    bool m_canClean = false;
};

// The results page's empty states: which one shows, its texts and its actions.
class ResultPartsEmptyState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ResultsPresenter *presenter READ presenter WRITE setPresenter NOTIFY presenterChanged)
    Q_PROPERTY(AppSettings *settings READ settings WRITE setSettings NOTIFY settingsChanged)
    // Set by the list column when items exist but none passes the filters.
    Q_PROPERTY(bool noMatch READ noMatch WRITE setNoMatch NOTIFY noMatchChanged)
    // "none", "noResultsYet", "nothingFound" or "noMatch".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    // The one action of the state ("开始扫描", "重新扫描" or "重置筛选").
    Q_PROPERTY(QString actionTitle READ actionTitle NOTIFY changed)
    // Only the nothing-found state offers "打开设置".
    Q_PROPERTY(bool offersSettings READ offersSettings NOTIFY changed)

public:
    explicit ResultPartsEmptyState(QObject *parent = nullptr);

    ResultsPresenter *presenter() const { return m_presenter; }
    void setPresenter(ResultsPresenter *presenter);
    AppSettings *settings() const { return m_settings; }
    void setSettings(AppSettings *settings);
    bool noMatch() const { return m_noMatch; }
    void setNoMatch(bool noMatch);

    QString state() const { return m_state; }
    QString title() const { return m_title; }
    QString symbol() const { return m_symbol; }
    QString description() const { return m_description; }
    QString actionTitle() const { return m_actionTitle; }
    bool offersSettings() const { return m_state == QLatin1String("nothingFound"); }

    // Starts a scan with the current settings (the model ignores it while one runs).
    Q_INVOKABLE void rescan();
    // All categories and an empty search text; the page clears its own risk filter.
    Q_INVOKABLE void resetFilters();

signals:
    void presenterChanged();
    void settingsChanged();
    void noMatchChanged();
    void changed();

private:
    void recompute();

    // Reconnects to the presenter's models.
    void rewatch();

    QPointer<ResultsPresenter> m_presenter;
    QPointer<ScanController> m_scan;
    QPointer<CleanController> m_clean;
    QPointer<AppSettings> m_settings;
    QMetaObject::Connection m_settingsConnections[3];
    bool m_noMatch = false;
    QString m_state = QStringLiteral("noResultsYet");
    QString m_title;
    QString m_symbol;
    QString m_description;
    QString m_actionTitle;
};

// The after-clean banner: what the reported operation did, and its undo.
class ResultPartsBanner : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ResultsPresenter *presenter READ presenter WRITE setPresenter NOTIFY presenterChanged)
    // The operation map to report (the presenter's lastOperation); undefined for none.
    Q_PROPERTY(QVariant operation READ operation WRITE setOperation NOTIFY operationChanged)
    Q_PROPERTY(bool hasOperation READ hasOperation NOTIFY changed)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)
    Q_PROPERTY(bool showsTrashNote READ showsTrashNote NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    Q_PROPERTY(bool hasFailures READ hasFailures NOTIFY changed)
    // The operation still has records in the Trash, and no clean or restore runs.
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY changed)

public:
    explicit ResultPartsBanner(QObject *parent = nullptr);

    ResultsPresenter *presenter() const { return m_presenter; }
    void setPresenter(ResultsPresenter *presenter);
    QVariant operation() const { return m_operation; }
    void setOperation(const QVariant &operation);

    bool hasOperation() const { return m_hasOperation; }
    QString summaryText() const { return m_summaryText; }
    bool showsTrashNote() const { return m_showsTrashNote; }
    QString failureText() const { return m_failureText; }
    bool hasFailures() const { return !m_failureText.isEmpty(); }
    bool canUndo() const { return m_canUndo; }

    // Puts the reported operation's trashed records back. Does nothing (false) while a clean
    // or restore runs or when nothing of it is in the Trash, so a second press never starts
    // a second restore.
    Q_INVOKABLE bool undo();

signals:
    void presenterChanged();
    void operationChanged();
    void changed();

private:
    void recompute();

    // Reconnects to the presenter's models.
    void rewatch();

    QPointer<ResultsPresenter> m_presenter;
    QPointer<ScanController> m_scan;
    QPointer<CleanController> m_clean;
    QVariant m_operation;
    bool m_hasOperation = false;
    bool m_hasTrashedRecords = false;
    QString m_summaryText;
    bool m_showsTrashNote = false;
    QString m_failureText;
    bool m_canUndo = false;
};

// One found item as the inspector and the item menu show it, with their actions.
class ResultPartsItem : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ResultsPresenter *presenter READ presenter WRITE setPresenter NOTIFY presenterChanged)
    Q_PROPERTY(AppSettings *settings READ settings WRITE setSettings NOTIFY settingsChanged)
    // The item's id; "" for none. An id no longer among the found items is no item.
    Q_PROPERTY(QString itemID READ itemID WRITE setItemID NOTIFY itemIDChanged)
    Q_PROPERTY(bool hasItem READ hasItem NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString path READ path NOTIFY changed)
    // The path as shown (NativePath::display); never handed back to a file operation.
    Q_PROPERTY(QString shownPath READ shownPath NOTIFY changed)
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString risk READ risk NOTIFY changed)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(QString iconSymbol READ iconSymbol NOTIFY changed)
    Q_PROPERTY(QString reasonText READ reasonText NOTIFY changed)
    Q_PROPERTY(QString consequenceText READ consequenceText NOTIFY changed)
    Q_PROPERTY(QString consequenceSymbol READ consequenceSymbol NOTIFY changed)
    Q_PROPERTY(QString keptCopyText READ keptCopyText NOTIFY changed)
    // The clean would refuse the item: it is shown for review only and cannot be selected.
    Q_PROPERTY(bool reviewOnly READ reviewOnly NOTIFY changed)
    Q_PROPERTY(QString reviewReason READ reviewReason NOTIFY changed)
    Q_PROPERTY(bool selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY selectedChanged)
    Q_PROPERTY(QString stateSymbol READ stateSymbol NOTIFY selectedChanged)
    Q_PROPERTY(QString toggleTitle READ toggleTitle NOTIFY selectedChanged)
    Q_PROPERTY(QString menuSelectTitle READ menuSelectTitle NOTIFY selectedChanged)

public:
    explicit ResultPartsItem(QObject *parent = nullptr);

    ResultsPresenter *presenter() const { return m_presenter; }
    void setPresenter(ResultsPresenter *presenter);
    AppSettings *settings() const { return m_settings; }
    void setSettings(AppSettings *settings);
    QString itemID() const { return m_itemID; }
    void setItemID(const QString &id);

    bool hasItem() const { return m_item.has_value(); }
    const std::optional<JunkItem> &item() const { return m_item; }
    QString title() const;
    QString path() const { return m_item ? m_item->url : QString(); }
    QString shownPath() const { return NativePath::display(path()); }
    QString kind() const;
    QString risk() const;
    QString sizeText() const;
    QString iconSymbol() const;
    QString reasonText() const;
    QString consequenceText() const;
    QString consequenceSymbol() const;
    QString keptCopyText() const;
    bool reviewOnly() const { return m_item && m_item->reviewOnly; }
    QString reviewReason() const { return m_item ? m_item->reviewOnly.value_or(QString()) : QString(); }
    bool selected() const { return m_selected; }
    QString stateText() const;
    QString stateSymbol() const;
    QString toggleTitle() const;
    QString menuSelectTitle() const;

    Q_INVOKABLE void toggleSelection();
    // The one-item clean plan; the page confirms it. Nothing for a review-only item.
    Q_INVOKABLE void prepareClean();
    // Reveal in the file manager and copy to the clipboard: the given path, else the item's
    // (the menu passes the path it shows, which works after the item left the list).
    Q_INVOKABLE void reveal(const QString &path = QString());
    Q_INVOKABLE void copyPath(const QString &path = QString());
    // Adds an exclusion of the path (else the item's) with its subfolders, unless one
    // already covers it, and takes what was found there, and below it, off the list. True
    // when the exclusion list grew. The menu passes the path it shows: it closes first.
    Q_INVOKABLE bool exclude(const QString &path = QString());

    // The same for any caller: the settings' exclusions and the model's items.
    static bool excludePath(ScanController &scan, AppSettings &settings, const QString &path);

    // At most `maxCharacters` characters: the start and the end of the text around "…".
    Q_INVOKABLE static QString middleTruncated(const QString &text, int maxCharacters);

signals:
    void presenterChanged();
    void settingsChanged();
    void itemIDChanged();
    void changed();
    void selectedChanged();

private:
    void lookUp();
    void updateSelected();

    // Reconnects to the presenter's models.
    void rewatch();

    QPointer<ResultsPresenter> m_presenter;
    QPointer<ScanController> m_scan;
    QPointer<CleanController> m_clean;
    QPointer<AppSettings> m_settings;
    QString m_itemID;
    std::optional<JunkItem> m_item;
    bool m_selected = false;
};
