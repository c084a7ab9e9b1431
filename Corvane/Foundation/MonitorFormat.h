#pragma once

#include <QString>

// Short byte text for tight places (menu-bar label, status bar, panels): decimal units,
// one decimal below 10 ("1.5G", "9.9K"), whole numbers from 10 on ("12M"), bytes as "980B".
// Callers holding a signed count pass values below 0 as 0.
QString compactByteString(quint64 bytes);
