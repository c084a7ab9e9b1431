/*
 * Keeps one constant table of choices per skin and hands QML a shared object that reads from it.
 * Each object is created on first request and reused afterwards, so bindings for the same skin see
 * the same instance.
 */
#include "Skin/AIToolsDress.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <array>

const AIToolsDress::Record &AIToolsDress::record(AppSkin skin)
{
    // page, heading, console strip, mark, mark opacity, accent figures, text checks
    static const Record classic{"default", "rounded", false, "", 0, false, false};
    static const Record cyberpunk{"monospaced", "monospaced", true, "cyberpunk", 0.22, true, true};
    static const Record eva{"monospaced", "monospaced", true, "eva", 0.17, true, true};
    static const Record industrial{"monospaced", "monospaced", true, "", 0, true, true};
    static const Record precision{"default", "default", true, "", 0, true, true};
    static const Record steam{"monospaced", "monospaced", true, "steam", 0.17, true, true};
    static const Record resonance{"monospaced", "default", true, "", 0, true, true};
    return perSkin(skin, classic, cyberpunk, eva, industrial, precision, steam, resonance);
}

AIToolsDress *AIToolsSkin::dress(SkinStyle *style) const
{
    // A null style gets the classic dress, so a page always receives an object.
    return dress(style ? style->skin() : AppSkin::classic);
}

AIToolsDress *AIToolsSkin::dress(AppSkin skin)
{
    static std::array<AIToolsDress *, 7> shared{};
    // The index must stay below 7; a further skin needs a larger array.
    AIToolsDress *&slot = shared[size_t(caseIndex(skin))];
    if (!slot) {
        slot = new AIToolsDress(skin, QCoreApplication::instance());
        QQmlEngine::setObjectOwnership(slot, QQmlEngine::CppOwnership);
        // The application object owns the dress and deletes it; clearing the slot avoids handing
        // out a dangling pointer afterwards.
        QObject::connect(slot, &QObject::destroyed, [&slot] { slot = nullptr; });
    }
    return slot;
}
