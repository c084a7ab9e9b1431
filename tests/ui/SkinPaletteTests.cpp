/*
 * Checks the colours each skin supplies and how they reach windows, items and the application
 * palette. The palette tests resolve entries of a skin's record against hand-made system colours,
 * so the desktop running the tests cannot sway those results. The environment tests then set a
 * skin on a window and read it back through an item or plain object inside it, moving items
 * between windows to see what they keep and what they signal. The last tests cover the readings
 * that decide dark mode and reduced motion, and switch the shared appearance object to dark and
 * back.
 */
#include "Platform/Gui/Appearance.h"
#include "Skin/SkinEnvironment.h"
#include "Skin/SkinPalette.h"
#include "support/ExpectedMessages.h"

#include <QGuiApplication>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Both share one accent and differ in window colour and dark flag, so a colour that changes
// between them depends on the window or the scheme, not on the accent.
const SystemColors lightSystem{QColor(10, 100, 200), QColor(236, 236, 236), false};
const SystemColors darkSystem{QColor(10, 100, 200), QColor(50, 50, 50), true};

// Channels run from 0 to 1. The casts keep the narrowing from the double literals in the tables
// explicit.
QColor rgb(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

::testing::AssertionResult sameColor(const QColor &actual, const QColor &expected)
{
    // The tolerance is about half an 8-bit step (1/255 is roughly 0.0039), so it absorbs float
    // rounding but still fails a channel that is one full step off.
    const auto close = [](float a, float b) { return std::abs(a - b) < 0.002f; };
    if (close(actual.redF(), expected.redF()) && close(actual.greenF(), expected.greenF())
        && close(actual.blueF(), expected.blueF()) && close(actual.alphaF(), expected.alphaF()))
        return ::testing::AssertionSuccess();
    // The hex form includes alpha, so a mismatch in opacity alone can be read from the message.
    // Channels that differ by less than one 8-bit step may still print alike.
    return ::testing::AssertionFailure() << actual.name(QColor::HexArgb).toStdString() << " instead of "
                                         << expected.name(QColor::HexArgb).toStdString();
}
} // namespace

TEST(SkinPalette, EverySkinDefinesEveryToken)
{
    for (AppSkin skin : allCases<AppSkin>()) {
        const SkinPaletteRecord &record = paletteRecord(skin);
        for (const SkinColorToken &token : skinColorTokens()) {
            // Each token pairs a name with a pointer to a record member, which lets one loop visit
            // the fields. The source is checked apart from the resolved colour, so a forgotten
            // entry is reported under its skin and token name.
            EXPECT_NE((record.*token.member).source, SkinColor::Source::unset)
                << rawValue(skin).toStdString() << "." << token.name;
            EXPECT_TRUE(resolve(record.*token.member, lightSystem).isValid());
        }
    }
}

TEST(SkinPalette, TokenNamesAreUniqueAndReachableFromQml)
{
    // One palette is enough here because the names come from the token table, which does not
    // depend on the skin.
    SkinPalette palette(AppSkin::eva, true);
    QStringList seen;
    for (const SkinColorToken &token : skinColorTokens()) {
        const QString name = QString::fromLatin1(token.name);
        EXPECT_FALSE(seen.contains(name)) << token.name;
        seen << name;
        EXPECT_TRUE(palette.color(name).isValid()) << token.name;
    }
    // An unknown name gives an invalid colour, which a caller can tell apart from a real one.
    EXPECT_FALSE(palette.color(QStringLiteral("noSuchToken")).isValid());
}

