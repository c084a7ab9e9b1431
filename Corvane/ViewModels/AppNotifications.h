#pragma once

#include <QObject>
#include <QString>

// The program's in-process notifications: one process-wide object on the main thread that
// relays a name to whoever listens. "corvane.scan.completed" is posted after every scan.
// Listeners connect to `posted` and compare the name; there is no payload.
class AppNotifications : public QObject
{
    Q_OBJECT

public:
    static inline const QString scanCompleted = QStringLiteral("corvane.scan.completed");

    // Created on first use, lives until the program ends. Use it on the main thread.
    static AppNotifications &instance();

    // Delivers `name` to every listener before returning.
    void post(const QString &name);

signals:
    void posted(const QString &name);

private:
    AppNotifications() = default;
};
