#pragma once

#include "Platform/SystemAdapters.h"

#include <QString>

// The login item as an XDG autostart entry named after the application id,
// "com.quellmarch.corva.desktop" in $XDG_CONFIG_HOME/autostart. An entry of an older
// version under "corvane.desktop" takes the new name when the item is made.
class XdgAutostartLoginItem final : public LoginItemService
{
public:
    // Empty arguments take the defaults: the user's autostart folder and the running program.
    explicit XdgAutostartLoginItem(QString autostartFolder = {}, QString executablePath = {});

    static QString defaultAutostartFolder();
    static QString runningExecutablePath();

    QString entryPath() const;
    // The older version's entry, "corvane.desktop".
    QString legacyEntryPath() const;

    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;
    // Enabled when the entry exists and is neither hidden nor switched off.
    Status status() const override;

    // The entry's text for a program path.
    static QByteArray desktopEntry(const QString &executablePath);
    // One argument of an Exec line: quoted, with the characters that need it escaped.
    static QString execArgument(const QString &argument);

private:
    // Renames an older version's entry (a regular file) to the current name, or drops it
    // when an entry of the current name exists already.
    void migrateLegacyEntry() const;

    QString m_folder;
    QString m_executable;
};
