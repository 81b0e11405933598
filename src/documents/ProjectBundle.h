// Job and project bundles (".kxm", ".kxp"): the whole workspace in one file.
#pragma once

#include <QString>

class ODocument;
class QIODevice;

// Opens the device (not yet open) for writing and writes the document's
// plans, stock and fixtures onto it. True only when everything was written.
bool writeProjectBundle(ODocument* document, QIODevice* device);
// Imports the plans of the bundle at the path (a file or a resource) into the
// document. False when the bundle cannot be read.
bool loadProjectBundle(ODocument* document, const QString& path);
