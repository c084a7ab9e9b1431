#pragma once

#include "Models/AppSkin.h"
#include "Skin/SkinPalette.h"
#include "Skin/SkinStyle.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The device backups page's choices per skin: the type designs of the page and its title,
// the console banner above the header, the page accent (the page's own blue under classic),
// the fill of its inner panels and the colours that tell the backups apart. Pages read:
//   readonly property IPhoneBackupDress dress: IPhoneBackupSkin.dress(Skin.style)
class IPhoneBackupDress : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read through IPhoneBackupSkin.dress(Skin.style)")

    Q_PROPERTY(QString pageFamily READ pageFamily CONSTANT)
    Q_PROPERTY(QString titleFamily READ titleFamily CONSTANT)
    Q_PROPERTY(bool showsConsoleBanner READ showsConsoleBanner CONSTANT)
    // The detail's two actions in the page's own rounded look instead of the skin's buttons.
    Q_PROPERTY(bool roundedActions READ roundedActions CONSTANT)

public:
    struct Record
    {
        bool ownAccent;
        const char *page;
        const char *title;
        bool consoleBanner;
        bool roundedActions;
    };
    static const Record &record(AppSkin skin);

    explicit IPhoneBackupDress(AppSkin skin, QObject *parent = nullptr) : QObject(parent), m_skin(skin) { }

    QString pageFamily() const { return SkinFonts::family(record(m_skin).page); }
    QString titleFamily() const { return SkinFonts::family(record(m_skin).title); }
    bool showsConsoleBanner() const { return record(m_skin).consoleBanner; }
    bool roundedActions() const { return record(m_skin).roundedActions; }

    Q_INVOKABLE QColor accent(SkinPalette *palette) const;
    // Inner panels, chips and unselected rows.
    Q_INVOKABLE QColor panelFill(SkinPalette *palette) const;
    // The colour of the backup at `index` in size order: the accent, then five fixed colours,
    // repeating.
    Q_INVOKABLE static QColor deviceColor(int index, const QColor &accent);

private:
    AppSkin m_skin;
};

// Hands out the shared dress of a skin.
class IPhoneBackupSkin : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit IPhoneBackupSkin(QObject *parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE IPhoneBackupDress *dress(SkinStyle *style) const;
    static IPhoneBackupDress *dress(AppSkin skin);
};