TEST(SkinPalette, FixedSkinValues)
{
    // Classic has no row because its colours come from the desktop; ClassicFollowsTheDesktop
    // covers it. In these rows the glow is the accent at a lower alpha, except under precision,
    // whose glow is a dark grey at 0.24.
    const struct
    {
        AppSkin skin;
        QColor accent;
        QColor glow;
        QColor window;
        QColor panel;
    } cases[] = {
        {AppSkin::cyberpunk, rgb(0, 0.9, 1.0), rgb(0, 0.9, 1.0, 0.22), rgb(0.02, 0.025, 0.04), rgb(0.04, 0.06, 0.09)},
        {AppSkin::eva, rgb(1.0, 0.42, 0), rgb(1.0, 0.42, 0, 0.35), rgb(0.035, 0.03, 0.022), rgb(0.075, 0.06, 0.04)},
        {AppSkin::industrial, rgb(1.0, 0.478, 0), rgb(1.0, 0.478, 0, 0.3), rgb(0.082, 0.098, 0.11),
         rgb(0.137, 0.153, 0.165)},
        {AppSkin::precision, rgb(0.839, 0.322, 0.173), rgb(0.16, 0.18, 0.19, 0.24), rgb(0.847, 0.867, 0.878),
         rgb(0.949, 0.957, 0.961)},
        {AppSkin::steam, rgb(1.0, 0.698, 0.29), rgb(1.0, 0.698, 0.29, 0.34), rgb(0.106, 0.082, 0.063),
         rgb(0.227, 0.165, 0.11)},
        {AppSkin::resonance, rgb(0.38, 0.96, 0.92), rgb(0.38, 0.96, 0.92, 0.28), rgb(0.018, 0.028, 0.038),
         rgb(0.043, 0.075, 0.094)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.skin).toStdString());
        const SkinPaletteRecord &r = paletteRecord(c.skin);
        EXPECT_TRUE(sameColor(resolve(r.accent, darkSystem), c.accent));
        EXPECT_TRUE(sameColor(resolve(r.glow, darkSystem), c.glow));
        EXPECT_TRUE(sameColor(resolve(r.windowBackground, darkSystem), c.window));
        EXPECT_TRUE(sameColor(resolve(r.panelBackground, darkSystem), c.panel));
        // Fixed skins ignore the desktop entirely.
        EXPECT_TRUE(sameColor(resolve(r.accent, lightSystem), c.accent));
    }
}

TEST(SkinPalette, RelationsBetweenEntries)
{
    // Takes the field as a member pointer, so the loops below can compare any two entries of a
    // skin under the same system colours.
    const auto colorOf = [](AppSkin skin, SkinColor SkinPaletteRecord::*member) {
        return resolve(paletteRecord(skin).*member, darkSystem);
    };
    const QColor orange = rgb(0.95, 0.62, 0.12);
    for (AppSkin skin : {AppSkin::classic, AppSkin::eva, AppSkin::resonance})
        EXPECT_TRUE(sameColor(colorOf(skin, &SkinPaletteRecord::secondaryAccent), orange));
    // These skins end their gradient in exactly the window colour. Two entries resolved the same
    // way are compared without tolerance, whereas the typed-in orange above needs sameColor.
    for (AppSkin skin : {AppSkin::cyberpunk, AppSkin::eva, AppSkin::steam, AppSkin::resonance})
        EXPECT_EQ(colorOf(skin, &SkinPaletteRecord::windowBackground),
                  colorOf(skin, &SkinPaletteRecord::gradientBottom));
    for (AppSkin skin : {AppSkin::industrial, AppSkin::precision})
        EXPECT_NE(colorOf(skin, &SkinPaletteRecord::windowBackground),
                  colorOf(skin, &SkinPaletteRecord::gradientBottom));
}

TEST(SkinPalette, ClassicFollowsTheDesktop)
{
    const SkinPaletteRecord &r = paletteRecord(AppSkin::classic);
    // Classic has no visible glow: its alpha is zero.
    EXPECT_EQ(resolve(r.glow, lightSystem).alpha(), 0);
    // The gradient is the system accent at two opacities, 0.2 at the top and 0.02 at the bottom,
    // so 10, 100, 200 must come back in both with only the alpha changed.
    EXPECT_TRUE(
        sameColor(resolve(r.gradientTop, lightSystem), QColor::fromRgbF(10 / 255.f, 100 / 255.f, 200 / 255.f, 0.2f)));
    EXPECT_TRUE(sameColor(resolve(r.gradientBottom, lightSystem),
                          QColor::fromRgbF(10 / 255.f, 100 / 255.f, 200 / 255.f, 0.02f)));
    // Only the accent differs in this copy, so the new value can have come from nowhere else.
    SystemColors otherAccent = lightSystem;
    otherAccent.accent = QColor(200, 30, 30);
    EXPECT_EQ(resolve(r.accent, otherAccent), QColor(200, 30, 30));
    EXPECT_EQ(resolve(r.panelBackground, darkSystem), darkSystem.window);
}

