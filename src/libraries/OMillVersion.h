#pragma once

#include <QString>
#include <QVariant>

// The machine model number: 1 to 12 name the models of the table below, 0
// names no model. Files and settings store a model by its key text.
using OMillVersion = int;

constexpr OMillVersion kFirstMillVersion = 1;
constexpr OMillVersion kLastMillVersion = 12;

// The key text of a model number ("Mk1" .. "Carver"); an invalid value for 0
// and for numbers outside the table.
QVariant millVersionKey(int number);

// The model number of a key text; 0 for an invalid value, a value that is not
// text, or a text that is not a key (letter case counts).
int millVersionFromKey(const QVariant& key);

// The name shown to the user; empty for 0 and numbers outside the table.
QString millVersionDisplayName(int number);

// The model stored under the settings key "millVersion": the last model
// connected or chosen. 6 when nothing usable is stored.
OMillVersion lastMillVersion();
// Stores the key of number under "millVersion".
void saveLastMillVersion(int number);
