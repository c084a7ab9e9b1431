#pragma once

#include "App/AppShell.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>

#include <memory>

class UserDefaults;

// A shell for pictures and component tests, created from QML: settings in memory, a scan
// model over a small rule table and an empty history in a temporary folder, no tray and no
// windows of its own. Nothing it does reaches the user's files.
//
//   ShellPreview { id: preview }
//   RootView { shell: preview.shell }
class ShellPreview : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(AppShell *shell READ shell CONSTANT)

public:
    explicit ShellPreview(QObject *parent = nullptr);
    ~ShellPreview() override;

    void classBegin() override;
    void componentComplete() override { }

    AppShell *shell() const { return m_shell.get(); }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<AppShell> m_shell;
};
