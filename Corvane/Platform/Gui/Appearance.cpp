/*
 * Settles the desktop's scheme and motion setting from three sources and swaps the application
 * palette on request. The constructor takes the palette's word first, lets the environment
 * override it, then asks the portal for whatever is still open; the answers arrive later through
 * applyPortalValue. Palette events come in through the application's event filter. Scheme changes
 * from the portal and the palette meet in setSystemDark, which ranks the sources and emits the
 * signals. The desktop's own palette is kept apart in m_systemPalette, so forcing dark does not
 * lose it.
 */
#include "Platform/Gui/Appearance.h"

#include "Platform/Gui/SessionBus.h"
#include "Platform/Gui/TaskbarPresence.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString schemeKey = QStringLiteral("color-scheme");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// The portal's Read wraps the value in one or two variants.
QVariant unwrap(QVariant value)
{
    // The bound of three keeps a deeply nested value from looping on; a value that is no
    // QDBusVariant passes through unchanged.
    for (int i = 0; i < 3 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++i)
        value = value.value<QDBusVariant>().variant();
    return value;
}

QColor neutralWindow(bool dark)
{
    return dark ? QColor::fromRgbF(0.196f, 0.196f, 0.196f) : QColor::fromRgbF(0.925f, 0.925f, 0.925f);
}

Appearance *s_instance = nullptr;
} // namespace

Appearance *Appearance::instance()
{
    // The object is a child of qApp, so the application owns and deletes it.
    if (!s_instance)
        s_instance = new Appearance(qApp);
    return s_instance;
}

Appearance::Appearance(QObject *parent) : QObject(parent), m_systemPalette(QGuiApplication::palette())
{
    // The palette gives a starting answer, so systemDark() is usable before the portal replies.
    m_systemDark = isDarkPalette(m_systemPalette);
    if (const auto reduce = reduceMotionFromEnvironment(qgetenv("CORVANE_REDUCE_MOTION"))) {
        m_reduceMotion = *reduce;
        m_reduceMotionFixed = true;
    }
    if (const auto dark = darkFromEnvironment(qgetenv("CORVANE_APPEARANCE"))) {
        m_systemDark = *dark;
        m_schemeSource = Source::environment;
    }
    // Installed before the portal is asked, so palette changes are followed even when no portal
    // ever answers.
    if (qApp)
        qApp->installEventFilter(this);
    // With both values fixed by the environment there is nothing left to ask, and the session bus
    // is not touched from here.
    if (m_schemeSource != Source::environment || !m_reduceMotionFixed)
        readPortal();
}

std::optional<bool> Appearance::darkFromEnvironment(const QByteArray &value)
{
    // Case and surrounding blanks do not matter. An unset variable reads as empty and gives no
    // answer, which leaves the decision to the next source.
    const QByteArray v = value.trimmed().toLower();
    if (v == "dark")
        return true;
    if (v == "light")
        return false;
    return std::nullopt;
}

std::optional<bool> Appearance::reduceMotionFromEnvironment(const QByteArray &value)
{
    const QByteArray v = value.trimmed().toLower();
    if (v == "1" || v == "true" || v == "yes")
        return true;
    if (v == "0" || v == "false" || v == "no")
        return false;
    return std::nullopt;
}

std::optional<bool> Appearance::darkFromPortalScheme(uint value)
{
    if (value == 1)
        return true;
    if (value == 2)
        return false;
    return std::nullopt;
}

// Compares lightness instead of using a fixed threshold: a window darker than its text is dark.
// For darkPalette() that is 0.196 against 0.92, so true; equal lightness counts as light.
bool Appearance::isDarkPalette(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    return window.lightnessF() < text.lightnessF();
}

QPalette Appearance::darkPalette()
{
    QPalette p;
    const QColor window = neutralWindow(true);
    const QColor base = QColor::fromRgbF(0.118f, 0.118f, 0.118f);
    const QColor text = QColor::fromRgbF(0.92f, 0.92f, 0.92f);
    const QColor dim = QColor::fromRgbF(0.55f, 0.55f, 0.55f);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    // lighter(115) multiplies the HSV value by 1.15, so 0.196 becomes about 0.225, a slight step
    // away from the window colour. The shades below are derived from the window colour in the same
    // way.
    p.setColor(QPalette::AlternateBase, window.lighter(115));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window.lighter(120));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, dim);
    p.setColor(QPalette::Light, window.lighter(160));
    p.setColor(QPalette::Midlight, window.lighter(130));
    p.setColor(QPalette::Mid, window.darker(130));
    p.setColor(QPalette::Dark, window.darker(160));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor::fromRgbF(0.04f, 0.52f, 1.0f));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor::fromRgbF(0.25f, 0.6f, 1.0f));
    // The calls above name no group and so set the colour for all groups. These three must stay
    // after them, or the dim disabled text would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::WindowText, dim);
    p.setColor(QPalette::Disabled, QPalette::Text, dim);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, dim);
    return p;
}

QColor Appearance::systemAccent() const
{
    // Read from the kept desktop palette, not the one in force, so the accent stays the desktop's
    // own while dark is forced.
    return m_systemPalette.color(QPalette::Active, QPalette::Highlight);
}

QColor Appearance::systemWindow(bool dark) const
{
    if (isDarkPalette(m_systemPalette) == dark)
        return m_systemPalette.color(QPalette::Active, QPalette::Window);
    return neutralWindow(dark);
}

