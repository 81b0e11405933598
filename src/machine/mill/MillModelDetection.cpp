/*
 * Picks the model number from the controller type, refined by the subtype for a Vurdo board and by
 * the switch inputs for TinyGSingle and types without a case of their own.
 */
#include "machine/mill/MillModelDetection.h"

#include <QDebug>


namespace {

int switchInput(const QVariantMap& switches, const char* name) {
  return switches.value(QLatin1String(name)).toInt();
}

OMillVersion vurdoModel(OMachineSubtype subtype, OMillVersion remembered) {
  switch (subtype) {
    case 1: qDebug() << " Quarvelin set BCNC_Noxel from Vurdo subtype"; return 7;
    case 2: qDebug() << " Quarvelin set BCNC_Noxel_esc from Vurdo subtype"; return 8;
    case 3: qDebug() << " Quarvelin set Ardentyl from Vurdo subtype"; return 9;
    case 4: qDebug() << " Quarvelin set Ardentyl_esc from Vurdo subtype"; return 10;
    case 5: return 12;
  }
  return remembered;
}

}  // namespace

OMillVersion detectMillVersion(OTinyGType type, OMachineSubtype subtype, const QVariantMap& switches,
                               OMillVersion remembered) {
  const int w6 = switchInput(switches, "6");
  const int w7 = switchInput(switches, "7");
  const int w8 = switchInput(switches, "8");
  const int w9 = switchInput(switches, "9");
  switch (type) {
    case TinyGBridge: return 1;
    case TinyGMk3: return 11;
    case TinyGVurdo: return vurdoModel(subtype, remembered);
    case TinyGDual: return 6;
    case TinyGSingle:
      // With w9 at 1, a nonzero w8 wins over w7: w8 = 0 and w7 = 1 give 7, w8 = 1 gives 8 whatever
      // w7 is.
      if (w9 == 1) return w8 != 0 ? 8 : w7 == 1 ? 7 : 6;
      if (w7 == 1) return w8 == 0 ? 5 : 4;
      return w8 != 0 ? 3 : 2;
    default:
      // Here w6 and w7 play the parts that w7 and w8 play above: w6 = 1 with w7 = 0 gives 5.
      if (w6 == 1) return w7 == 0 ? 5 : 4;
      return w7 != 0 ? 3 : 2;
  }
}