// The sidebar's scanning dot keeps the desktop's accent under every skin, and follows it.
TEST(SkinPalette, DesktopAccentIsTheClassicAccentInEverySkin)
{
    for (bool dark : {false, true}) {
        // The desktop's accent varies with the machine, so the expected value is read from a
        // classic palette of the same scheme instead of being written down.
        const SkinPalette classic(AppSkin::classic, dark);
        for (AppSkin skin : allCases<AppSkin>()) {
            SCOPED_TRACE(rawValue(skin).toStdString());
            const SkinPalette palette(skin, dark);
            EXPECT_EQ(palette.desktopAccent(), classic.accent());
        }
    }
}

// Pages fade the fixed colours to the opacity they need, so each is opaque, and the same
// object answers under every skin and scheme.
TEST(SkinPalette, FixedColoursAreOpaqueAndShared)
{
    // The two palettes differ in both skin and scheme, so equal pointers show that neither one
    // selects another object.
    const SkinPalette light(AppSkin::classic, false);
    const SkinPalette dark(AppSkin::steam, true);
    ASSERT_NE(light.fixed(), nullptr);
    EXPECT_EQ(light.fixed(), dark.fixed());
    const QMetaObject *meta = light.fixed()->metaObject();
    int colours = 0;
    // Starting at propertyOffset skips what the class inherits, such as QObject's objectName,
    // which is no colour and would fail the checks.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        SCOPED_TRACE(property.name());
        const QColor colour = property.read(light.fixed()).value<QColor>();
        EXPECT_TRUE(colour.isValid());
        EXPECT_EQ(colour.alpha(), 255);
        ++colours;
    }
    // Without a lower bound the loop would also pass on an object that declares no properties at
    // all.
    EXPECT_GE(colours, 10);
    EXPECT_EQ(light.fixed()->property("black").value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(light.fixed()->property("white").value<QColor>(), QColor(Qt::white));
}

TEST(SkinPalette, PageBackgroundPerScheme)
{
    // Under a light system classic uses its own pale blue, about 228, 240, 255, and not the system
    // window's 236 grey. Under a dark one it takes the system window colour unchanged. Precision
    // gives its window background in both schemes.
    EXPECT_TRUE(sameColor(pageBackground(AppSkin::classic, lightSystem), rgb(0.894, 0.941, 1.0)));
    EXPECT_EQ(pageBackground(AppSkin::classic, darkSystem), darkSystem.window);
    EXPECT_TRUE(sameColor(pageBackground(AppSkin::precision, lightSystem), rgb(0.847, 0.867, 0.878)));
    EXPECT_TRUE(sameColor(pageBackground(AppSkin::precision, darkSystem), rgb(0.847, 0.867, 0.878)));
}

TEST(SkinPalette, CategoryAndRiskColours)
{
    EXPECT_EQ(categoryTint(JunkCategory::developer), NamedColor::blue);
    EXPECT_EQ(categoryTint(JunkCategory::application), NamedColor::blue);
    EXPECT_EQ(categoryTint(JunkCategory::duplicate), NamedColor::pink);
    EXPECT_EQ(categoryTint(JunkCategory::commandLine), NamedColor::green);
    EXPECT_EQ(riskColor(Risk::safe), NamedColor::green);
    EXPECT_EQ(riskColor(Risk::caution), NamedColor::orange);
    EXPECT_EQ(riskColor(Risk::danger), NamedColor::red);
    // The free functions above return a named colour. The palette's methods take the raw string
    // and also apply the palette's scheme, hence the expected values for dark.
    SkinPalette palette(AppSkin::cyberpunk, true);
    EXPECT_EQ(palette.riskColor(QStringLiteral("danger")), namedColor(NamedColor::red, true));
    EXPECT_EQ(palette.categoryTint(QStringLiteral("cache")), namedColor(NamedColor::teal, true));
}

