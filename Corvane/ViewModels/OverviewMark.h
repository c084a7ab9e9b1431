#pragma once

#include "Platform/Gui/ImagePaintedItem.h"

#include <QtQml/qqmlregistration.h>

// The corner emblem of the eva and cyberpunk overview pages, faded out towards its
// top-leading part. Drawn once per size or design change; it takes no input.
class OverviewMark : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Design design READ design WRITE setDesign NOTIFY designChanged)
    // Where along the fade the emblem is fully shown.
    Q_PROPERTY(qreal solidFrom READ solidFrom WRITE setSolidFrom NOTIFY designChanged)

public:
    enum Design { Eva, Cyberpunk };
    Q_ENUM(Design)

    explicit OverviewMark(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    Design design() const { return m_design; }
    void setDesign(Design design);
    qreal solidFrom() const { return m_solidFrom; }
    void setSolidFrom(qreal solidFrom);

signals:
    void designChanged();

private:
    Design m_design = Eva;
    qreal m_solidFrom = 0.75;
};
