#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

// The text form of identifiers in stored files: 36 characters, upper-case 8-4-4-4-12
// hexadecimal without braces.
QString uuidText(const QUuid &id);

// Accepts exactly the 8-4-4-4-12 form, in either case; anything else (braces, no hyphens,
// other lengths) gives nothing.
std::optional<QUuid> uuidFromText(QStringView text);
