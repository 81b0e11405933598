// Writing job and project bundles (".kxm", ".kxp"): the whole workspace in
// one zip file, its design files under "plan-files/" and its description in
// "meta.json". KorvexBundleLoader reads them.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Bytes copied at a time between a zip entry and a file.
constexpr qint64 kBundleBlockBytes = 2048;

class BundleEntryWriter;
class ODocument;
class OCylindricalStock;
class OMillStock;
class OPlan;
class QIODevice;

// Opens the device (not yet open) for writing and writes the document's
// plans, tools, stocks and fixtures onto it. True only when every entry and
// the archive itself were written; a design file that cannot be read fails
// the save.
bool writeProjectBundle(ODocument* document, QIODevice* device);
// Writes the entries of one plan's files (design files, then the cached
// G-code of a generated plan whose program is up to date) and returns their
// names in entry order; a plan without a design file has the empty name
// first. For a Gerber plan, layers receives each layer kind's entry name;
// program receives the record of the cached program, when one was written.
QJsonArray packPlanFiles(OPlan* plan, BundleEntryWriter& entries, QJsonObject* layers = nullptr,
                         QJsonObject* program = nullptr);
// The "stock" member: the stock's placement, size, anchors, laminate and turn.
QJsonObject stockJson(const OMillStock* stock);
// The "cylindricalStock" member: the cylinder's two sizes.
QJsonObject cylindricalStockJson(const OCylindricalStock* stock);
