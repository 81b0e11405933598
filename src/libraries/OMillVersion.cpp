/*
 * Translates machine model numbers to and from their stored key texts and display names through
 * one table, and keeps the last model in the settings. Saving turns the number into its key;
 * loading looks that key up again and falls back to a default model when it finds none.
 */
#include "libraries/OMillVersion.h"

#include <QDebug>
#include <array>

#include "libraries/OSettings.h"
#include "libraries/SettingsKeys.h"

namespace {

struct MillVersionEntry {
  const char* key;
  const char* displayName;
};

// Indexed by model number; entry 0 is "no model".
const std::array<MillVersionEntry, kLastMillVersion + 1> kMillVersions = {{
    {nullptr, ""},
    {"Mk1", "Quarvelin (Gloamstride)"},
    {"Mk2", "Quarvelin (Mk2)"},
    {"Elite", "Quarvelin Elite"},
    {"Korvex", "Korvex Tools Bench PCB Milling Machine"},
    {"Korvex_esc", "Korvex Tools Bench PCB Milling Machine*"},
    {"Korvex_CNC", "Korvex Tools Bench CNC Milling Machine"},
    {"Korvex_CNC_Noxel", "Korvex Tools Bench CNC Milling Machine*"},
    {"Korvex_CNC_Noxel_esc", "Korvex Tools Bench CNC Milling Machine**"},
    {"Compact_mill", "Korvex Tools Ardentyl\u2122 CNC Milling Machine"},
    {"Compact_mill_esc", "Korvex Tools Ardentyl\u2122 CNC Milling Machine**"},
    {"Mk3", "Korvex Tools CNC Milling Machine Elite"},
    {"Carver", "Korvex Tools Carver"},
}};

// Must be a valid table index; 6 is the entry with the key "Korvex_CNC".
constexpr OMillVersion kDefaultMillVersion = 6;

bool inTable(int number) { return number >= 0 && number <= kLastMillVersion; }

}  // namespace

QVariant millVersionKey(int number) {
  // The range test comes first because it guards the array access. Number 13 fails it, while 0
  // passes and is caught by its null key.
  if (!inTable(number) || !kMillVersions[number].key)
    return QVariant();
  return QString::fromLatin1(kMillVersions[number].key);
}

int millVersionFromKey(const QVariant& key) {
  // Numbers are not converted to text: a variant holding the integer 6 gives 0, not model 6.
  if (key.userType() != QMetaType::QString)
    return 0;
  const QString text = key.toString();
  // Starts at 1 to pass over entry 0, whose key is null.
  for (int number = kFirstMillVersion; number <= kLastMillVersion; ++number)
    if (text == QLatin1String(kMillVersions[number].key))
      return number;
  return 0;
}

QString millVersionDisplayName(int number) {
  if (!inTable(number))
    return QString();
  return QString::fromUtf8(kMillVersions[number].displayName);
}

OMillVersion lastMillVersion() {
  OSettings settings;
  // A setting that was never stored gives the default silently; the warning below is kept for a
  // stored key that matches no model.
  if (!settings.contains(SettingsKey::kMillVersion))
    return kDefaultMillVersion;
  const QString key = settings.value(SettingsKey::kMillVersion).toString();
  const int number = millVersionFromKey(key);
  if (number != 0)
    return number;
  qWarning() << "Settings name an unknown machine model" << key << "; using model"
             << kDefaultMillVersion;
  return kDefaultMillVersion;
}

void saveLastMillVersion(int number) {
  OSettings settings;
  settings.setValue(SettingsKey::kMillVersion, millVersionKey(number));
}
