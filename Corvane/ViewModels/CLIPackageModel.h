#pragma once

#include "Models/CleanRecord.h"
#include "Services/CLIPackage.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The command-line packages of the uninstaller page: the list of the last scan, its search
// and order, the selected package and its uninstall through its own manager. Main thread
// only; the scan and the uninstall run on the pool and publish back here. A successful
// uninstall becomes one history operation handed to the caller's recorder.
class CLIPackageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString statusText READ statusTextValue NOTIFY packagesChanged)
    Q_PROPERTY(int packageCount READ packageCount NOTIFY packagesChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString sort READ sortText WRITE setSortText NOTIFY sortChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectedChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY stateChanged)
    Q_PROPERTY(bool hasScanned READ hasScanned NOTIFY stateChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY stateChanged)
    Q_PROPERTY(QString note READ noteValue NOTIFY stateChanged)
    Q_PROPERTY(bool hasNote READ hasNote NOTIFY stateChanged)
    Q_PROPERTY(QString lastMessage READ lastMessageValue NOTIFY messageChanged)
    Q_PROPERTY(bool hasLastMessage READ hasLastMessage NOTIFY messageChanged)
    Q_PROPERTY(bool lastMessageIsError READ lastMessageIsError NOTIFY messageChanged)

public:
    enum class Sort { name, installedAt };

    using Loader = std::function<CLIPackageService::ProviderResult()>;
    using Uninstaller = std::function<std::optional<QString>(const CLIPackage &)>;
    using OperationRecorder = std::function<void(const CleanOperation &)>;

    // What the model works with; tests replace parts. Loader and uninstaller run on the pool.
    struct Environment
    {
        Loader load;                      // empty: CLIPackageService::loadAll()
        Uninstaller uninstall;            // empty: CLIPackageService::uninstall()
        std::function<QDateTime()> clock; // empty: the wall clock
    };

    explicit CLIPackageModel(QObject *parent = nullptr);
    // Has scanned exactly when `packages` is not empty.
    CLIPackageModel(Environment environment, QList<CLIPackage> packages = {},
                    std::optional<QString> statusText = std::nullopt, QObject *parent = nullptr);

    void setEnvironment(Environment environment) { m_environment = std::move(environment); }

    const QList<CLIPackage> &packages() const { return m_packages; }
    int packageCount() const { return int(m_packages.size()); }
    const std::optional<QString> &statusText() const { return m_statusText; }
    QString statusTextValue() const { return m_statusText.value_or(QString()); }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    Sort sort() const { return m_sort; }
    void setSort(Sort sort);
    QString sortText() const;
    void setSortText(const QString &text);
    const std::optional<CLIPackage> &selected() const { return m_selected; }
    bool hasSelection() const { return m_selected.has_value(); }
    bool isScanning() const { return m_isScanning; }
    bool hasScanned() const { return m_hasScanned; }
    bool isWorking() const { return m_isWorking; }
    const std::optional<QString> &note() const { return m_note; }
    QString noteValue() const { return m_note.value_or(QString()); }
    bool hasNote() const { return m_note.has_value(); }
    const std::optional<QString> &lastMessage() const { return m_lastMessage; }
    QString lastMessageValue() const { return m_lastMessage.value_or(QString()); }
    bool hasLastMessage() const { return m_lastMessage.has_value(); }
    bool lastMessageIsError() const { return m_lastMessageIsError; }

    // The packages matching the query (name, summary, badge, a dependency; case ignored),
    // in the chosen order.
    QList<CLIPackage> visiblePackages() const;

    // Starts a scan unless one runs.
    Q_INVOKABLE void scan();
    // Selects the listed package with the same id, else the package itself.
    void select(const CLIPackage &package);
    void clearSelection();
    // Uninstalls the selected package unless nothing is selected, or a scan or an uninstall
    // runs. On success `record` gets the history operation, then the list is scanned again.
    void uninstallSelected(OperationRecorder record);

    // "—" without a date; else the short relative text ("3天前").
    static QString relativeInstallText(const std::optional<QDateTime> &date,
                                       const QDateTime &now = QDateTime::currentDateTimeUtc());
    // The history operation of one uninstalled package.
    static CleanOperation operationFor(const CLIPackage &package, const QDateTime &date);

signals:
    void packagesChanged();
    void queryChanged();
    void sortChanged();
    void selectedChanged();
    void stateChanged();
    void messageChanged();

private:
    void finishScan(const CLIPackageService::ProviderResult &result);
    void finishUninstall(const CLIPackage &package, const std::optional<QString> &failure,
                         const OperationRecorder &record);
    void setSelected(const std::optional<CLIPackage> &package);

    Environment m_environment;
    QList<CLIPackage> m_packages;
    std::optional<QString> m_statusText;
    QString m_query;
    Sort m_sort = Sort::name;
    std::optional<CLIPackage> m_selected;
    bool m_isScanning = false;
    bool m_hasScanned = false;
    bool m_isWorking = false;
    std::optional<QString> m_note;
    std::optional<QString> m_lastMessage;
    bool m_lastMessageIsError = false;
};
