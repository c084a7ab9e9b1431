#pragma once

#include "Models/AppSkin.h"
#include "Skin/SkinStyle.h"

#include <QByteArray>
#include <QColor>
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
    // The mark in the bottom-trailing corner: the overview's painted mark (its EVA design or
    // its cyberpunk one), or the steam skin's machinery strip in `brass`.
    Q_PROPERTY(bool showsOverviewMark READ showsOverviewMark CONSTANT)
    Q_PROPERTY(bool evaMark READ evaMark CONSTANT)
    Q_PROPERTY(bool showsMachinery READ showsMachinery CONSTANT)
    Q_PROPERTY(QColor brass READ brass CONSTANT)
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
    bool showsOverviewMark() const { return marks("cyberpunk") || marks("eva"); }
    bool evaMark() const { return marks("eva"); }
    bool showsMachinery() const { return marks("steam"); }
    QColor brass() const { return QColor::fromRgbF(0.63f, 0.54f, 0.35f); }
    qreal markOpacity() const { return record(m_skin).markOpacity; }
    bool accentFigures() const { return record(m_skin).accentFigures; }
    bool textChecks() const { return record(m_skin).textChecks; }

private:
    bool marks(const char *name) const { return qstrcmp(record(m_skin).mark, name) == 0; }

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
