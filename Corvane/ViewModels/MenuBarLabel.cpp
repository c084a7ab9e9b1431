/*
 * Turns monitor readings into a row of symbols and texts for the tray label, and derives the
 * label's other forms from that row. MenuBarLabelInputs::from() takes the readings and items()
 * lays them out. The signature, the compact reading, the warning test and the tooltip look only at
 * the finished row. Some of them recognise symbols by name, so a symbol renamed in items() must be
 * renamed in warns() and toolTipText() as well.
 */
#include "ViewModels/MenuBarLabel.h"

#include "Foundation/Localization.h"
#include "Foundation/MonitorFormat.h"
#include "Models/AppSettings.h"
#include "ViewModels/MonitorModel.h"
#include "ViewModels/PanelText.h"

#include <algorithm>
#include <cmath>

// A reading that is not copied here keeps its default in the struct, so a new metric needs its
// line in this method.
MenuBarLabelInputs MenuBarLabelInputs::from(const MonitorModel &monitor, const AppSettings &settings)
{
    MenuBarLabelInputs in;
    in.metric = settings.menuBarMetric();
    in.isDiskLow = monitor.isDiskLow();
    in.cpuIdle = monitor.cpuIdle();
    in.downloadRate = monitor.downloadRate();
    in.uploadRate = monitor.uploadRate();
    in.memoryTotal = monitor.memory().total;
    in.memoryAvailable = monitor.memory().available;
    in.storageAvailable = monitor.storage().available;
    in.powerDraw = monitor.powerDraw();
    in.vpnConnected = monitor.vpn().connected;
    in.vpnReceived = monitor.vpn().received;
    in.vpnSent = monitor.vpn().sent;
    return in;
}

