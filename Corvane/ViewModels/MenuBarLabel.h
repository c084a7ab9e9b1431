#pragma once

#include "Models/MonitorEnums.h"

#include <QList>
#include <QString>

#include <optional>

class AppSettings;
class MonitorModel;

// What the tray label shows: the chosen metric's symbols and short texts, after a warning
// triangle while the startup disk is low. The tray item draws the items in one row.

// The monitor values and the setting the label reads.
struct MenuBarLabelInputs
{
    MenuBarMetric metric = MenuBarMetric::cpu;
    bool isDiskLow = false;
    std::optional<double> cpuIdle;
    double downloadRate = 0;
    double uploadRate = 0;
    qint64 memoryTotal = 0;
    qint64 memoryAvailable = 0;
    qint64 storageAvailable = 0;
    std::optional<double> powerDraw;
    bool vpnConnected = false;
    quint64 vpnReceived = 0;
    quint64 vpnSent = 0;

    static MenuBarLabelInputs from(const MonitorModel &monitor, const AppSettings &settings);
};

// One symbol or text of the row. Sizes and offsets are in points; texts are 12 points,
// medium weight.
struct MenuBarLabelItem
{
    enum Kind { Symbol, Text };
    // Template rendering draws only the alpha; the tints say what a coloured label would use.
    enum Tint { Primary, Orange, Green, Secondary };

    Kind kind = Text;
    QString value; // symbol name or text
    double pointSize = 12;
    double offsetY = 0; // moved down by this much
    Tint tint = Primary;

    bool operator==(const MenuBarLabelItem &) const = default;
};

namespace MenuBarLabel {

inline constexpr double spacing = 4;     // between items
inline constexpr double sidePadding = 1; // left and right of the row
inline constexpr double textPointSize = 12;

QList<MenuBarLabelItem> items(const MenuBarLabelInputs &inputs);

// The used share of memory: (total − available, not below 0) ÷ total, rounded, with "%";
// "0%" when the total is below 1.
QString usedMemoryText(qint64 total, qint64 available);
// "—" without a reading, else "%.1fW".
QString powerText(std::optional<double> watts);
// The row as one text (symbols in brackets): equal texts draw equal images.
QString signature(const QList<MenuBarLabelItem> &items);

// Whether a tray slot of this size shows the whole row legibly: at least 1.5 times as wide as
// high. XEmbed trays and most StatusNotifierItem hosts give a square slot (the latter without
// saying so: an empty size), which gets the compact form instead.
bool slotFitsRow(int width, int height);
// The compact form's one reading: the row's first text ("23%", "41%", "120G", "—").
QString leadText(const QList<MenuBarLabelItem> &items);
// Whether the row starts with the low-disk warning.
bool warns(const QList<MenuBarLabelItem> &items);
// The row in words, for the tooltip beside the compact form: "CPU 23% · ↓ 12K" (looked up).
QString toolTipText(const QList<MenuBarLabelItem> &items);

} // namespace MenuBarLabel
