#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Font families of the four type designs, from the Noto CJK fonts (Chinese texts need
// them), with the desktop's generic families as fallback.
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

    // Makes the sans face the application's default font.
    static void installApplicationFont();
    // Starts reading the font configuration on a thread of its own; the first look at the
    // installed families waits for it. For the start of main, before anything uses fonts.
    static void readConfigurationAhead();
};
