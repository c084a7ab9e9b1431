#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The one table from platform symbol names ("lock.shield", "trash") to icons of the Lucide
// set shipped under Resources/icons (":/icons/NAME.svg"). Outline icons; `filled` asks for
// the shape to be filled as well, for the ".fill" symbols whose glyph is a plain shape.
struct SymbolIcon
{
    QString icon;
    bool filled = false;
};

namespace SymbolTable {

std::optional<SymbolIcon> lookup(QStringView symbolName);
// The icon for any name: the mapped one, else a neutral placeholder.
SymbolIcon iconFor(QStringView symbolName);
QString resourcePath(const QString &icon);
// Every mapped symbol name, in table order.
QStringList symbolNames();

} // namespace SymbolTable
