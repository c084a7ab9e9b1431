#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The short notice a window shows for a few seconds when the desktop did not take a request
// of a page: no file manager showed an item, no application opened a file or a link. One per
// process, shared by every window; the requests below post it themselves. Main thread only.
class DesktopNotice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)

public:
    static constexpr int shownMilliseconds = 4000;

    static DesktopNotice &instance();
    static DesktopNotice *create(QQmlEngine *, QJSEngine *);

    QString text() const { return m_text; }
    bool shown() const { return !m_text.isEmpty(); }

    // Shows the text (replacing an earlier one) and hides it after shownMilliseconds.
    void post(const QString &text);
    Q_INVOKABLE void dismiss();

    // The desktop requests of the pages (DesktopActions); each posts its notice when nothing
    // answers. A reveal's answer may come later, over D-Bus.
    static void reveal(const QString &path);
    static void openFile(const QString &path);
    static void openUrl(const QUrl &url);

    static QString revealFailedText(const QString &path);
    static QString openFileFailedText(const QString &path);
    static QString openUrlFailedText(const QUrl &url);

signals:
    void changed();

private:
    explicit DesktopNotice(QObject *parent);

    QTimer m_hide;
    QString m_text;
};
