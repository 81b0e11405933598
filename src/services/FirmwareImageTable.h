// Which built-in firmware image and build belong to each machine model.
#pragma once

#include <QByteArray>
#include <QString>

#include "libraries/OMillVersion.h"

struct FirmwareImage {
  OMillVersion model = 0;
  double build = 0;      // the firmware build the image carries
  QString resourcePath;  // empty for the empty row
  QByteArray digest;     // SHA-1 of the image file; 20 zero bytes in the empty row
};

// True when the table has a row for the model and the row's image is built
// into the program: a missing image counts as no row, so nothing is out of
// date against it and nothing flashes it.
bool hasFirmwareImage(OMillVersion model);
// That row, or the empty row (model 0, build 0, no path, zero digest).
FirmwareImage firmwareImageFor(OMillVersion model);
// The file at the row's resource path opens and its SHA-1 equals the row's
// digest. Reads the whole file.
bool verifyImageDigest(const FirmwareImage& row);