TEST(SkinEnvironment, ItemsTakeTheSkinOfTheirWindow)
{
    QQuickWindow window;
    SkinEnvironment *windowEnv = SkinEnvironment::forWindow(&window);
    ASSERT_NE(windowEnv, nullptr);
    // Pins the scheme so that the dark result below can only come from the skin, whatever the
    // desktop says.
    windowEnv->setSystemDark(false);

    // setParentItem sets the visual parent and does not pass ownership, so the pointer still
    // deletes the item. Declared after the window, the item is destroyed before it.
    auto item = std::make_unique<QQuickItem>();
    SkinEnvironment *itemEnv = SkinEnvironment::of(item.get());
    EXPECT_EQ(itemEnv->appSkin(), AppSkin::classic); // outside any window

    item->setParentItem(window.contentItem());
    int skinSignals = 0;
    // Connected after the item has entered the window, so the count covers the change of skin and
    // not the move.
    QObject::connect(itemEnv, &SkinEnvironment::skinChanged, [&] { ++skinSignals; });
    windowEnv->setSkin(QStringLiteral("eva"));
    EXPECT_EQ(itemEnv->appSkin(), AppSkin::eva);
    EXPECT_GE(skinSignals, 1);
    // Eva is dark although the window was told that the system is light.
    EXPECT_TRUE(itemEnv->dark());
    EXPECT_EQ(itemEnv->palette(), SkinPalette::shared(AppSkin::eva, true));

    // A second window with another skin: the item follows when it moves.
    QQuickWindow other;
    SkinEnvironment::forWindow(&other)->setSkin(QStringLiteral("precision"));
    item->setParentItem(other.contentItem());
    EXPECT_EQ(itemEnv->appSkin(), AppSkin::precision);
    EXPECT_FALSE(itemEnv->dark());

    // Moving to a window that looks the same, or out of every window (a delegate that its
    // view releases), changes nothing and signals nothing: no binding of an item on its way
    // out is evaluated again.
    QQuickWindow same;
    SkinEnvironment::forWindow(&same)->setSkin(QStringLiteral("precision"));
    // Copies the system scheme as well as the skin. A difference in either could be a real change
    // and would spoil the expected count of zero.
    SkinEnvironment::forWindow(&same)->setSystemDark(SkinEnvironment::forWindow(&other)->systemDark());
    int changeSignals = 0;
    // The three signals have the same type, so one list can hold them and one counter can gather
    // them.
    for (auto signal :
         {&SkinEnvironment::skinChanged, &SkinEnvironment::paletteChanged, &SkinEnvironment::reduceMotionChanged})
        QObject::connect(itemEnv, signal, [&] { ++changeSignals; });
    item->setParentItem(same.contentItem());
    item->setParentItem(nullptr);
    // An item that leaves its window keeps the last skin it had; it does not go back to the
    // classic look it started with.
    EXPECT_EQ(itemEnv->appSkin(), AppSkin::precision);
    EXPECT_EQ(changeSignals, 0);

    // It follows the next window it enters.
    item->setParentItem(window.contentItem());
    EXPECT_EQ(itemEnv->appSkin(), AppSkin::eva);
    // Going from precision to eva changes both the skin and the palette, so at least two of the
    // counted signals are due.
    EXPECT_GE(changeSignals, 2);
}

TEST(SkinEnvironment, SchemeFollowsSkinAndSystem)
{
    QQuickWindow window;
    SkinEnvironment *env = SkinEnvironment::forWindow(&window);
    // Classic takes the system's scheme, precision stays light, and steam and cyberpunk are dark
    // even under a light system.
    const struct
    {
        const char *skin;
        bool systemDark;
        bool dark;
    } cases[] = {
        {"classic", false, false},    {"classic", true, true}, {"precision", true, false},
        {"precision", false, false},  {"steam", false, true},  {"cyberpunk", false, true},
        {"no-such-skin", true, true},
    };
    for (const auto &c : cases) {
        env->setSkin(QString::fromLatin1(c.skin));
        env->setSystemDark(c.systemDark);
        EXPECT_EQ(env->dark(), c.dark) << c.skin << " system dark " << c.systemDark;
    }
    // Drops the forced value, after which the window reads the real system scheme. Classic is set
    // first because its scheme shows that value; precision would answer light regardless.
    env->resetSystemDark();
    env->setSkin(QStringLiteral("classic"));
    EXPECT_EQ(env->dark(), Appearance::instance()->systemDark());
}

