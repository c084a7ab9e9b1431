#include "App/MenuBarLabelImage.h"

#include <gtest/gtest.h>

namespace {

MenuBarLabelInputs cpuAt(double idle, bool diskLow = false)
{
    MenuBarLabelInputs in;
    in.cpuIdle = idle;
    in.isDiskLow = diskLow;
    return in;
}

// Whether the image has a visible pixel on each of its four borders (it was cropped tight).
bool tight(const QImage &image)
{
    const auto visible = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 24; };
    bool top = false, bottom = false, left = false, right = false;
    for (int x = 0; x < image.width(); ++x) {
        top |= visible(x, 0);
        bottom |= visible(x, image.height() - 1);
    }
    for (int y = 0; y < image.height(); ++y) {
        left |= visible(0, y);
        right |= visible(image.width() - 1, y);
    }
    return top && bottom && left && right;
}

TEST(MenuBarLabelImage, RendersTheRowAtTwoPixelsPerPointCroppedTight)
{
    const QColor color = MenuBarLabelImage::trayColor(true);
    const QImage plain = MenuBarLabelImage::render(MenuBarLabel::items(cpuAt(0.5)), color);
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(plain.devicePixelRatio(), 2.0);
    EXPECT_TRUE(tight(plain));
    // About one text line high, several items wide.
    EXPECT_GT(plain.width(), plain.height() * 2);
    EXPECT_LT(plain.deviceIndependentSize().height(), 20);

    // The warning triangle comes first and widens the row.
    const QImage warned = MenuBarLabelImage::render(MenuBarLabel::items(cpuAt(0.5, true)), color);
    EXPECT_GT(warned.width(), plain.width() + 2 * 10);
    EXPECT_TRUE(tight(warned));
}

// The compact form fills its square: the application's mark in the top leading corner, the
// warning in the top trailing one, and below them the reading, spanning a good part of the
// width without being cut.
TEST(MenuBarLabelImage, CompactFormDrawsOneReadingLarge)
{
    const QColor color = MenuBarLabelImage::trayColor(false);
    const auto visibleBox = [](const QImage &image) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 24)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const int badge = MenuBarLabelImage::compactBadgeSide(64);
    ASSERT_GT(badge, 8);
    ASSERT_LT(badge, 32);
    for (const char *text : {"23%", "100%", "—", "1.5M"}) {
        const QImage image = MenuBarLabelImage::renderCompact(QString::fromUtf8(text), false, color, 64);
        ASSERT_EQ(image.size(), QSize(64, 64)) << text;
        const QRect box = visibleBox(image.copy(0, badge, 64, 64 - badge));
        EXPECT_GE(box.width(), 64 / 3) << text; // large type, not a smear
        EXPECT_LE(box.right(), 63 - 2) << text; // and never cut off
        EXPECT_GE(box.left(), 2) << text;
    }
    const QImage plain = MenuBarLabelImage::renderCompact(QStringLiteral("23%"), false, color, 64);
    const QImage warned = MenuBarLabelImage::renderCompact(QStringLiteral("23%"), true, color, 64);
    EXPECT_TRUE(visibleBox(plain.copy(44, 0, 20, 16)).isEmpty());
    EXPECT_FALSE(visibleBox(warned.copy(44, 0, 20, 16)).isEmpty());
    EXPECT_EQ(MenuBarLabelImage::renderCompact(QStringLiteral("1%"), false, color, 4).size(), QSize(1, 1));

    // The mark is the application's own coloured tile, not the tray's one label colour.
    for (const QImage &image : {plain, warned}) {
        const QImage corner = image.copy(0, 0, badge, badge).convertToFormat(QImage::Format_ARGB32);
        int coloured = 0;
        for (int y = 0; y < corner.height(); ++y)
            for (int x = 0; x < corner.width(); ++x) {
                const QRgb pixel = corner.pixel(x, y);
                coloured += qAlpha(pixel) > 250 && qGreen(pixel) > qRed(pixel) + 40 ? 1 : 0;
            }
        EXPECT_GT(coloured, badge * badge / 3);
    }
}

TEST(MenuBarLabelImage, DrawsInTheTrayColourOnly)
{
    for (const bool dark : {true, false}) {
        const QColor color = MenuBarLabelImage::trayColor(dark);
        MenuBarLabelInputs in;
        in.metric = MenuBarMetric::vpn;
        in.vpnConnected = true; // a green shield in a coloured label; the template draws one colour
        const QImage image =
            MenuBarLabelImage::render(MenuBarLabel::items(in), color).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) < 250)
                    continue;
                ASSERT_LE(std::abs(qRed(pixel) - color.red()), 2);
                ASSERT_LE(std::abs(qGreen(pixel) - color.green()), 2);
                ASSERT_LE(std::abs(qBlue(pixel) - color.blue()), 2);
            }
        }
    }
    EXPECT_NE(MenuBarLabelImage::trayColor(true), MenuBarLabelImage::trayColor(false));
}

TEST(MenuBarLabelImage, EmptyRowGivesOneBlankPoint)
{
    const QImage image = MenuBarLabelImage::render({}, Qt::white);
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(1, 1));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

} // namespace
