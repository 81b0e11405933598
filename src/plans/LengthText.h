// Lengths in the plans' messages.
#pragma once

#include <QString>

// "12.35 mm": two decimals, whatever the locale.
inline QString mm(double value) { return QString::number(value, 'f', 2) + QStringLiteral(" mm"); }
