/*
 * Answers the Trash page's questions about shapes and tints for one skin. A dress holds only its
 * skin; each getter looks up the constant record and, where that has no shapes of its own, passes
 * on the control shape of the skin's style. TrashSkin makes each dress on first request and shares
 * it afterwards.
 */
#include "Skin/TrashDress.h"

#include "Skin/SkinStyle.h"
#include "Skin/SkinSurface.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <array>

const TrashDress::Record &TrashDress::record(AppSkin skin)
{
    // own shapes, card, action, utility, compact utility, session list, brown caution
    static const Record classic{true, 9, 8, 9, 6, 10, true};
    // The zeros are placeholders: with ownShapes false the radius getters read the style record
    // instead. The list radius of 3 and the caution flag are used as they stand.
    static const Record other{false, 0, 0, 0, 0, 3, false};
    return perSkin(skin, classic, other, other, other, other, other, other);
}

TrashDress::TrashDress(AppSkin skin, QObject *parent) : QObject(parent), m_skin(skin) { }

int TrashDress::cardShape() const
{
    if (record(m_skin).ownShapes)
        return int(SkinSurface::RoundedRect);
    return int(SkinSurface::shapeFor(styleRecord(m_skin).controlShape.kind));
}

qreal TrashDress::cardRadius() const
{
    return record(m_skin).ownShapes ? record(m_skin).cardRadius : styleRecord(m_skin).controlShape.radius;
}

qreal TrashDress::actionRadius() const
{
    return record(m_skin).ownShapes ? record(m_skin).actionRadius : styleRecord(m_skin).controlShape.radius;
}

qreal TrashDress::utilityRadius() const
{
    return record(m_skin).ownShapes ? record(m_skin).utilityRadius : styleRecord(m_skin).controlShape.radius;
}

qreal TrashDress::compactUtilityRadius() const
{
    return record(m_skin).ownShapes ? record(m_skin).compactUtilityRadius : styleRecord(m_skin).controlShape.radius;
}

qreal TrashDress::cut() const
{
    return record(m_skin).ownShapes ? 0 : styleRecord(m_skin).controlShape.cut;
}

TrashDress *TrashSkin::dress(SkinStyle *style) const
{
    return dress(style ? style->skin() : AppSkin::classic);
}

TrashDress *TrashSkin::dress(AppSkin skin)
{
    static std::array<TrashDress *, 7> shared{};
    // The reference names an element of a static array, so the lambda below can hold it after this
    // call returns.
    TrashDress *&slot = shared[size_t(caseIndex(skin))];
    if (!slot) {
        slot = new TrashDress(skin, QCoreApplication::instance());
        QQmlEngine::setObjectOwnership(slot, QQmlEngine::CppOwnership);
        // Clears the slot when the dress dies with the application object, so a later call makes a
        // new one rather than returning a dangling pointer.
        QObject::connect(slot, &QObject::destroyed, [&slot] { slot = nullptr; });
    }
    return slot;
}

QColor TrashSkin::brown(bool dark)
{
    return dark ? QColor::fromRgb(172, 142, 104) : QColor::fromRgb(162, 132, 94);
}
