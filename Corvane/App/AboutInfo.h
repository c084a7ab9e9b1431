#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The about window's texts, sizes and per-skin colours.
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

    // Glow, halo and website button colour: a fixed blue under classic (not the desktop
    // accent), the skin's accent elsewhere.
    Q_INVOKABLE static QColor brandColor(const QString &skin, bool dark);
    // Second glow: a fixed orange under classic, the skin's secondary accent elsewhere.
    Q_INVOKABLE static QColor secondaryBrandColor(const QString &skin, bool dark);
    // Text and symbols on the website button: white under classic and precision, black
    // under the other skins.
    Q_INVOKABLE static QColor actionForeground(const QString &skin);
    // Font design of the product name: "rounded", "monospaced" or "default".
    Q_INVOKABLE static QString nameDesign(const QString &skin);
};
