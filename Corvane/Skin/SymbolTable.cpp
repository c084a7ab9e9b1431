/*
 * Turns a platform symbol name into the icon that draws it, from a constant table searched by
 * halves. lookup does the search and reports a miss as nullopt, iconFor wraps it and fills a miss
 * with the placeholder, and resourcePath turns the icon name of either result into a resource
 * path. Nothing here changes after compilation, so the functions share no mutable state and can be
 * called in any order. The one thing an edit must preserve is the order of the rows, as the search
 * relies on it.
 */
#include "Skin/SymbolTable.h"

#include <array>

namespace {
// One row of the table. Several rows may name the same icon, as "curlybraces" and
// "chevron.left.forwardslash.chevron.right" do, but a symbol must have one row only: the search
// stops at the first match.
struct Entry
{
    // The search key, compared by character code and with case. A dot sorts before digits and
    // letters, so "sparkle.magnifyingglass" stands before "sparkles", and a name stands before its
    // own extensions, as "stop.circle" does before "stop.fill" and "app" before "app.badge".
    const char *symbol;
    // Name of the SVG without folder or extension, in the form resourcePath expects.
    const char *icon;
    // Set by hand for each row, not derived from a ".fill" ending: "bolt.fill" has it, while
    // "checkmark.circle.fill" does not and so gets the same drawing as "checkmark.circle".
    bool filled;
};

// Sorted by symbol name.
constexpr std::array table{
    Entry{"app", "app-window", false},
    Entry{"app.badge", "app-window", false},
    Entry{"arrow.clockwise", "rotate-cw", false},
    Entry{"arrow.down", "arrow-down", false},
    Entry{"arrow.down.circle", "circle-arrow-down", false},
    Entry{"arrow.right", "arrow-right", false},
    Entry{"arrow.triangle.2.circlepath", "refresh-cw", false},
    Entry{"arrow.up", "arrow-up", false},
    Entry{"arrow.up.arrow.down", "arrow-up-down", false},
    Entry{"arrow.up.right", "arrow-up-right", false},
    Entry{"arrow.uturn.backward", "undo-2", false},
    Entry{"arrow.uturn.backward.circle", "undo-2", false},
    Entry{"arrow.uturn.backward.circle.fill", "undo-2", false},
    Entry{"asterisk", "asterisk", false},
    Entry{"battery.100percent", "battery-full", false},
    Entry{"bolt", "zap", false},
    Entry{"bolt.fill", "zap", true},
    Entry{"chart.xyaxis.line", "chart-line", false},
    Entry{"checklist", "list-checks", false},
    Entry{"checkmark", "check", false},
    Entry{"checkmark.circle", "circle-check", false},
    Entry{"checkmark.circle.fill", "circle-check", false},
    Entry{"checkmark.seal", "badge-check", false},
    Entry{"checkmark.shield", "shield-check", false},
    Entry{"checkmark.shield.fill", "shield-check", false},
    Entry{"checkmark.square", "square-check", false},
    Entry{"checkmark.square.fill", "square-check", false},
    Entry{"chevron.down", "chevron-down", false},
    Entry{"chevron.left.forwardslash.chevron.right", "code-xml", false},
    Entry{"chevron.right", "chevron-right", false},
    Entry{"circle", "circle", false},
    Entry{"clock", "clock", false},
    Entry{"clock.arrow.circlepath", "history", false},
    Entry{"clock.badge.exclamationmark", "clock-alert", false},
    Entry{"cpu", "cpu", false},
    Entry{"curlybraces", "code-xml", false},
    Entry{"cursorarrow", "mouse-pointer-2", false},
    Entry{"cursorarrow.click", "mouse-pointer-click", false},
    Entry{"desktopcomputer", "monitor", false},
    Entry{"doc", "file", false},
    Entry{"doc.on.doc", "copy", false},
    Entry{"doc.on.doc.fill", "copy", false},
    Entry{"doc.text.magnifyingglass", "file-search", false},
    Entry{"doc.zipper", "file-archive", false},
    Entry{"ellipsis", "ellipsis", false},
    Entry{"ellipsis.circle", "circle-ellipsis", false},
    Entry{"envelope", "mail", false},
    Entry{"exclamationmark.circle", "circle-alert", false},
    Entry{"exclamationmark.octagon", "octagon-alert", false},
    Entry{"exclamationmark.shield", "shield-alert", false},
    Entry{"exclamationmark.triangle", "triangle-alert", false},
    Entry{"exclamationmark.triangle.fill", "triangle-alert", false},
    Entry{"externaldrive", "hard-drive", false},
    Entry{"eye", "eye", false},
    Entry{"film", "film", false},
    Entry{"folder", "folder", false},
    Entry{"folder.badge.gearshape", "folder-cog", false},
    Entry{"folder.badge.plus", "folder-plus", false},
    Entry{"folder.fill", "folder", true},
    Entry{"gauge", "gauge", false},
    Entry{"gearshape", "settings", false},
    Entry{"gearshape.2", "cog", false},
    Entry{"globe", "globe", false},
    Entry{"hammer", "hammer", false},
    Entry{"hand.raised", "hand", false},
    Entry{"hand.raised.fill", "hand", false},
    Entry{"hourglass", "hourglass", false},
    Entry{"info.circle", "info", false},
    Entry{"internaldrive", "hard-drive", false},
    Entry{"ipad", "tablet", false},
    Entry{"iphone", "smartphone", false},
    Entry{"iphone.slash", "smartphone", false},
    Entry{"key.fill", "key", false},
    Entry{"largecircle.fill.circle", "circle-dot", false},
    Entry{"line.3.horizontal.decrease.circle", "list-filter", false},
    Entry{"list.bullet", "list", false},
    Entry{"lock.fill", "lock", false},
    Entry{"lock.shield", "shield-lock", false},
    Entry{"lock.shield.fill", "shield-lock", false},
    Entry{"macwindow", "app-window", false},
    Entry{"magnifyingglass", "search", false},
    Entry{"memorychip", "memory-stick", false},
    Entry{"menubar.rectangle", "panel-top", false},
    Entry{"minus.circle", "circle-minus", false},
    Entry{"minus.square", "square-minus", false},
    Entry{"minus.square.fill", "square-minus", false},
    Entry{"network", "network", false},
    Entry{"nosign", "ban", false},
    Entry{"paintpalette", "palette", false},
    Entry{"paperclip", "paperclip", false},
    Entry{"pause.circle", "circle-pause", false},
    Entry{"play.fill", "play", true},
    Entry{"power", "power", false},
    Entry{"puzzlepiece.extension", "puzzle", false},
    Entry{"puzzlepiece.extension.fill", "puzzle", true},
    Entry{"questionmark.circle", "circle-question-mark", false},
    Entry{"rectangle.expand.vertical", "unfold-vertical", false},
    Entry{"rectangle.stack.badge.minus", "layers", false},
    Entry{"safari", "compass", false},
    Entry{"shield.checkered", "shield-half", false},
    Entry{"shippingbox", "package", false},
    Entry{"shippingbox.fill", "package", false},
    Entry{"sidebar.left", "panel-left", false},
    Entry{"sidebar.right", "panel-right", false},
    Entry{"slider.horizontal.3", "sliders-horizontal", false},
    Entry{"sparkle.magnifyingglass", "scan-search", false},
    Entry{"sparkles", "sparkles", false},
    Entry{"square", "square", false},
    Entry{"square.and.arrow.up", "share", false},
    Entry{"square.grid.2x2", "layout-grid", false},
    Entry{"square.stack.3d.up", "layers", false},
    Entry{"stethoscope", "stethoscope", false},
    Entry{"stop.circle", "circle-stop", false},
    Entry{"stop.fill", "square", true},
    Entry{"storefront", "store", false},
    Entry{"terminal", "terminal", false},
    Entry{"text.badge.minus", "list-minus", false},
    Entry{"thermometer.medium", "thermometer", false},
    Entry{"trash", "trash-2", false},
    Entry{"trash.slash", "trash-off", false},
    Entry{"viewfinder", "scan", false},
    Entry{"wand.and.stars", "wand-sparkles", false},
    Entry{"waveform.path.ecg", "activity", false},
    Entry{"wifi", "wifi", false},
    Entry{"xmark", "x", false},
    Entry{"xmark.circle.fill", "circle-x", false},
    Entry{"xmark.square", "square-x", false},
};

// Also an icon name without folder or extension, so that a miss goes through resourcePath like a
// hit.
constexpr const char *placeholderIcon = "circle-dashed";
} // namespace

