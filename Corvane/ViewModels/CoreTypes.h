#pragma once

#include "Models/AppSettings.h"
#include "Models/MonitorHistoryFeed.h"

#include <QtQml/qqml.h>

// QML names for the core objects; the core itself carries no QML macros.
struct AppSettingsForeign
{
    Q_GADGET
    QML_FOREIGN(AppSettings)
    QML_NAMED_ELEMENT(AppSettings)
    QML_UNCREATABLE("AppSettings is created once by the application.")
};

struct MonitorHistoryFeedForeign
{
    Q_GADGET
    QML_FOREIGN(MonitorHistoryFeed)
    QML_NAMED_ELEMENT(MonitorHistoryFeed)
    QML_UNCREATABLE("A presenter hands out its history feed.")
};