TEST(SkinEnvironment, PlainObjectsFollowTheirEnclosingItem)
{
    QQuickWindow window;
    SkinEnvironment::forWindow(&window)->setSkin(QStringLiteral("resonance"));
    QQuickItem item(window.contentItem());
    // A plain QObject has no window of its own, so its environment has to be found through its
    // parent. The declaration order matters: the locals are destroyed in reverse, each child
    // before its parent.
    QObject stop(&item);
    SkinEnvironment *env = SkinEnvironment::of(&stop);
    EXPECT_EQ(env->appSkin(), AppSkin::resonance);
    // Changing the skin after the lookup shows that the object follows its window and did not just
    // copy the skin once.
    SkinEnvironment::forWindow(&window)->setSkin(QStringLiteral("steam"));
    EXPECT_EQ(env->appSkin(), AppSkin::steam);
    // With no parent there is no window to find, and classic is the answer.
    QObject orphan;
    EXPECT_EQ(SkinEnvironment::of(&orphan)->appSkin(), AppSkin::classic);
}

TEST(SkinEnvironment, ItemCannotOverrideItsWindow)
{
    QQuickWindow window;
    SkinEnvironment::forWindow(&window)->setSkin(QStringLiteral("steam"));
    QQuickItem item(window.contentItem());
    SkinEnvironment *env = SkinEnvironment::of(&item);
    // Must exist before setSkin is called so that it can catch the warning. The refusal leaves the
    // window's skin in force and is reported exactly once.
    ExpectedMessages refused(QRegularExpression(QStringLiteral("Skin.skin is set on a window")));
    env->setSkin(QStringLiteral("eva"));
    EXPECT_EQ(env->appSkin(), AppSkin::steam);
    EXPECT_EQ(refused.count(), 1);
}

TEST(Appearance, OutsideValues)
{
    EXPECT_EQ(Appearance::darkFromEnvironment("dark"), true);
    // Case and surrounding white space are ignored. Empty or unknown text gives no value, which is
    // different from false: the caller can tell "not stated" from "light".
    EXPECT_EQ(Appearance::darkFromEnvironment(" Light\n"), false);
    EXPECT_FALSE(Appearance::darkFromEnvironment("").has_value());
    EXPECT_FALSE(Appearance::darkFromEnvironment("auto").has_value());
    // 1 means dark and 2 means light. 0 and unknown numbers such as 7 state no preference and give
    // no value.
    EXPECT_EQ(Appearance::darkFromPortalScheme(1), true);
    EXPECT_EQ(Appearance::darkFromPortalScheme(2), false);
    EXPECT_FALSE(Appearance::darkFromPortalScheme(0).has_value());
    EXPECT_FALSE(Appearance::darkFromPortalScheme(7).has_value());
    EXPECT_EQ(Appearance::reduceMotionFromEnvironment("1"), true);
    EXPECT_EQ(Appearance::reduceMotionFromEnvironment("0"), false);
    EXPECT_FALSE(Appearance::reduceMotionFromEnvironment("maybe").has_value());
    EXPECT_TRUE(Appearance::isDarkPalette(Appearance::darkPalette()));
}

TEST(Appearance, ForcedDarkAndBack)
{
    Appearance *appearance = Appearance::instance();
    // The appearance object and the application palette are shared by the whole process, so the
    // starting state is recorded here for the comparisons below.
    const QPalette before = QGuiApplication::palette();
    const bool systemDark = appearance->systemDark();
    // False means not following the system, which forces the dark palette.
    applyApplicationAppearance(false);
    EXPECT_FALSE(appearance->followsSystem());
    EXPECT_TRUE(Appearance::isDarkPalette(QGuiApplication::palette()));
    // Our own palette does not count as the desktop turning dark.
    EXPECT_EQ(appearance->systemDark(), systemDark);
    // Going back runs through the adapter instead of the free function. It also leaves the
    // application following the system for whichever test runs next.
    DesktopApplicationAdapter adapter;
    adapter.setAppearance(true);
    EXPECT_TRUE(appearance->followsSystem());
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), before.color(QPalette::Window));
}
