#include "sim_profile.h"

namespace sim {

std::optional<Profile> profileForType(int type) {
  Profile p;
  p.type = type;
  switch (type) {
    case 1:  // 8-bit build behind a USB serial bridge
      p.byteCountedRx = true;
      p.singlePrecision = true;  // an 8-bit processor's double is a float
      p.plannerSize = 28;
      p.queueReportsByDefault = 1;
      p.build = "440.20";
      p.version = "0.97";
      p.hardwarePlatform = 1;
      return p;
    case 2:
    case 4:  // dual-channel builds
      p.dualChannel = true;
      p.queueReportsByDefault = 1;
      p.build = type == 2 ? "100.26" : "101.02";
      p.version = "0.99";
      return p;
    case 5:
    case 6:
    case 7:  // single-channel builds with line-mode flow control
      p.killCharacter = true;
      p.m100Marks = true;
      p.watchdog = type == 6;
      p.build = "101.03";
      p.version = "0.99";
      return p;
    default:
      return std::nullopt;
  }
}

}  // namespace sim
