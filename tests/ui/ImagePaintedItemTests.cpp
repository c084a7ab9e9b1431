#include "Platform/Gui/ImagePaintedItem.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Fills its whole area with one colour and notes what each paint was handed.
class FilledItem : public ImagePaintedItem
{
public:
    explicit FilledItem(QQuickItem *parent) : ImagePaintedItem(parent) { }

    void paint(QPainter *painter) override
    {
        ++paints;
        deviceSize = QSize(painter->device()->width(), painter->device()->height());
        antialiased = painter->testRenderHint(QPainter::Antialiasing);
        painter->fillRect(QRectF(0, 0, paintedWidth < 0 ? width() : paintedWidth, height()), colour);
        // A mark in item units, where the item's top quarter ends.
        if (marked)
            painter->fillRect(QRectF(0, height() / 4, width(), 1), Qt::black);
    }

    QRectF paintedArea() const override { return area.isNull() ? ImagePaintedItem::paintedArea() : area; }

    QColor colour = Qt::red;
    // The part it paints; all of it when null.
    QRectF area;
    bool marked = false;
    // How much of its width it paints; all of it when negative.
    qreal paintedWidth = -1;
    int paints = 0;
    QSize deviceSize;
    bool antialiased = false;
};

struct Shown
{
    Shown()
    {
        window.resize(120, 90);
        window.setColor(Qt::white);
        item = new FilledItem(window.contentItem());
        item->setPosition(QPointF(10, 20));
        item->setSize(QSizeF(40, 30));
    }

    QImage frame() { return window.grabWindow(); }

    QQuickWindow window;
    FilledItem *item = nullptr;
};

} // namespace

TEST(ImagePaintedItem, FirstFrameShowsThePaintingAtTheItemsPlaceAndSize)
{
    Shown shown;
    const QImage frame = shown.frame();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(shown.item->paints, 1);
    EXPECT_EQ(shown.item->deviceSize, QSize(40, 30));
    EXPECT_EQ(frame.pixelColor(10, 20), QColor(Qt::red));
    EXPECT_EQ(frame.pixelColor(49, 49), QColor(Qt::red));
    EXPECT_EQ(frame.pixelColor(50, 49), QColor(Qt::white));
    EXPECT_EQ(frame.pixelColor(49, 50), QColor(Qt::white));
    EXPECT_EQ(frame.pixelColor(9, 19), QColor(Qt::white));
}

