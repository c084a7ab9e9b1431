#pragma once

#include "ViewModels/CLIPackageModel.h"
#include "ViewModels/UninstallerPagePresenter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>

// The uninstaller page's models over a fixture /Applications and home (with its Trash) in a
// temporary folder, for pictures and QML tests; no process is asked and nothing outside the
// folder is touched. `state` chooses what the apps model shows:
//   "live"       nothing prepared: the page scans the fixture itself
//   "scanning"   the first scan running
//   "empty"      a scan that found no bundle
//   "list"       the fixture apps, none chosen
//   "selected"   an app chosen, its size measured, two of its three leftovers ticked
//   "running"    a running app chosen
//   "retry"      after a plain move refused for lack of permission
//   "moving"     a privileged move waiting for the administrator's answer
// The command-line model holds the fixture packages of CLIPackagesPreview, or is the one
// handed in as `packages` (kept by whoever made it).
//
//   UninstallerPreview { id: preview; state: "selected" }
//   UninstallerView { pageModel: preview.models; cleanController: …; scansOnAppear: false }
class UninstallerPreview : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString state READ state WRITE setState NOTIFY changed)
    Q_PROPERTY(UninstallerPageModels *models READ models NOTIFY changed)
    Q_PROPERTY(CLIPackageModel *packages READ packages WRITE setPackages NOTIFY changed)
    Q_PROPERTY(QString applications READ applications CONSTANT)
    Q_PROPERTY(QString home READ home CONSTANT)

public:
    explicit UninstallerPreview(QObject *parent = nullptr);
    ~UninstallerPreview() override;

    QString state() const { return m_state; }
    void setState(const QString &state);
    UninstallerPageModels *models() const { return m_models; }
    CLIPackageModel *packages() const { return m_packages; }
    void setPackages(CLIPackageModel *packages);
    QString applications() const;
    QString home() const;

    // Whether an entry exists at the path (a test looks at the files after an uninstall).
    Q_INVOKABLE bool exists(const QString &path) const;
    // The number of entries in the fixture Trash's files folder.
    Q_INVOKABLE int trashCount() const;

signals:
    void changed();

private:
    void rebuild();

    QTemporaryDir m_root; // text path: fixture
    QString m_state = QStringLiteral("list");
    QPointer<UninstallerPageModels> m_models;
    QPointer<CLIPackageModel> m_packages;
};
