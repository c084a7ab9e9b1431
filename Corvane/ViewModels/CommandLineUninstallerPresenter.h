#pragma once

#include "ViewModels/CLIPackageModel.h"
#include "ViewModels/CleanGuard.h"
#include "ViewModels/RecordListModel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class CleanController;

// One row of the command-line package list: the package, whether it is the selected one and
// the time its install date is told against.
struct CLIPackageRow
{
    CLIPackage package;
    bool selected = false;
    QDateTime now;

    bool operator==(const CLIPackageRow &) const = default;
};

// The rows of the command-line package list: finished texts per package, kept by package id.
class CLIPackageRowList : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by CommandLineUninstallerPresenter")

public:
    enum Role {
        PackageIdRole = Qt::UserRole + 1,
        NameRole,
        VersionRole,
        BadgeRole,
        SymbolRole,
        SubtitleRole,
        SizeTextRole,
        InstallTextRole,
        SelectedRole,
        HasDependentsRole,
    };

    explicit CLIPackageRowList(QObject *parent = nullptr);

    const QList<CLIPackage> &packages() const { return m_packages; }
    // Moves the rows to the packages by id and marks the selected one.
    void update(const QList<CLIPackage> &packages, const QString &selectedId, const QDateTime &now);

protected:
    int recordCount() const override { return m_rows.size(); }
    QVariant recordValue(int row, int role) const override { return m_rows.value(row, role); }

private:
    RecordRows<CLIPackageRow, QString> m_rows;
    QList<CLIPackage> m_packages;
};

// The command-line mode of the uninstaller page: the source filter, the package list and the
// detail pane of the selected package, the uninstall confirmation and the outcome line.
// The page owns the model (a fresh one per page) and hands it in. An uninstall records into
// the clean controller's history and runs under its clean guard: not while a clean or restore
// runs, and none of those while it does.
class CommandLineUninstallerPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(CLIPackageModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(CleanController *cleanController READ cleanController WRITE setCleanController NOTIFY modelChanged)
    Q_PROPERTY(QString source READ source WRITE chooseSource NOTIFY sourceChanged)
    Q_PROPERTY(QStringList sourceOptions READ sourceOptions CONSTANT)
    Q_PROPERTY(CLIPackageRowList *rows READ rows CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY listChanged)
    // "scanning", "empty", "noMatch" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
    Q_PROPERTY(bool showsWarnings READ showsWarnings NOTIFY listChanged)
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY detailChanged)
    Q_PROPERTY(bool canUninstall READ canUninstall NOTIFY detailChanged)
    Q_PROPERTY(bool canRescan READ canRescan NOTIFY detailChanged)
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmingChanged)
    Q_PROPERTY(QString confirmationMessage READ confirmationMessage NOTIFY detailChanged)

public:
    explicit CommandLineUninstallerPresenter(QObject *parent = nullptr);
    ~CommandLineUninstallerPresenter() override;

    CLIPackageModel *model() const { return m_model; }
    void setModel(CLIPackageModel *model);
    CleanController *cleanController() const;
    void setCleanController(CleanController *controller);
    QString source() const { return m_source; }
    QStringList sourceOptions() const;
    CLIPackageRowList *rows() { return &m_rows; }
    QString countText() const;
    QString listState() const;
    bool showsWarnings() const;
    QVariantMap detail() const;
    bool canUninstall() const;
    bool canRescan() const;
    bool confirming() const { return m_confirming; }
    QString confirmationMessage() const;

    // The visible packages of the model narrowed to the chosen source.
    QList<CLIPackage> filteredPackages() const;

    // Picks a source ("" for all); a change keeps the selection inside the narrowed list.
    Q_INVOKABLE void chooseSource(const QString &source);
    Q_INVOKABLE QString sourceTitle(const QString &source) const;
    Q_INVOKABLE QString sortTitle(const QString &sort) const;
    Q_INVOKABLE void selectRow(int row);
    // Scans on the page's first showing unless the model has scanned or is scanning.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void rescan();
    // Opens the selected package's home page; only http and https addresses are opened.
    Q_INVOKABLE bool openHomepage();
    Q_INVOKABLE void copyLocation();
    Q_INVOKABLE void requestUninstall();
    Q_INVOKABLE void cancelUninstall();
    // Closes the confirmation and uninstalls through the model unless canUninstall says no;
    // the operation goes to the clean controller's history. The guard is held until the
    // model stops working.
    Q_INVOKABLE void confirmUninstall();

    // Texts of one package, as the list and the detail pane show them.
    static QString rowSubtitle(const CLIPackage &package);
    static QString sizeText(qint64 bytes);
    static QString locationText(const CLIPackage &package);
    static QString displayedCommand(const CLIPackage &package);
    static bool isOpenableLink(const QUrl &url);

signals:
    void modelChanged();
    void sourceChanged();
    void listChanged();
    void detailChanged();
    void confirmingChanged();

private:
    void refreshList();
    void syncSelectionWithSource();

    QPointer<CLIPackageModel> m_model;
    QPointer<CleanController> m_cleanController;
    QPointer<CleanGuard> m_guard; // the clean controller's
    CleanGuard::Lease m_uninstallLease;
    QString m_source;
    CLIPackageRowList m_rows;
    bool m_confirming = false;
};
