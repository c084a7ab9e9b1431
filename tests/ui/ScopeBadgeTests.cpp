/*
 * Draws the QML badge in a window that is never shown, under a pretended home folder, and checks
 * the symbol, title and help text it ends up with. The home override and the window's skin are put
 * in place before the badge is built, since the badge takes both while it is drawn. One test
 * builds a new badge for each pairing of home and skin; the other keeps one badge and changes the
 * home beneath it.
 */
#include "Platform/HomeFolder.h"
#include "Skin/SkinEnvironment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A badge in `window`, whose skin it takes.
std::unique_ptr<QQuickItem> badge(QQmlEngine &engine, QQuickWindow &window)
{
    // The module's QML files are resources of the linked plugin.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The engine has to know the import path by now, or the import in the text below is not found.
    QQmlComponent component(&engine);
    component.setData("import Corvane\nScopeBadge { width: 300 }", QUrl());
    // Null when the text fails to compile and also when its root is no QQuickItem; the error
    // string only explains the first.
    auto *item = qobject_cast<QQuickItem *>(component.create());
    EXPECT_NE(item, nullptr) << component.errorString().toStdString();
    // Sets the visual parent only. The returned pointer stays the owner, so callers declare it
    // after the window and it goes first.
    if (item)
        item->setParentItem(window.contentItem());
    return std::unique_ptr<QQuickItem>(item);
}

// Reads a property of a named descendant as text. A missing part comes back as "(no
// scope-badge.title)", so the failed comparison names it.
QString shown(QQuickItem *badge, const char *part, const char *property)
{
    auto *child = badge->findChild<QObject *>(QString::fromLatin1(part));
    return child ? child->property(property).toString() : QStringLiteral("(no %1)").arg(QLatin1String(part));
}

} // namespace

// The home folder decides: a path through "/Library/Containers/" is a sandbox, anything else
// scans the whole disk; the badge looks the same under every skin.
TEST(ScopeBadge, TheHomeFolderPicksSymbolAndTexts)
{
    // The third home ends at "Containers" without the closing slash, so it does not match and
    // counts as the whole disk.
    const struct
    {
        const char *home;
        bool sandboxed;
    } cases[] = {
        {"/home/u/Library/Containers/com.quellmarch.corva/Data", true},
        {"/home/u", false},
        {"/home/u/Library/Containers", false},
    };
    const QString sandboxHelp = QString::fromUtf8("沙盒构建，只能扫描你明确授权的目录。");
    const QString diskHelp = QString::fromUtf8("非沙盒构建，可在文件权限允许的范围内扫描系统缓存与其他 App 数据。");
    QQmlEngine engine;
    QQuickWindow window;
    for (const auto &c : cases) {
        HomeFolder::ScopedOverride home(QString::fromUtf8(c.home));
        for (const char *skin : {"classic", "cyberpunk", "eva", "industrial", "precision", "steam", "resonance"}) {
            SCOPED_TRACE(std::string(c.home) + " " + skin);
            SkinEnvironment::forWindow(&window)->setSkin(QString::fromLatin1(skin));
            // A new badge for each skin, so every check sees a first draw and not an update.
            const std::unique_ptr<QQuickItem> item = badge(engine, window);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->objectName(), QStringLiteral("scope-badge"));
            EXPECT_EQ(shown(item.get(), "scope-badge.symbol", "name"),
                      c.sandboxed ? QStringLiteral("lock.shield") : QStringLiteral("internaldrive"));
            EXPECT_EQ(shown(item.get(), "scope-badge.title", "text"),
                      QString::fromUtf8(c.sandboxed ? "沙盒版 · 仅用户目录" : "直发版 · 可扫全盘"));
            EXPECT_EQ(item->property("info").toMap().value(QStringLiteral("help")).toString(),
                      c.sandboxed ? sandboxHelp : diskHelp);
        }
    }
}

// The answer is not kept from the first draw: shown again, or drawn for another skin, the
// badge asks anew.
TEST(ScopeBadge, AsksAgainWhenDrawnAgain)
{
    QQmlEngine engine;
    QQuickWindow window;
    SkinEnvironment::forWindow(&window)->setSkin(QStringLiteral("eva"));
    auto home = std::make_unique<HomeFolder::ScopedOverride>(QStringLiteral("/home/u"));
    const std::unique_ptr<QQuickItem> item = badge(engine, window);
    ASSERT_TRUE(item);
    EXPECT_EQ(shown(item.get(), "scope-badge.symbol", "name"), QStringLiteral("internaldrive"));

    // Reset first: a plain assignment would build the new override while the old one still exists
    // and destroy the old one last.
    home.reset();
    home = std::make_unique<HomeFolder::ScopedOverride>(QStringLiteral("/home/u/Library/Containers/x/Data"));
    item->setVisible(false);
    item->setVisible(true);
    EXPECT_EQ(shown(item.get(), "scope-badge.symbol", "name"), QStringLiteral("lock.shield"));
    EXPECT_EQ(shown(item.get(), "scope-badge.title", "text"), QString::fromUtf8("沙盒版 · 仅用户目录"));

    home.reset();
    home = std::make_unique<HomeFolder::ScopedOverride>(QStringLiteral("/home/u"));
    // The badge stays visible here, so the change from eva to steam alone must bring the new
    // answer.
    SkinEnvironment::forWindow(&window)->setSkin(QStringLiteral("steam"));
    EXPECT_EQ(shown(item.get(), "scope-badge.symbol", "name"), QStringLiteral("internaldrive"));
}