namespace MenuBarLabel {

namespace {

constexpr double mainSymbolSize = 10.5;
constexpr double mainSymbolOffset = 0.5;
constexpr double arrowOffset = 0.3;

MenuBarLabelItem symbol(const char *name, MenuBarLabelItem::Tint tint = MenuBarLabelItem::Primary)
{
    return {MenuBarLabelItem::Symbol, QString::fromLatin1(name), mainSymbolSize, mainSymbolOffset, tint};
}

// The size is a parameter because the VPN row uses slightly smaller arrows (9) than the rate rows
// (9.5).
MenuBarLabelItem arrow(const char *name, double size)
{
    return {MenuBarLabelItem::Symbol, QString::fromLatin1(name), size, arrowOffset, MenuBarLabelItem::Primary};
}

MenuBarLabelItem text(const QString &value)
{
    return {MenuBarLabelItem::Text, value, textPointSize, 0, MenuBarLabelItem::Primary};
}

} // namespace

// Used 5 of 8 is 62.5, which llround takes away from zero to "63%". More available than total
// gives "0%". Converting to double before subtracting keeps the difference from overflowing.
QString usedMemoryText(qint64 total, qint64 available)
{
    double share = 0;
    if (total >= 1) {
        const double used = std::max(0.0, double(total) - double(available));
        share = used / double(total) * 100.0;
    }
    return QString::number(qint64(std::llround(share))) + QLatin1Char('%');
}

// NaN and infinity count as no reading. QString::number ignores the locale, so 12.34 gives "12.3W"
// with a point everywhere.
QString powerText(std::optional<double> watts)
{
    if (!watts || !std::isfinite(*watts))
        return QStringLiteral("—");
    return QString::number(*watts, 'f', 1) + QLatin1Char('W');
}

QList<MenuBarLabelItem> items(const MenuBarLabelInputs &in)
{
    QList<MenuBarLabelItem> row;
    // The triangle must come first: warns() looks only at the first item.
    if (in.isDiskLow)
        row.append(symbol("exclamationmark.triangle.fill", MenuBarLabelItem::Orange));
    switch (in.metric) {
    case MenuBarMetric::cpu:
        row << symbol("cpu") << text(PanelText::cpuPercentString(in.cpuIdle)) << arrow("arrow.down", 9.5)
            << text(PanelText::compactRateString(in.downloadRate));
        break;
    case MenuBarMetric::memory:
        row << symbol("memorychip") << text(usedMemoryText(in.memoryTotal, in.memoryAvailable));
        break;
    case MenuBarMetric::storage:
        // Raised to 0 before the cast, since a negative value would become a huge unsigned one.
        row << symbol("internaldrive") << text(compactByteString(quint64(std::max<qint64>(0, in.storageAvailable))));
        break;
    case MenuBarMetric::power:
        row << symbol("bolt.fill") << text(powerText(in.powerDraw));
        break;
    case MenuBarMetric::vpn:
        row << symbol("lock.shield", in.vpnConnected ? MenuBarLabelItem::Green : MenuBarLabelItem::Secondary);
        // The counters stay in view after a disconnect as long as either is non-zero; the dash
        // appears only when disconnected with both at 0.
        if (in.vpnConnected || in.vpnReceived != 0 || in.vpnSent != 0) {
            row << arrow("arrow.down", 9) << text(compactByteString(in.vpnReceived)) << arrow("arrow.up", 9)
                << text(compactByteString(in.vpnSent));
        } else {
            row << text(QStringLiteral("—"));
        }
        break;
    case MenuBarMetric::network:
        row << arrow("arrow.down", 9.5) << text(PanelText::compactRateString(in.downloadRate)) << arrow("arrow.up", 9.5)
            << text(PanelText::compactRateString(in.uploadRate));
        break;
    }
    return row;
}

// A disconnected VPN without traffic gives "[lock.shield:3]— ". The tint is included so that a
// green and a secondary shield differ. Sizes are left out, so they must follow from the rest of
// the row, as the 9-point arrows do by appearing only after a shield.
QString signature(const QList<MenuBarLabelItem> &items)
{
    QString out;
    for (const MenuBarLabelItem &item : items) {
        if (item.kind == MenuBarLabelItem::Symbol)
            out += QLatin1Char('[') + item.value + QLatin1Char(':') + QString::number(item.tint) + QLatin1Char(']');
        else
            out += item.value + QLatin1Char(' ');
    }
    return out;
}

// Multiplied out to stay in integers, and widened so the products cannot overflow: 33 by 22 fits
// (66 against 66), 32 by 22 does not (64 against 66).
bool slotFitsRow(int width, int height)
{
    return width > 0 && height > 0 && qint64(width) * 2 >= qint64(height) * 3;
}

// Symbols are skipped, so the network row yields its download rate. A row without a text gives an
// empty string.
QString leadText(const QList<MenuBarLabelItem> &items)
{
    for (const MenuBarLabelItem &item : items)
        if (item.kind == MenuBarLabelItem::Text)
            return item.value;
    return {};
}

// The emptiness test must come first, as first() needs a non-empty list.
bool warns(const QList<MenuBarLabelItem> &items)
{
    return !items.isEmpty() && items.first().kind == MenuBarLabelItem::Symbol
           && items.first().value == QLatin1String("exclamationmark.triangle.fill");
}

// Collects one reading at a time in `part`: a symbol closes the previous reading and begins the
// next, and a text is added to the open one. The low-disk warning is complete in itself and goes
// straight into `parts`.
QString toolTipText(const QList<MenuBarLabelItem> &items)
{
    QStringList parts;
    QString part;
    for (const MenuBarLabelItem &item : items) {
        if (item.kind == MenuBarLabelItem::Text) {
            part += item.value;
            continue;
        }
        // An arrow belongs to the reading after it; any other symbol starts a reading.
        const bool arrow = item.value.startsWith(QLatin1String("arrow."));
        if (!part.isEmpty())
            parts << part;
        part.clear();
        if (arrow)
            part = item.value == QLatin1String("arrow.up") ? QStringLiteral("↑ ") : QStringLiteral("↓ ");
        else if (item.value == QLatin1String("exclamationmark.triangle.fill"))
            parts << localizedText(QStringLiteral("磁盘空间不足"));
        else if (item.value == QLatin1String("cpu"))
            part = QStringLiteral("CPU ");
        else if (item.value == QLatin1String("memorychip"))
            part = localizedText(QStringLiteral("内存")) + QLatin1Char(' ');
        else if (item.value == QLatin1String("internaldrive"))
            part = localizedText(QStringLiteral("可用")) + QLatin1Char(' ');
        else if (item.value == QLatin1String("bolt.fill"))
            part = localizedText(QStringLiteral("功耗")) + QLatin1Char(' ');
        else if (item.value.startsWith(QLatin1String("lock.shield")))
            part = QStringLiteral("VPN ");
    }
    if (!part.isEmpty())
        parts << part;
    // A connected VPN row has an arrow right after the shield, which closes "VPN " with its
    // trailing space. Trimming makes it "VPN · ↓ 12K · ↑ 3K".
    for (QString &text : parts)
        text = text.trimmed();
    return parts.join(QStringLiteral(" · "));
}

} // namespace MenuBarLabel