namespace SymbolTable {

// Exact match only: no ending is stripped and no case folded, so a variant such as "trash.fill"
// without a row of its own is a miss even though "trash" has one.
std::optional<SymbolIcon> lookup(QStringView symbolName)
{
    // Finds the first row whose symbol is not less than the name. This works only on sorted rows:
    // one out of place could be missed, and could hide others from the search as well.
    const auto it = std::lower_bound(table.begin(), table.end(), symbolName,
                                     [](const Entry &e, QStringView name) { return QLatin1String(e.symbol) < name; });
    // The row found may be merely the next one in order. "bolt.circle" lands on "bolt.fill" and an
    // empty name on "app", so equality must be checked; a name after the last row gives end, which
    // must not be dereferenced.
    if (it == table.end() || QLatin1String(it->symbol) != symbolName)
        return std::nullopt;
    return SymbolIcon{QString::fromLatin1(it->icon), it->filled};
}

// For callers that must draw something; use lookup where a missing mapping has to be told from a
// real one.
SymbolIcon iconFor(QStringView symbolName)
{
    return lookup(symbolName).value_or(SymbolIcon{QString::fromLatin1(placeholderIcon), false});
}

// Builds the path without checking that the resource exists: "trash-2" gives
// ":/icons/trash-2.svg".
QString resourcePath(const QString &icon)
{
    return QStringLiteral(":/icons/%1.svg").arg(icon);
}

// Builds a new list on each call, in sorted order because the table is sorted.
QStringList symbolNames()
{
    QStringList out;
    for (const Entry &e : table)
        out << QString::fromLatin1(e.symbol);
    return out;
}

} // namespace SymbolTable
