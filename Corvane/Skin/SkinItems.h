#pragma once

#include "Platform/Gui/ImagePaintedItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// Painted decoration items. Each paints into a texture that is kept until a property or the
// size changes, so a still page costs nothing per frame. None takes mouse input.

// The skin layer of a page background (grids, scan lines, machinery, waves).
class SkinBackdrop : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Design design READ design WRITE setDesign NOTIFY changed)
    Q_PROPERTY(QString skin READ skin WRITE setSkin NOTIFY changed)
    Q_PROPERTY(bool showsHazard READ showsHazard WRITE setShowsHazard NOTIFY changed)
    // Nothing is drawn outside the item's rounded rectangle of this radius (0: square).
    Q_PROPERTY(qreal clipRadius READ clipRadius WRITE setClipRadius NOTIFY changed)

public:
    enum Design { None, Cyberpunk, Eva, Mechanical, Resonance };
    Q_ENUM(Design)

    explicit SkinBackdrop(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    Design design() const { return m_design; }
    void setDesign(Design design);
    QString skin() const { return m_skin; }
    void setSkin(const QString &skin);
    bool showsHazard() const { return m_showsHazard; }
    void setShowsHazard(bool shows);
    qreal clipRadius() const { return m_clipRadius; }
    void setClipRadius(qreal radius);

signals:
    void changed();

private:
    Design m_design = None;
    QString m_skin = QStringLiteral("classic");
    bool m_showsHazard = false;
    qreal m_clipRadius = 0;
};

// Rivets or screws centred on the four corners of the item's area inset by `overhang`
// (the fittings reach past that area, into the overhang).
class CornerFittings : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal overhang READ overhang WRITE setOverhang NOTIFY changed)

public:
    enum Kind { Rivets, Screws };
    Q_ENUM(Kind)

    explicit CornerFittings(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal overhang() const { return m_overhang; }
    void setOverhang(qreal overhang);

signals:
    void changed();

private:
    Kind m_kind = Rivets;
    QColor m_color;
    qreal m_overhang = 5;
};

// A hazard strip: `ground` crossed by 45° `stripe` bars every `period`, `stripeWidth` wide.
class HazardStrip : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor ground READ ground WRITE setGround NOTIFY changed)
    Q_PROPERTY(QColor stripe READ stripe WRITE setStripe NOTIFY changed)
    Q_PROPERTY(qreal period READ period WRITE setPeriod NOTIFY changed)
    Q_PROPERTY(qreal stripeWidth READ stripeWidth WRITE setStripeWidth NOTIFY changed)

public:
    explicit HazardStrip(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    QColor ground() const { return m_ground; }
    void setGround(const QColor &color);
    QColor stripe() const { return m_stripe; }
    void setStripe(const QColor &color);
    qreal period() const { return m_period; }
    void setPeriod(qreal period);
    qreal stripeWidth() const { return m_stripeWidth; }
    void setStripeWidth(qreal width);

signals:
    void changed();

private:
    QColor m_ground = QColor::fromRgbF(1.0f, 0.83f, 0.0f);
    QColor m_stripe = Qt::black;
    qreal m_period = 10;
    qreal m_stripeWidth = 4;
};

// A row of `count` level segments separated by `gap`; the first `lit` are filled with
// `color`, the rest with `color` at opacity 0.12.
class SegmentBar : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY changed)
    Q_PROPERTY(int lit READ lit WRITE setLit NOTIFY changed)
    Q_PROPERTY(qreal gap READ gap WRITE setGap NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit SegmentBar(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    int count() const { return m_count; }
    void setCount(int count);
    int lit() const { return m_lit; }
    void setLit(int lit);
    qreal gap() const { return m_gap; }
    void setGap(qreal gap);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

signals:
    void changed();

private:
    int m_count = 32;
    int m_lit = 0;
    qreal m_gap = 1.5;
    QColor m_color;
};

// The four HUD corner brackets, stroked with butt caps and mitred joins on the item's area
// less `inset` on every side (half the line reaches outside that rectangle). With a
// `clipRadius`, nothing is drawn outside the item's rounded rectangle of that radius.
class HUDCornersItem : public ImagePaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HUDCorners)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed)
    Q_PROPERTY(qreal inset READ inset WRITE setInset NOTIFY changed)
    Q_PROPERTY(qreal clipRadius READ clipRadius WRITE setClipRadius NOTIFY changed)

public:
    explicit HUDCornersItem(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    qreal inset() const { return m_inset; }
    void setInset(qreal inset);
    qreal clipRadius() const { return m_clipRadius; }
    void setClipRadius(qreal radius);

signals:
    void changed();

private:
    QColor m_color;
    qreal m_lineWidth = 1.2;
    qreal m_inset = 0;
    qreal m_clipRadius = 0;
};

// A row of ticks centred on one line, every `majorEvery`-th from the first taller; the item's
// implicit size is the row's.
class TickRuler : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY changed)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY changed)
    Q_PROPERTY(qreal tickWidth READ tickWidth WRITE setTickWidth NOTIFY changed)
    Q_PROPERTY(int majorEvery READ majorEvery WRITE setMajorEvery NOTIFY changed)
    Q_PROPERTY(qreal majorHeight READ majorHeight WRITE setMajorHeight NOTIFY changed)
    Q_PROPERTY(qreal minorHeight READ minorHeight WRITE setMinorHeight NOTIFY changed)

public:
    explicit TickRuler(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    int count() const { return m_count; }
    void setCount(int count);
    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal tickWidth() const { return m_tickWidth; }
    void setTickWidth(qreal width);
    int majorEvery() const { return m_majorEvery; }
    void setMajorEvery(int every);
    qreal majorHeight() const { return m_majorHeight; }
    void setMajorHeight(qreal height);
    qreal minorHeight() const { return m_minorHeight; }
    void setMinorHeight(qreal height);

signals:
    void changed();

private:
    void resize();

    QColor m_color;
    int m_count = 25;
    qreal m_spacing = 5;
    qreal m_tickWidth = 1;
    int m_majorEvery = 5;
    qreal m_majorHeight = 3;
    qreal m_minorHeight = 2;
};
