#pragma once

#include "Models/AppSkin.h"
#include "Skin/SkinStyle.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The AI-tools page's choices per skin: the type designs of the page and of its headings,
// the console strip above the title, the mark in the page's corner, whether figures and the
// selected chip take the accent, and whether check boxes are drawn as text. Pages read:
//   readonly property AIToolsDress dress: AIToolsSkin.dress(Skin.style)
class AIToolsDress : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read through AIToolsSkin.dress(Skin.style)")

    Q_PROPERTY(QString pageFamily READ pageFamily CONSTANT)
    Q_PROPERTY(QString headingFamily READ headingFamily CONSTANT)
    Q_PROPERTY(bool showsConsoleStrip READ showsConsoleStrip CONSTANT)
    // "", "cyberpunk", "eva" or "steam": the mark in the bottom-trailing corner.
    Q_PROPERTY(QString mark READ mark CONSTANT)
    Q_PROPERTY(qreal markOpacity READ markOpacity CONSTANT)
    // Figures, the selected chip and the divider glow in the skin's colours (not classic).
    Q_PROPERTY(bool accentFigures READ accentFigures CONSTANT)
    // Check boxes as "[x]" and "[ ]" rather than check-square symbols.
    Q_PROPERTY(bool textChecks READ textChecks CONSTANT)

public:
    struct Record
    {
        const char *page;
        const char *heading;
        bool consoleStrip;
        const char *mark;
        double markOpacity;
        bool accentFigures;
        bool textChecks;
    };
    static const Record &record(AppSkin skin);

    explicit AIToolsDress(AppSkin skin, QObject *parent = nullptr) : QObject(parent), m_skin(skin) { }

    QString pageFamily() const { return SkinFonts::family(record(m_skin).page); }
    QString headingFamily() const { return SkinFonts::family(record(m_skin).heading); }
    bool showsConsoleStrip() const { return record(m_skin).consoleStrip; }
    QString mark() const { return QString::fromLatin1(record(m_skin).mark); }
    qreal markOpacity() const { return record(m_skin).markOpacity; }
    bool accentFigures() const { return record(m_skin).accentFigures; }
    bool textChecks() const { return record(m_skin).textChecks; }

private:
    AppSkin m_skin;
};

// Hands out the shared dress of a skin.
class AIToolsSkin : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit AIToolsSkin(QObject *parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE AIToolsDress *dress(SkinStyle *style) const;
    static AIToolsDress *dress(AppSkin skin);
};
