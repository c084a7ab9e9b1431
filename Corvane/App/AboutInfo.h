#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The about window's texts and sizes (its colours come from the skin).
class AboutInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QUrl homePage READ homePage CONSTANT)
    Q_PROPERTY(QString creditLine READ creditLine CONSTANT)
    Q_PROPERTY(int width READ width CONSTANT)

public:
    explicit AboutInfo(QObject *parent = nullptr) : QObject(parent) { }

    // "2.1 (45)" from a short version and a build number; a missing short version reads
    // "1.0", a missing or empty build leaves the short version alone.
    static QString versionText(const std::optional<QString> &shortVersion, const std::optional<QString> &build);
    // This program's: the application version and the "buildVersion" property of the
    // application object, when the entry point set one.
    static QString currentVersionText();
    QString versionText() const { return currentVersionText(); }

    // Window height for a measured content height: at least 460, rounded up; 520 when
    // nothing could be measured (0 or less).
    Q_INVOKABLE static int windowHeight(double measuredContentHeight);

    static QUrl homePage();
    // Opens the home page through the desktop actions.
    Q_INVOKABLE static void openHomePage();
    static QString creditLine();
    static int width() { return 430; }
};
