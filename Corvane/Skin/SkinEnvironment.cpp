/*
 * Works out which skin, palette, dark side and motion setting apply to an owner object. A window's
 * environment holds the skin and optional pins itself; one for an item or plain object passes its
 * reads along m_source until it reaches a window, or the desktop's Appearance when there is no
 * source. Change signals travel the other way, through signal-to-signal connections to each
 * follower. follow() swaps the source and its connections together, so that what is read and what
 * is signalled stay in step.
 */
#include "Skin/SkinEnvironment.h"

#include "Platform/Gui/Appearance.h"
#include "Skin/SkinPalette.h"
#include "Skin/SkinStyle.h"

#include <QQmlInfo>
#include <QQuickItem>
#include <QQuickWindow>

SkinEnvironment::SkinEnvironment(QObject *owner) : QObject(owner)
{
    Appearance *appearance = Appearance::instance();
    if (auto *window = qobject_cast<QQuickWindow *>(owner)) {
        m_window = window;
        // While a pin is set, systemDark() does not return the desktop's value, so desktop changes
        // are swallowed here; clearing the pin lets them through again.
        connect(appearance, &Appearance::systemDarkChanged, this, [this] {
            if (!m_systemDark)
                emit paletteChanged();
        });
        connect(appearance, &Appearance::reduceMotionChanged, this, [this] {
            if (!m_reduceMotion)
                emit reduceMotionChanged();
        });
        return;
    }
    if (auto *item = qobject_cast<QQuickItem *>(owner)) {
        m_item = item;
        connect(item, &QQuickItem::windowChanged, this, &SkinEnvironment::attachToWindow);
        // windowChanged reports only later moves, so the present window is taken up by hand. With
        // no window yet this reaches follow(nullptr), which ties the item to the desktop until it
        // enters one.
        attachToWindow(item->window());
        return;
    }
    // A plain object (a gradient stop, a model declared in an item) reads the skin of the
    // nearest enclosing item; QML has set the parents by the time bindings are evaluated.
    for (QObject *p = owner ? owner->parent() : nullptr; p; p = p->parent()) {
        if (auto *item = qobject_cast<QQuickItem *>(p)) {
            follow(of(item));
            return;
        }
        if (auto *window = qobject_cast<QQuickWindow *>(p)) {
            follow(forWindow(window));
            return;
        }
    }
    // Nothing encloses it: classic with the desktop's scheme.
    follow(nullptr);
}

namespace {
// The same attached object QML creates for `Skin.…`, also before the module's types are
// registered with an engine.
SkinEnvironment *attached(QObject *object)
{
    return qobject_cast<SkinEnvironment *>(
        qmlAttachedPropertiesObject(object, QQmlPrivate::attachedPropertiesFunc<Skin>(), true));
}
} // namespace

SkinEnvironment *SkinEnvironment::forWindow(QQuickWindow *window)
{
    return window ? attached(window) : nullptr;
}

SkinEnvironment *SkinEnvironment::of(QObject *object)
{
    return object ? attached(object) : nullptr;
}

void SkinEnvironment::attachToWindow(QQuickWindow *window)
{
    // An item on its way out of its window (a delegate that its view releases, the items of a
    // closing window) keeps that window's look until it enters another, so that no binding of
    // a half-destroyed item is evaluated again.
    if (!window && m_source)
        return;
    follow(forWindow(window));
}

void SkinEnvironment::follow(SkinEnvironment *env)
{
    // An environment that followed itself would recurse without end in appSkin() and the other
    // getters.
    if (env == this)
        return;
    // A null env is let through even when m_source is null already: the first follow(nullptr)
    // still has to make the Appearance connections, and m_source also turns null by itself when
    // the source is destroyed.
    if (m_source && env == m_source)
        return;
    const Values before = values();
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    // Otherwise a desktop change would still signal an item that has since entered a window and
    // takes its values from there.
    disconnect(Appearance::instance(), nullptr, this, nullptr);
    m_source = env;
    if (env) {
        connect(env, &SkinEnvironment::skinChanged, this, &SkinEnvironment::skinChanged);
        connect(env, &SkinEnvironment::paletteChanged, this, &SkinEnvironment::paletteChanged);
        connect(env, &SkinEnvironment::reduceMotionChanged, this, &SkinEnvironment::reduceMotionChanged);
    } else {
        // Outside every window: follow the desktop's scheme.
        connect(Appearance::instance(), &Appearance::systemDarkChanged, this, &SkinEnvironment::paletteChanged);
        connect(Appearance::instance(), &Appearance::reduceMotionChanged, this, &SkinEnvironment::reduceMotionChanged);
    }
    emitChangesSince(before);
}

