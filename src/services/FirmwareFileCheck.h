// Whether a firmware image may be written to a board: checked in full
// before anything is sent, so that a controller is never restarted into its
// boot loader for a file that would then be refused.
#pragma once

#include <QIODevice>
#include <vector>

#include "libraries/OMillVersion.h"
#include "link/OTinyGType.h"
#include "services/OFirmwareFlasher.h"
#include "services/SambaFlash.h"

// Success when the opened image holds something, fits the chip's flash and
// starts with a vector table for the chip; else FileEmpty, ImageTooBig or
// NotFirmware. A built-in image is known by its digest: only its size is
// the chip's business. Reads only the image's first bytes.
OFirmwareFlasher::Result checkFirmwareImage(QIODevice& image, const FlashDescription& flash, bool builtIn = false);

// The flash of the chip a model's board carries; more than one where the
// model alone does not tell, none for a model we cannot flash. Model 8 was
// built on both boards: the board of a Vurdo controller carries the S70, the
// single-channel one the SAM3X.
std::vector<FlashDescription> boardFlashesFor(OMillVersion model, OTinyGType controller);
