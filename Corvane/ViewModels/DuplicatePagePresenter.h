#pragma once

#include "ViewModels/OncePerTurn.h"

#include "Models/AppSettings.h"
#include "ViewModels/DuplicateFilesModel.h"
#include "ViewModels/DuplicatePageLogic.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// What the duplicates page shows, worked out from the duplicate-files model and the settings
// (one update per event-loop turn, from one reading of both): the scan row, the state card,
// the statistics, the lists and the selection bar; and everything the page asks: the
// compare-folder list, the search, the choice and the cleans, whose outcome publishes at once.
class DuplicatePagePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DuplicateFilesModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(AppSettings *settings READ settings WRITE setSettings NOTIFY settingsChanged)

    // Scan row
    Q_PROPERTY(QString scanSymbol READ scanSymbol NOTIFY changed)
    Q_PROPERTY(QString scanTitle READ scanTitle NOTIFY changed)
    Q_PROPERTY(QString scanSubtitle READ scanSubtitle NOTIFY changed)
    Q_PROPERTY(QString scanButtonTitle READ scanButtonTitle NOTIFY changed)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
    Q_PROPERTY(bool canStartScan READ canStartScan NOTIFY changed)

    // Result area: "stateCard", "groupList" or "failure"
    Q_PROPERTY(QString resultArea READ resultArea NOTIFY changed)
    Q_PROPERTY(QString stateLabel READ stateLabel NOTIFY changed)
    Q_PROPERTY(QString stateSymbol READ stateSymbol NOTIFY changed)
    Q_PROPERTY(QString stateDescription READ stateDescription NOTIFY changed)
    Q_PROPERTY(bool stateShowsProgress READ stateShowsProgress NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)

    // Statistics and the folder list
    Q_PROPERTY(QStringList roots READ roots NOTIFY changed)
    Q_PROPERTY(int rootCount READ rootCount NOTIFY changed)
    Q_PROPERTY(int groupCount READ groupCount NOTIFY changed)
    Q_PROPERTY(QString totalBytesText READ totalBytesText NOTIFY changed)
    // The groups the normal clean may take, and the protected ones; null without a model.
    Q_PROPERTY(DuplicateGroupListModel *groups READ groups NOTIFY modelChanged)
    Q_PROPERTY(DuplicateGroupListModel *protectedGroups READ protectedGroups NOTIFY modelChanged)
    Q_PROPERTY(bool hasProtected READ hasProtected NOTIFY changed)
    Q_PROPERTY(bool isCleaning READ isCleaning NOTIFY changed)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)

    // Selection bar
    Q_PROPERTY(QString selectionSummary READ selectionSummary NOTIFY changed)
    Q_PROPERTY(QString selectionBytes READ selectionBytes NOTIFY changed)
    Q_PROPERTY(bool selectAllEnabled READ selectAllEnabled NOTIFY changed)
    Q_PROPERTY(bool clearSelectionEnabled READ clearSelectionEnabled NOTIFY changed)
    Q_PROPERTY(QString cleanTitle READ cleanTitle NOTIFY changed)
    Q_PROPERTY(bool cleanEnabled READ cleanEnabled NOTIFY changed)

