#pragma once

#include "Platform/SystemAdapters.h"

#include <QString>

// The login item as an XDG autostart entry: "corvane.desktop" in $XDG_CONFIG_HOME/autostart.
class XdgAutostartLoginItem final : public LoginItemService
{
public:
    // Empty arguments take the defaults: the user's autostart folder and the running program.
    explicit XdgAutostartLoginItem(QString autostartFolder = {}, QString executablePath = {});

    static QString defaultAutostartFolder();
    static QString runningExecutablePath();

    QString entryPath() const;

    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;
    // Enabled when the entry exists and is neither hidden nor switched off.
    Status status() const override;

    // The entry's text for a program path.
    static QByteArray desktopEntry(const QString &executablePath);
    // One argument of an Exec line: quoted, with the characters that need it escaped.
    static QString execArgument(const QString &argument);

private:
    QString m_folder;
    QString m_executable;
};
