#pragma once

#include "Models/AppSkin.h"
#include "Skin/SkinPalette.h"
#include "Skin/SkinStyle.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The Spotlight page's choices per skin: the page accent, the type designs of the page, its
// title and the index size figure, the code label beside the title, the index card's outline
// and the primary button's label colour. Pages read the values:
//   readonly property SpotlightDress dress: SpotlightSkin.dress(Skin.style)
class SpotlightDress : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read through SpotlightSkin.dress(Skin.style)")

    // The page's own blue in place of the skin's accent (accent(dark) gives it).
    Q_PROPERTY(bool ownAccent READ ownAccent CONSTANT)
    Q_PROPERTY(QString pageFamily READ pageFamily CONSTANT)
    Q_PROPERTY(QString titleFamily READ titleFamily CONSTANT)
    Q_PROPERTY(QString sizeFamily READ sizeFamily CONSTANT)
    Q_PROPERTY(bool showsCodeLabel READ showsCodeLabel CONSTANT)
    // SkinSurface.Shape of the index card with its radius and cut.
    Q_PROPERTY(int cardShape READ cardShape CONSTANT)
    Q_PROPERTY(qreal cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(qreal cardCut READ cardCut CONSTANT)
    // The primary index button's label: white under classic and precision, else black.
    Q_PROPERTY(QColor primaryLabelColor READ primaryLabelColor CONSTANT)
    // The index size figure, and its size for a text of ten characters or more.
    Q_PROPERTY(qreal figureSize READ figureSize CONSTANT)
    Q_PROPERTY(qreal longFigureSize READ longFigureSize CONSTANT)
    // The page's half-point sizes: the code label, counts and row sizes, row and button titles.
    Q_PROPERTY(qreal codeLabelSize READ codeLabelSize CONSTANT)
    Q_PROPERTY(qreal countSize READ countSize CONSTANT)
    Q_PROPERTY(qreal rowTitleSize READ rowTitleSize CONSTANT)

public:
    struct Record
    {
        bool ownAccent;
        const char *page;
        const char *title;
        const char *size;
        bool codeLabel;
        bool cutCard;
        bool whitePrimaryLabel;
    };
    static const Record &record(AppSkin skin);

    explicit SpotlightDress(AppSkin skin, QObject *parent = nullptr) : QObject(parent), m_skin(skin) { }

    bool ownAccent() const { return record(m_skin).ownAccent; }
    QString pageFamily() const { return SkinFonts::family(record(m_skin).page); }
    QString titleFamily() const { return SkinFonts::family(record(m_skin).title); }
    QString sizeFamily() const { return SkinFonts::family(record(m_skin).size); }
    bool showsCodeLabel() const { return record(m_skin).codeLabel; }
    int cardShape() const;
    qreal cardRadius() const { return 14; }
    qreal cardCut() const { return record(m_skin).cutCard ? 12 : 0; }
    QColor primaryLabelColor() const { return record(m_skin).whitePrimaryLabel ? Qt::white : Qt::black; }
    qreal figureSize() const { return 48; }
    qreal longFigureSize() const { return 36; }
    qreal codeLabelSize() const { return 10.5; }
    qreal countSize() const { return 11.5; }
    qreal rowTitleSize() const { return 12.5; }

    // The page's own blue for the colour scheme.
    Q_INVOKABLE static QColor ownAccentColor(bool dark);
    // The fill of the cache section.
    Q_INVOKABLE QColor sectionFill(SkinPalette *palette) const;
    // The page's secondary text: the primary label at 0.78 in dark mode, 0.70 in light mode.
    Q_INVOKABLE static QColor secondaryText(SkinPalette *palette);
    // A tone of the page ("accent", "red", "orange", "green", else secondary) in a palette.
    Q_INVOKABLE static QColor toneColor(const QString &tone, const QColor &accent, SkinPalette *palette);

private:
    AppSkin m_skin;
};

// Hands out the shared dress of a skin.
class SpotlightSkin : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SpotlightSkin(QObject *parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE SpotlightDress *dress(SkinStyle *style) const;
    static SpotlightDress *dress(AppSkin skin);
};
