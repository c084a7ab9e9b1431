#pragma once

#include <QString>

// Short byte text for tight places (menu-bar label, status bar, panels): decimal units,
// one decimal below 10 ("1.5G", "9.9K"), whole numbers from 10 on ("12M"), bytes as "980B".
// Callers holding a signed count pass values below 0 as 0.
QString compactByteString(quint64 bytes);

// The monitor's rate text in decimal units: "0 B/s" below one byte (and for NaN), "999 B/s",
// "12 kB/s" up to 999,999, above that the byte-count text followed by "/s".
QString byteRateString(double bytesPerSecond);
