/*
 * Maps each skin to a fixed record of design choices and derives the backups page's colours from
 * that record and the current palette. One dress object per skin is created on first request and
 * then shared, so repeated calls from QML return the same pointer while it lives.
 */
#include "Skin/IPhoneBackupDress.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <array>

const IPhoneBackupDress::Record &IPhoneBackupDress::record(AppSkin skin)
{
    // own accent, page design, title design, console banner, rounded actions
    static const Record classic{true, "default", "rounded", false, true};
    static const Record mono{false, "monospaced", "monospaced", true, false};
    static const Record precision{false, "default", "default", true, false};
    static const Record resonance{false, "monospaced", "default", true, false};
    // The records are passed by position, so their order matters; four of the seven positions
    // share the mono record.
    return perSkin(skin, classic, mono, mono, mono, precision, mono, resonance);
}

QColor IPhoneBackupDress::accent(SkinPalette *palette) const
{
    if (record(m_skin).ownAccent || !palette)
        return QColor::fromRgbF(0.09f, 0.42f, 0.91f);
    return palette->accent();
}

QColor IPhoneBackupDress::panelFill(SkinPalette *palette) const
{
    const bool dark = palette && palette->dark();
    if (record(m_skin).ownAccent) {
        QColor label = palette ? palette->label() : QColor(Qt::black);
        label.setAlphaF(dark ? 0.06f : 0.035f);
        return label;
    }
    QColor panel = palette ? palette->panelBackground() : QColor(Qt::transparent);
    // Scales the palette's own alpha instead of replacing it: 0.8 becomes 0.44, and a transparent
    // panel stays transparent.
    panel.setAlphaF(panel.alphaF() * 0.55f);
    return panel;
}

QColor IPhoneBackupDress::deviceColor(int index, const QColor &accent)
{
    static const std::array<QColor, 5> fixed = {
        QColor::fromRgbF(0.95f, 0.56f, 0.14f), QColor::fromRgbF(0.11f, 0.71f, 0.54f),
        QColor::fromRgbF(0.46f, 0.42f, 0.94f), QColor::fromRgbF(0.88f, 0.34f, 0.54f),
        QColor::fromRgbF(0.22f, 0.67f, 0.89f),
    };
    // The second modulo brings negative indexes into 0 to 5: -1 gives slot 5, the last fixed
    // colour, while 6 gives slot 0, the accent.
    const int slot = ((index % 6) + 6) % 6;
    return slot == 0 ? accent : fixed[size_t(slot - 1)];
}

IPhoneBackupDress *IPhoneBackupSkin::dress(SkinStyle *style) const
{
    return dress(style ? style->skin() : AppSkin::classic);
}

IPhoneBackupDress *IPhoneBackupSkin::dress(AppSkin skin)
{
    static std::array<IPhoneBackupDress *, 7> shared{};
    IPhoneBackupDress *&slot = shared[size_t(caseIndex(skin))];
    if (!slot) {
        slot = new IPhoneBackupDress(skin, QCoreApplication::instance());
        // The application owns the object; without this the QML engine could collect one returned
        // from an invokable call.
        QQmlEngine::setObjectOwnership(slot, QQmlEngine::CppOwnership);
        // The slot lives in a static array, so the captured reference outlasts this call. Clearing
        // it makes a later request create a new dress instead of returning a dangling pointer.
        QObject::connect(slot, &QObject::destroyed, [&slot] { slot = nullptr; });
    }
    return slot;
}