public:
    explicit DuplicatePagePresenter(QObject *parent = nullptr);

    DuplicateFilesModel *model() const { return m_model; }
    void setModel(DuplicateFilesModel *model);
    AppSettings *settings() const { return m_settings; }
    void setSettings(AppSettings *settings);

    QString scanSymbol() const { return m_published.scan.symbol; }
    QString scanTitle() const { return m_published.scan.title; }
    QString scanSubtitle() const { return m_published.scan.subtitle; }
    QString scanButtonTitle() const { return m_published.scan.buttonTitle; }
    bool isScanning() const { return m_published.scan.scanning; }
    bool canStartScan() const { return m_published.scan.canStart; }

    QString resultArea() const;
    QString stateLabel() const { return m_published.card.label; }
    QString stateSymbol() const { return m_published.card.symbol; }
    QString stateDescription() const { return m_published.card.description; }
    bool stateShowsProgress() const { return m_published.card.showsProgress; }
    QString failureText() const { return m_published.failureText; }

    QStringList roots() const { return m_published.roots; }
    int rootCount() const { return int(m_published.roots.size()); }
    int groupCount() const { return m_published.groupCount; }
    QString totalBytesText() const { return m_published.totalBytesText; }
    // The presenter's copies of the model's lists, moved along in each update.
    DuplicateGroupListModel *groups() const { return m_model ? m_groups : nullptr; }
    DuplicateGroupListModel *protectedGroups() const { return m_model ? m_protectedGroups : nullptr; }
    bool hasProtected() const { return m_published.protectedCount > 0; }
    bool isCleaning() const { return m_published.isCleaning; }
    bool hasMessage() const { return m_published.message.has_value(); }
    QString message() const { return m_published.message.value_or(QString()); }

    QString selectionSummary() const { return m_published.bar.summary; }
    QString selectionBytes() const { return m_published.bar.bytes; }
    bool selectAllEnabled() const { return m_published.bar.selectAllEnabled; }
    bool clearSelectionEnabled() const { return m_published.bar.clearEnabled; }
    QString cleanTitle() const { return m_published.bar.cleanTitle; }
    bool cleanEnabled() const { return m_published.bar.cleanEnabled; }

    // Appends the chosen folders that are not listed yet and stores the list (also when
    // nothing was new).
    Q_INVOKABLE void addFolders(const QStringList &chosen);
    // Removes every entry equal to `path` and stores the list (also when none matched).
    Q_INVOKABLE void removeFolder(const QString &path);
    // Starts a search of the listed folders, in their order; the model ignores an empty list.
    Q_INVOKABLE void startScan();
    Q_INVOKABLE void cancelScan();

    // The choice and the cleans.
    Q_INVOKABLE void toggle(const QString &id);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void cleanSelected();
    // The protected copies the user confirmed in the unlock sheet, by id.
    Q_INVOKABLE void cleanProtected(const QStringList &ids);
    // The protected groups with their copies as maps, for the unlock sheet.
    Q_INVOKABLE QVariantList protectedSnapshot() const;

    Q_INVOKABLE static QString groupSubtitle(int copyCount, double totalBytes);
    Q_INVOKABLE static QString fileName(const QString &path);
    Q_INVOKABLE static QString folderOf(const QString &path);
    // The text shortened in the middle so that it fits `lines` lines of `width` pixels when
    // wrapped anywhere (paths and file names keep their start and end).
    Q_INVOKABLE static QString elideMiddle(const QString &text, const QString &family, int pixelSize, double width,
                                           int lines = 1);
    // A list model's rows as maps of their roles; a role holding a list model becomes a list
    // of maps too (the protected groups with their copies, for the unlock sheet).
    Q_INVOKABLE static QVariantList snapshot(QAbstractItemModel *model);

signals:
    void modelChanged();
    void settingsChanged();
    void changed();

private:
    void watchModel();
    void scheduleRefresh();
    void refresh();

    QPointer<DuplicateFilesModel> m_model;
    QPointer<AppSettings> m_settings;
    QList<QMetaObject::Connection> m_modelConnections;
    QMetaObject::Connection m_settingsConnection;

    // Everything the page reads, worked out in one update from one reading of the model and
    // the settings.
    struct Published
    {
        DuplicatePage::ScanRow scan;
        DuplicatePage::ResultArea area = DuplicatePage::ResultArea::stateCard;
        DuplicatePage::StateCard card;
        DuplicatePage::SelectionBar bar;
        QString failureText;
        QStringList roots;
        int groupCount = 0;
        QString totalBytesText;
        int protectedCount = 0;
        bool isCleaning = false;
        std::optional<QString> message;

        bool operator==(const Published &) const = default;
    };
    Published m_published;
    DuplicateGroupListModel *m_groups;
    DuplicateGroupListModel *m_protectedGroups;
    OncePerTurn m_turn{this, [this] { refresh(); }};
};