QColor Appearance::systemControlBackground(bool dark) const
{
    // Same choice as in systemWindow: the desktop's colour if its palette is of the asked scheme,
    // else a fixed one. The dark value matches the Base colour of darkPalette().
    if (isDarkPalette(m_systemPalette) == dark)
        return m_systemPalette.color(QPalette::Active, QPalette::Base);
    return dark ? QColor::fromRgbF(0.118f, 0.118f, 0.118f) : QColor(Qt::white);
}

void Appearance::setFollowsSystem(bool follow)
{
    if (m_followsSystem == follow)
        return;
    m_followsSystem = follow;
    // Setting the palette can send a palette event to the application. The flag makes eventFilter
    // ignore it, so our own switch is not taken for a change of the desktop.
    m_applyingPalette = true;
    QGuiApplication::setPalette(follow ? m_systemPalette : darkPalette());
    m_applyingPalette = false;
    emit followsSystemChanged();
}

void Appearance::setSystemDark(bool dark, Source source)
{
    // The environment override wins over everything that arrives later.
    if (m_schemeSource == Source::environment && source != Source::environment)
        return;
    // A palette change does not displace a portal answer. Only applyPortalValue steps back from
    // the portal, by resetting the source first.
    if (source == Source::palette && m_schemeSource == Source::portal)
        return;
    // The source is recorded even when the scheme stays the same. If the portal says dark while
    // the palette already did, no signal goes out, but later palette changes can no longer flip
    // the scheme.
    m_schemeSource = source;
    if (m_systemDark == dark)
        return;
    m_systemDark = dark;
    emit systemDarkChanged();
    emit systemColorsChanged();
}

void Appearance::setReduceMotion(bool reduce)
{
    // A value from the environment stays for the whole run, whatever the portal reports.
    if (m_reduceMotionFixed || m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
}

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && !m_applyingPalette
        && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange))
        systemPaletteChanged();
    // The event is only observed; the base class's answer lets it go on to the application.
    return QObject::eventFilter(watched, event);
}

void Appearance::systemPaletteChanged()
{
    if (!m_followsSystem)
        return; // the palette in force is our own dark one
    m_systemPalette = QGuiApplication::palette();
    setSystemDark(isDarkPalette(m_systemPalette), Source::palette);
    // Emitted whether or not the scheme flipped, because the accent or window colour can change
    // within the same scheme.
    emit systemColorsChanged();
}

void Appearance::readPortal()
{
    // The bus connects on a worker thread; the answers come later anyway.
    SessionBus::whenReady(this, [this](bool connected) {
        if (connected)
            askPortal();
    });
}

void Appearance::askPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return;
    // Subscribed before the current values are read, so a change made between the two steps is not
    // missed.
    bus.connect(portalService, portalPath, portalSettings, QStringLiteral("SettingChanged"), this,
                SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    // Capturing the local bus by reference is fine because ask runs only within this function; the
    // reply handler below copies group and key instead, since it runs after the function has
    // returned.
    const auto ask = [this, &bus](const QString &group, const QString &key) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(portalService, portalPath, portalSettings, QStringLiteral("Read"));
        call << group << key;
        // The call does not block and gives up after 2000 ms. With this object as parent, the
        // watcher goes away with it if no answer has come.
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher *w) {
            const QDBusPendingReply<QDBusVariant> reply = *w;
            // On an error or timeout the value found so far stays in force.
            if (!reply.isError())
                applyPortalValue(group, key, reply.argumentAt(0));
            w->deleteLater();
        });
    };
    if (m_schemeSource != Source::environment)
        ask(appearanceGroup, schemeKey);
    if (!m_reduceMotionFixed)
        ask(interfaceGroup, animationsKey);
}

void Appearance::portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    applyPortalValue(group, key, value.variant());
}

// Common end of the first read and of later change signals, so both follow the same rules. Groups
// and keys other than the two handled here are ignored.
void Appearance::applyPortalValue(const QString &group, const QString &key, const QVariant &value)
{
    const QVariant v = unwrap(value);
    if (group == appearanceGroup && key == schemeKey) {
        bool ok = false;
        const uint scheme = v.toUInt(&ok);
        // A value that is not a number is dropped, rather than being read as 0, which would mean
        // no preference.
        if (!ok)
            return;
        if (const auto dark = darkFromPortalScheme(scheme))
            setSystemDark(*dark, Source::portal);
        else if (m_schemeSource == Source::portal) {
            // "No preference": back to the palette's word.
            m_schemeSource = Source::palette;
            // The source had to be reset first: setSystemDark refuses the palette's word as long
            // as the portal is the recorded source.
            setSystemDark(isDarkPalette(m_systemPalette), Source::palette);
        }
    } else if (group == interfaceGroup && key == animationsKey && v.canConvert<bool>()) {
        // The key has the opposite sense: enable-animations false means reduceMotion true.
        setReduceMotion(!v.toBool());
    }
}

void applyApplicationAppearance(bool followSystem)
{
    Appearance::instance()->setFollowsSystem(followSystem);
}

void DesktopApplicationAdapter::setActivationPolicy(bool accessory)
{
    m_accessory = accessory;
    TaskbarPresence::setAllHidden(accessory);
}

void DesktopApplicationAdapter::activateIgnoringOtherApps()
{
    // Hidden windows are passed over. Each visible one asks for activation in the list's order, so
    // the last visible one asks last.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        window->raise();
        window->requestActivate();
    }
}
