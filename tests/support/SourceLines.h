#pragma once

#include <QRegularExpression>
#include <QString>

// The code of one source line (C++ or QML): without its trailing comment and with every string
// literal emptied, so that checks of the tree match calls, not words in texts or comments.
inline QString codeOf(const QString &line)
{
    static const QRegularExpression strings(QStringLiteral(R"("(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*')"));
    static const QRegularExpression comment(QStringLiteral("//.*$"));
    QString code = line;
    code.replace(strings, QStringLiteral("\"\""));
    return code.remove(comment);
}