TEST(ImagePaintedItem, EveryUpdateAndResizePaintsAgain)
{
    Shown shown;
    shown.frame();
    // Several repaints in a row replace the texture each time.
    for (const QColor colour : {QColor(Qt::blue), QColor(Qt::green), QColor(Qt::black)}) {
        shown.item->colour = colour;
        shown.item->update();
        EXPECT_EQ(shown.frame().pixelColor(30, 30), colour);
    }
    EXPECT_EQ(shown.item->paints, 4);

    shown.item->setSize(QSizeF(60, 50));
    const QImage grown = shown.frame();
    EXPECT_EQ(shown.item->paints, 5);
    EXPECT_EQ(shown.item->deviceSize, QSize(60, 50));
    EXPECT_EQ(grown.pixelColor(69, 69), QColor(Qt::black));
    EXPECT_EQ(grown.pixelColor(70, 70), QColor(Qt::white));

    // A move alone reuses the painting.
    shown.item->setPosition(QPointF(0, 0));
    EXPECT_EQ(shown.frame().pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(shown.item->paints, 5);
}

TEST(ImagePaintedItem, ImagesOfEverySizeStartTransparent)
{
    // Small images come from the heap, large ones from their own mappings of whole huge pages
    // (one, several, just below and at the size where they start); each repaint takes a fresh
    // image and only the painted left part may show.
    const QSize sizes[] = {{40, 30}, {362, 362}, {512, 256}, {700, 400}, {1000, 700}};
    for (const QSize size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        QQuickWindow window;
        window.resize(size.width() + 20, size.height() + 20);
        window.setColor(Qt::white);
        auto *item = new FilledItem(window.contentItem());
        item->setPosition(QPointF(10, 10));
        item->setSize(size);
        item->paintedWidth = size.width() / 2;
        for (const QColor colour : {QColor(Qt::red), QColor(Qt::blue), QColor(Qt::green)}) {
            item->colour = colour;
            item->update();
            const QImage frame = window.grabWindow();
            ASSERT_FALSE(frame.isNull());
            const int middle = 10 + size.width() / 2;
            const int bottom = 10 + size.height() - 1;
            EXPECT_EQ(frame.pixelColor(10, 10), colour);
            EXPECT_EQ(frame.pixelColor(middle - 1, bottom), colour);
            EXPECT_EQ(frame.pixelColor(middle, 10), QColor(Qt::white));
            EXPECT_EQ(frame.pixelColor(10 + size.width() - 1, bottom), QColor(Qt::white));
            EXPECT_EQ(frame.pixelColor(10 + size.width() - 1, 10 + size.height() / 2), QColor(Qt::white));
        }
        EXPECT_EQ(item->deviceSize, size);
    }
}

TEST(ImagePaintedItem, APartOfTheItemIsPaintedAloneInItemUnits)
{
    // A tall item (400 x 2400, from 10, 10 of the window) painting a part of itself; small and
    // large images alike.
    const struct
    {
        const char *name;
        QRectF area;
        QSize image;
    } cases[] = {
        {"top", {0, 0, 400, 700}, {400, 700}},
        {"around the mark", {0, 500, 400, 300}, {400, 300}},
        {"small", {0, 590, 400, 20}, {400, 20}},
        {"past the end", {0, 2200, 400, 700}, {400, 200}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QQuickWindow window;
        window.resize(420, 2420);
        window.setColor(Qt::white);
        auto *item = new FilledItem(window.contentItem());
        item->setPosition(QPointF(10, 10));
        item->setSize(QSizeF(400, 2400));
        item->area = c.area;
        item->marked = true;
        const QImage frame = window.grabWindow();
        ASSERT_FALSE(frame.isNull());
        EXPECT_EQ(item->deviceSize, c.image);
        const QRect painted = c.area.toRect() & QRect(0, 0, 400, 2400);
        for (const int y : {0, 599, 600, 601, 799, 800, 1200, 2199, 2399}) {
            const QColor expected = !painted.contains(QPoint(5, y)) ? QColor(Qt::white)
                                    : y == 600                      ? QColor(Qt::black)
                                                                    : QColor(Qt::red);
            EXPECT_EQ(frame.pixelColor(15, 10 + y), expected) << y;
        }
    }
}

TEST(ImagePaintedItem, NothingIsPaintedForAnEmptyItemAndItReturnsWhenItHasASize)
{
    Shown shown;
    shown.item->setSize(QSizeF(0, 30));
    EXPECT_EQ(shown.frame().pixelColor(10, 20), QColor(Qt::white));
    EXPECT_EQ(shown.item->paints, 0);
    shown.item->setWidth(40);
    EXPECT_EQ(shown.frame().pixelColor(10, 20), QColor(Qt::red));
    EXPECT_EQ(shown.item->paints, 1);
}

TEST(ImagePaintedItem, AntialiasingReachesThePainter)
{
    Shown shown;
    shown.frame();
    EXPECT_FALSE(shown.item->antialiased);
    shown.item->setAntialiasing(true);
    shown.item->update();
    shown.frame();
    EXPECT_TRUE(shown.item->antialiased);
}

TEST(ImagePaintedItem, AnItemRemovedAfterItWasShownLeavesTheFrame)
{
    Shown shown;
    shown.frame();
    delete shown.item;
    EXPECT_EQ(shown.frame().pixelColor(30, 30), QColor(Qt::white));
}

namespace {

// The ways an item can be out of sight, and how it comes back.
struct Concealment
{
    const char *name;
    std::function<void(Shown &, QQuickItem *holder)> hide;
    std::function<void(Shown &, QQuickItem *holder)> show;
};

} // namespace

TEST(ImagePaintedItem, AnItemOutOfSightPaintsOnlyWhenItShowsAndThenAtItsNewSize)
{
    const Concealment ways[] = {
        {"hidden itself", [](Shown &s, QQuickItem *) { s.item->setVisible(false); },
         [](Shown &s, QQuickItem *) { s.item->setVisible(true); }},
        {"inside a hidden parent", [](Shown &, QQuickItem *holder) { holder->setVisible(false); },
         [](Shown &, QQuickItem *holder) { holder->setVisible(true); }},
        {"fully transparent", [](Shown &s, QQuickItem *) { s.item->setOpacity(0); },
         [](Shown &s, QQuickItem *) { s.item->setOpacity(1); }},
    };
    for (const Concealment &way : ways) {
        SCOPED_TRACE(way.name);
        Shown shown;
        auto *holder = new QQuickItem(shown.window.contentItem());
        shown.item->setParentItem(holder);

        // Out of sight from the start: the first frame paints nothing.
        way.hide(shown, holder);
        EXPECT_EQ(shown.frame().pixelColor(30, 30), QColor(Qt::white));
        EXPECT_EQ(shown.item->paints, 0);

        way.show(shown, holder);
        EXPECT_EQ(shown.frame().pixelColor(30, 30), QColor(Qt::red));
        EXPECT_EQ(shown.item->paints, 1);

        // Changes while out of sight wait, and are painted once, together.
        way.hide(shown, holder);
        shown.item->colour = Qt::blue;
        shown.item->update();
        shown.item->setSize(QSizeF(60, 50));
        shown.frame();
        EXPECT_EQ(shown.item->paints, 1);
        way.show(shown, holder);
        const QImage back = shown.frame();
        EXPECT_EQ(shown.item->paints, 2);
        EXPECT_EQ(shown.item->deviceSize, QSize(60, 50));
        EXPECT_EQ(back.pixelColor(69, 69), QColor(Qt::blue));
        EXPECT_EQ(back.pixelColor(70, 70), QColor(Qt::white));

        // Hidden and shown again with nothing changed: the painting is kept.
        way.hide(shown, holder);
        shown.frame();
        way.show(shown, holder);
        EXPECT_EQ(shown.frame().pixelColor(30, 30), QColor(Qt::blue));
        EXPECT_EQ(shown.item->paints, 2);
    }
}
