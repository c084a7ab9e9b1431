#pragma once

#include "ViewModels/CLIPackageModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// A command-line package model over fixture packages, for pictures and QML tests; nothing
// is run. Fixtures:
//   "packages"  Homebrew, npm, pipx and cargo packages, the first formula selected
//   "warnings"  the same after a scan that also warned about an unreadable list
//   "empty"     a scan that found nothing
//   "failed"    the packages after an uninstall that failed
//   "idle"      never scanned
// Uninstalls of the fixture succeed (and remove the package) unless the fixture is "failed".
class CLIPackagesPreview : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString fixture READ fixture WRITE setFixture NOTIFY modelChanged)
    Q_PROPERTY(CLIPackageModel *model READ model NOTIFY modelChanged)
    Q_PROPERTY(int uninstallCount READ uninstallCount NOTIFY uninstalled)

public:
    explicit CLIPackagesPreview(QObject *parent = nullptr);

    QString fixture() const { return m_fixture; }
    void setFixture(const QString &fixture);
    CLIPackageModel *model() const { return m_model; }
    int uninstallCount() const { return m_uninstallCount; }

    // The fixture packages, as the package service would hand them over.
    static QList<CLIPackage> samplePackages(const QDateTime &now = QDateTime::currentDateTimeUtc());

signals:
    void modelChanged();
    void uninstalled();

private:
    void rebuild();

    QString m_fixture = QStringLiteral("packages");
    QPointer<CLIPackageModel> m_model;
    QList<CLIPackage> m_installed;
    int m_uninstallCount = 0;
};
