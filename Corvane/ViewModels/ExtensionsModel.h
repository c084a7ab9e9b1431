#pragma once

#include "Services/AppExtensions.h"
#include "Services/GnomeShellExtensions.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The model of the extensions page: the extensions pluginkit lists where it exists and the
// GNOME Shell extensions, the search text, the busy flags and one note for the user. Lives on the main thread; the tool
// runs on the pool. A switch never changes an item itself: the listing that follows shows the real state.
class ExtensionsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The extensions page gets its model from the navigator.")

public:
    struct Environment
    {
        AppExtensions::Setup setup;
        // Empty: the installed tools and the XDG data folders, looked up on the pool.
        std::optional<GnomeShellExtensions::Environment> shell;
        // Blocking, run on the pool; empty: pluginkit's and the shell's listings joined, and the
        // switch of the item's source.
        std::function<AppExtensions::Listing()> list;
        std::function<bool(const AppExtension &item, bool enabled)> setEnabled;
    };

    // pluginkit's listing and the shell's, joined and sorted; nothing is missing while one of
    // them could be asked.
    static AppExtensions::Listing joined(const AppExtensions::Listing &plugins,
                                         const GnomeShellExtensions::Listing &shell);

    // What previews start from.
    struct InitialState
    {
        QList<AppExtension> items;
        std::optional<QString> note;
        bool isScanning = false;
        bool isWorking = false;
        bool toolMissing = false;
        QStringList missing;
        bool userExtensionsDisabled = false;
        bool hasScanned = false;
    };

    explicit ExtensionsModel(QObject *parent = nullptr);
    explicit ExtensionsModel(Environment environment, QObject *parent = nullptr);
    ExtensionsModel(Environment environment, InitialState initial, QObject *parent = nullptr);

    const QList<AppExtension> &items() const { return m_items; }
    QList<AppExtension> filteredItems() const { return AppExtensions::filtered(m_items, m_query); }
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    bool isScanning() const { return m_isScanning; }
    bool isWorking() const { return m_isWorking; }
    const std::optional<QString> &note() const { return m_note; }
    // The note of a listing that found nothing.
    static constexpr char emptyListingNote[] = "没有找到可管理的第三方扩展。";
    // The last listing could ask no tool: none is installed.
    bool toolMissing() const { return m_toolMissing; }
    // What the last listing could not find (tool paths, the shell's settings schema).
    const QStringList &missing() const { return m_missing; }
    bool userExtensionsDisabled() const { return m_userExtensionsDisabled; }
    bool hasScanned() const { return m_hasScanned; }

    // Lists again unless a listing runs; the list on view stays until the new one arrives.
    void scan();
    // Asks the tool to switch the extension to the other state unless a switch runs; a
    // listing follows whatever the answer. Nothing for an unknown id.
    void toggle(const QString &id);

signals:
    void changed();
    void queryChanged();

private:
    Environment m_environment;
    QList<AppExtension> m_items;
    QString m_query;
    bool m_isScanning = false;
    bool m_isWorking = false;
    bool m_toolMissing = false;
    QStringList m_missing;
    bool m_userExtensionsDisabled = false;
    bool m_hasScanned = false;
    std::optional<QString> m_note;
};
