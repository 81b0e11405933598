/*
 * Joins a fixed table of models with the list of images registered in the program. A lookup
 * succeeds only when both know the image; otherwise the caller gets the empty row, recognised by
 * model 0. The digest comes from the registration and is compared with the file only in
 * verifyImageDigest.
 */
#include "services/FirmwareImageTable.h"

#include <QCryptographicHash>
#include <QFile>

#include "services/BuiltInFirmwareImages.h"

namespace {

struct Row {
  OMillVersion model;
  double build;
  const char* resourcePath;
};

// Models 3 and 4 share one image; the images of 3 and 5 have the same content.
constexpr Row kRows[] = {
    {2, 101.14, ":/firmware/mk2.bin"},
    {3, 101.14, ":/firmware/elite.bin"},
    {4, 101.14, ":/firmware/elite.bin"},
    {5, 101.14, ":/firmware/Korvex_esc.bin"},
    {6, 101.16, ":/firmware/kx_bcncm.bin"},
    {7, 101.16, ":/firmware/kx_bcncd.bin"},
    {8, 101.17, ":/firmware/kx_bcncd_esc.bin"},
    {9, 101.25, ":/firmware/kx_compact.bin"},
    {10, 101.25, ":/firmware/kx_compact_esc.bin"},
};

FirmwareImage emptyRow() {
  FirmwareImage row;
  row.digest = QByteArray(20, '\0');
  return row;
}

}  // namespace

// The path in the table must equal the registered path exactly, or the model counts as having no
// image.
FirmwareImage firmwareImageFor(OMillVersion model) {
  for (const Row& row : kRows) {
    if (row.model != model) continue;
    const QString path = QString::fromLatin1(row.resourcePath);
    for (const BuiltInFirmwareImage& image : builtInFirmwareImages())
      if (image.resourcePath == path) return FirmwareImage{row.model, row.build, path, image.sha1};
    // Each model has one row, so there is nothing further to search.
    break;
  }
  return emptyRow();
}

bool hasFirmwareImage(OMillVersion model) { return firmwareImageFor(model).model != 0; }

bool verifyImageDigest(const FirmwareImage& row) {
  QFile file(row.resourcePath);
  if (row.resourcePath.isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
  QCryptographicHash hash(QCryptographicHash::Sha1);
  // False when the file cannot be read to its end, so a partial hash is never compared.
  if (!hash.addData(&file)) return false;
  return hash.result() == row.digest;
}
