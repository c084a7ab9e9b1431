/*
 * Turns a length in milliseconds into clock text, rounded down to seconds: 65,900 gives "1:05",
 * 3,725,000 gives "1:02:05", and zero or less gives an empty text.
 */
#include "ViewModels/QuickLookMediaPoster.h"

QString QuickLookMediaPoster::lengthText(qint64 milliseconds)
{
    if (milliseconds <= 0)
        return {};
    const qint64 seconds = milliseconds / 1000;
    const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                          .arg(seconds / 60 % 60, seconds >= 3600 ? 2 : 1, 10, QLatin1Char('0'))
                                          .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return seconds >= 3600 ? QString::number(seconds / 3600) + u':' + minutesAndSeconds : minutesAndSeconds;
}
