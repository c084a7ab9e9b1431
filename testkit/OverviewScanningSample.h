#pragma once

#include "ViewModels/OverviewPresenter.h"

#include <QtQml/qqmlregistration.h>

// The overview page's presenter held in a running scan, for pictures (a fixture scan ends
// before a picture can catch it): rule 5 of 12, "应用缓存", 1834 entries checked, nine
// seconds into the stage. Everything else (disk, last scan, whether a scan could start)
// comes from the scan controller it is given, as in the real presenter.
class OverviewScanningSample : public OverviewPresenter
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit OverviewScanningSample(QObject *parent = nullptr);

protected:
    OverviewScanState readScanState() const override;
};
