#pragma once

#include "Platform/Gui/ImagePaintedItem.h"

#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "Skin/OverviewTheme.h"

// The painted layers of the overview kit's backgrounds and strips. Each paints into a
// texture kept until a property or the size changes; none takes mouse input.
class OverviewDecoration : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Design design READ design WRITE setDesign NOTIFY changed)
    // The hazard strip's ground, the brass of the steam strip, the gold of the resonance rings.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    // Steam strip only: no plate behind the machinery.
    Q_PROPERTY(bool watermark READ watermark WRITE setWatermark NOTIFY changed)

public:
    enum Design { CyberpunkBackground, SyncTerminalBackground, HazardStripes, BrassMachinery, ResonanceRings };
    Q_ENUM(Design)

    explicit OverviewDecoration(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    Design design() const { return m_design; }
    void setDesign(Design design);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool watermark() const { return m_watermark; }
    void setWatermark(bool watermark);

signals:
    void changed();

private:
    Design m_design = CyberpunkBackground;
    QColor m_color;
    bool m_watermark = false;
};

// The overview gauge's drawing: the steam brass disc, the dial (120 ticks on the mechanical
// skins, a segmented ring or the eva octagon on the others) and the cyberpunk and resonance
// ornament rings, in one texture repainted only when an input or the size changes. The
// gauge's frame is the item less `overhang` on every side; disc and rings reach into it.
class OverviewGaugeDial : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OverviewTheme *theme READ theme WRITE setTheme NOTIFY changed)
    // Per-category totals in drawing order: each {category: raw value, bytes: number}.
    Q_PROPERTY(QVariantList totals READ totals WRITE setTotals NOTIFY changed)
    // A QML number: Qt 6.4's qmllint knows no 64-bit integer type.
    Q_PROPERTY(double totalBytes READ totalBytes WRITE setTotalBytes NOTIFY changed)
    // Fraction done of a running scan, or undefined / null for the category split.
    Q_PROPERTY(QVariant progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(qreal overhang READ overhang WRITE setOverhang NOTIFY changed)

public:
    explicit OverviewGaugeDial(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    OverviewTheme *theme() const { return m_theme; }
    void setTheme(OverviewTheme *theme);
    QVariantList totals() const { return m_totals; }
    void setTotals(const QVariantList &totals);
    qint64 totalBytes() const { return m_totalBytes; }
    void setTotalBytes(qint64 bytes);
    QVariant progress() const { return m_progress; }
    void setProgress(const QVariant &progress);
    qreal overhang() const { return m_overhang; }
    void setOverhang(qreal overhang);

    // The category raw values and byte counts of `totals`; entries without a known
    // category keep their place and count as gray.
    struct Share
    {
        QString category;
        qint64 bytes = 0;
    };
    static QList<Share> shares(const QVariantList &totals);
    static std::optional<double> progressValue(const QVariant &progress);

signals:
    void changed();

protected:
    QString paintingKey() const override;

private:
    void touch();

    QPointer<OverviewTheme> m_theme;
    QVariantList m_totals;
    qint64 m_totalBytes = 0;
    QVariant m_progress;
    qreal m_overhang = 8;
};
