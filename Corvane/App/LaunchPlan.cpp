#include "App/LaunchPlan.h"

#include <cmath>

namespace LaunchPlan {

Decision decide(bool preview, bool menuBarOnly, bool trayAvailable)
{
    Decision decision;
    if (preview) {
        decision.accessory = true;
        decision.closing = Closing::all;
        return decision;
    }
    decision.showsTray = trayAvailable;
    decision.endsPreviewCopies = true;
    decision.quitsOnLastWindowClosed = !trayAvailable;
    if (menuBarOnly && trayAvailable) {
        decision.accessory = true;
        decision.closing = Closing::keepSettings;
    }
    return decision;
}

bool userDefaultsBool(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return value.toLongLong() != 0;
    case QMetaType::Double: {
        const double number = value.toDouble();
        return std::isfinite(number) && number != 0;
    }
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const qlonglong number = text.toLongLong(&ok);
        return ok && number != 0;
    }
    default:
        return false;
    }
}

QList<int> windowsToClose(const QList<WindowFacts> &windows, Closing closing)
{
    QList<int> out;
    if (closing == Closing::none)
        return out;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const WindowFacts &window = windows[i];
        if (!window.canBecomeMain || window.isPanel)
            continue;
        if (closing == Closing::keepSettings && window.identifier.contains(QLatin1String("Settings")))
            continue;
        out.append(int(i));
    }
    return out;
}

} // namespace LaunchPlan
