#pragma once

#include "Models/AppSkin.h"
#include "Skin/SkinStyle.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The Trash page's shapes and tints per skin: tiles and notes, the action and utility
// buttons, the sheet's entry list, the caution note's colour. Pages read the values:
//   readonly property TrashDress dress: TrashSkin.dress(Skin.style)
class TrashDress : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read through TrashSkin.dress(Skin.style)")

    // SkinSurface.Shape values with their radius and cut.
    Q_PROPERTY(int cardShape READ cardShape CONSTANT)
    Q_PROPERTY(qreal cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(int actionShape READ actionShape CONSTANT)
    Q_PROPERTY(qreal actionRadius READ actionRadius CONSTANT)
    Q_PROPERTY(int utilityShape READ utilityShape CONSTANT)
    Q_PROPERTY(qreal utilityRadius READ utilityRadius CONSTANT)
    Q_PROPERTY(qreal compactUtilityRadius READ compactUtilityRadius CONSTANT)
    Q_PROPERTY(qreal cut READ cut CONSTANT)
    Q_PROPERTY(qreal sessionListRadius READ sessionListRadius CONSTANT)
    // The caution note in the desktop's brown on an orange wash, else in the accent.
    Q_PROPERTY(bool brownCaution READ brownCaution CONSTANT)

public:
    struct Record
    {
        bool ownShapes; // rounded rectangles of its own rather than the control shape
        qreal cardRadius;
        qreal actionRadius;
        qreal utilityRadius;
        qreal compactUtilityRadius;
        qreal sessionListRadius;
        bool brownCaution;
    };
    static const Record &record(AppSkin skin);

    explicit TrashDress(AppSkin skin, QObject *parent = nullptr);

    int cardShape() const;
    qreal cardRadius() const;
    int actionShape() const { return cardShape(); }
    qreal actionRadius() const;
    int utilityShape() const { return cardShape(); }
    qreal utilityRadius() const;
    qreal compactUtilityRadius() const;
    qreal cut() const;
    qreal sessionListRadius() const { return record(m_skin).sessionListRadius; }
    bool brownCaution() const { return record(m_skin).brownCaution; }

private:
    AppSkin m_skin;
};

// Hands out the shared dress of a skin, and the desktop's brown.
class TrashSkin : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TrashSkin(QObject *parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE TrashDress *dress(SkinStyle *style) const;
    static TrashDress *dress(AppSkin skin);
    Q_INVOKABLE static QColor brown(bool dark);
};
