#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Font families of the four type designs, from the Noto CJK fonts (Chinese texts need
// them), cut to the interface's characters where the build could, with the desktop's generic
// families as fallback.
class Fonts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString sans READ sans CONSTANT)
    Q_PROPERTY(QString mono READ mono CONSTANT)
    Q_PROPERTY(QString serif READ serif CONSTANT)
    Q_PROPERTY(QString rounded READ rounded CONSTANT)

public:
    explicit Fonts(QObject *parent = nullptr) : QObject(parent) { }

    static QString sans();
    static QString mono();
    static QString serif();
    // No rounded CJK face is packaged; the sans face stands in.
    static QString rounded() { return sans(); }

    // "default", "monospaced", "serif" or "rounded".
    Q_INVOKABLE static QString family(const QString &design);

    // Makes the sans face the application's default font, after registering the interface's
    // own faces (see registerInterfaceFaces) from beside the program or where they are installed.
    static void installApplicationFont();
    // Registers the cut faces "Corvane Sans", "Corvane Sans Mono" and "Corvane Serif" found in
    // `folder`, each falling back to its full Noto CJK face for the characters it lacks. Before
    // the first sans(), mono() or serif(), which prefer them. False when none was found.
    static bool registerInterfaceFaces(const QString &folder);
    // Starts reading the font configuration on a thread of its own; the first look at the
    // installed families waits for it. For the start of main, before anything uses fonts.
    static void readConfigurationAhead();
};