SkinEnvironment::Values SkinEnvironment::values() const
{
    return {appSkin(), palette(), systemDark(), reduceMotion()};
}

void SkinEnvironment::emitChangesSince(const Values &before)
{
    const Values now = values();
    if (now.skin != before.skin)
        emit skinChanged();
    // systemDark is compared as well because its property shares this signal: under a skin with a
    // fixed scheme it can change while the palette stays the same.
    if (now.palette != before.palette || now.systemDark != before.systemDark)
        emit paletteChanged();
    if (now.reduceMotion != before.reduceMotion)
        emit reduceMotionChanged();
}

AppSkin SkinEnvironment::appSkin() const
{
    if (isWindowEnvironment())
        return m_skin;
    return m_source ? m_source->appSkin() : AppSkin::classic;
}

void SkinEnvironment::setSkin(const QString &name)
{
    setAppSkin(appSkinFromStored(name));
}

void SkinEnvironment::setAppSkin(AppSkin skin)
{
    if (!isWindowEnvironment()) {
        qmlWarning(this) << "Skin.skin is set on a window; items take the skin of their window";
        return;
    }
    if (m_skin == skin)
        return;
    m_skin = skin;
    // Both are needed: style and isClassic listen to the first, palette, dark and colorScheme to
    // the second. m_skin is already stored, so handlers read the new skin.
    emit skinChanged();
    emit paletteChanged();
}

SkinStyle *SkinEnvironment::style() const
{
    return SkinStyle::shared(appSkin());
}

bool SkinEnvironment::systemDark() const
{
    // The optional is tested for presence, not for its value, so a pin to false counts too.
    if (isWindowEnvironment() && m_systemDark)
        return *m_systemDark;
    if (!isWindowEnvironment() && m_source)
        return m_source->systemDark();
    return Appearance::instance()->systemDark();
}

void SkinEnvironment::setSystemDark(bool dark)
{
    if (!isWindowEnvironment()) {
        qmlWarning(this) << "Skin.systemDark is set on a window";
        return;
    }
    const bool before = systemDark();
    // Pinning the value already in force signals nothing, yet still cuts the window off from later
    // desktop changes.
    m_systemDark = dark;
    if (before != dark)
        emit paletteChanged();
}

void SkinEnvironment::resetSystemDark()
{
    if (!isWindowEnvironment())
        return;
    const bool before = systemDark();
    m_systemDark.reset();
    if (before != systemDark())
        emit paletteChanged();
}

bool SkinEnvironment::dark() const
{
    switch (colorScheme(appSkin())) {
    case SkinColorScheme::light:
        return false;
    case SkinColorScheme::dark:
        return true;
    case SkinColorScheme::followSystem:
        return systemDark();
    }
    return false;
}

SkinPalette *SkinEnvironment::palette() const
{
    return SkinPalette::shared(appSkin(), dark());
}

bool SkinEnvironment::reduceMotion() const
{
    if (isWindowEnvironment() && m_reduceMotion)
        return *m_reduceMotion;
    if (!isWindowEnvironment() && m_source)
        return m_source->reduceMotion();
    return Appearance::instance()->reduceMotion();
}

void SkinEnvironment::setReduceMotion(bool reduce)
{
    if (!isWindowEnvironment()) {
        qmlWarning(this) << "Skin.reduceMotion is set on a window";
        return;
    }
    const bool before = reduceMotion();
    m_reduceMotion = reduce;
    if (before != reduce)
        emit reduceMotionChanged();
}

void SkinEnvironment::resetReduceMotion()
{
    if (!isWindowEnvironment())
        return;
    // Example: pinned to true while the desktop says false, before is true and the value after the
    // reset is false, so followers are told.
    const bool before = reduceMotion();
    m_reduceMotion.reset();
    if (before != reduceMotion())
        emit reduceMotionChanged();
}
