#pragma once

#include "Services/AppExtensions.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The model of the extensions page: the extensions pluginkit lists, the search text, the busy
// flags and one note for the user. Lives on the main thread; the tool runs on the pool. A
// switch never changes an item itself: the listing that follows shows the real state.
class ExtensionsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The extensions page gets its model from the navigator.")

public:
    struct Environment
    {
        AppExtensions::Setup setup;
        // Blocking, run on the pool; empty: AppExtensions::list / setEnabled with `setup`.
        std::function<AppExtensions::Listing()> list;
        std::function<bool(const QString &identifier, bool enabled)> setEnabled;
    };

    // What previews start from.
    struct InitialState
    {
        QList<AppExtension> items;
        std::optional<QString> note;
        bool isScanning = false;
        bool isWorking = false;
        bool toolMissing = false;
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
    // The last listing could not ask the tool: it is not installed.
    bool toolMissing() const { return m_toolMissing; }
    bool hasScanned() const { return m_hasScanned; }
    const QString &toolPath() const { return m_environment.setup.tool; }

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
    bool m_hasScanned = false;
    std::optional<QString> m_note;
};
