#include "plans/OEaglePlan.h"

#include <stdexcept>
#include <string>

#include "geode/core/error.h"
#include "geode/core/ref.h"
#include "import/eagle_board_geometry.h"
#include "import/eagle_model.h"

namespace {

const std::string kFailed = "Eagle file failed to load: ";
// A schematic saved under a board's name would otherwise read as a board
// without an outline.
const std::string kNoBoard =
    "the file holds no board (it may be a schematic): open the design's board file (.brd).";

}  // namespace

OEaglePlan::OEaglePlan(QObject* parent) : OPCBPlan(parent) {}

OEaglePlan::~OEaglePlan() = default;

OPCBPlan::BoardRegions OEaglePlan::loadBoard() {
  BoardRegions board;
  // An unreadable file gives no bytes, which the parser reports.
  const QByteArray bytes = readFileBytes(fileUrl());
  std::string parseError;
  bool hasBoard = false;
  try {
    const geode::Ref<qvd::eagle::Drawing> drawing = geode::new_<qvd::eagle::Drawing>(bytes.constData(), bytes.size());
    // The geometry of a half-parsed drawing means nothing, and the parser's
    // sentence is the one the user needs.
    parseError = drawing->error;
    hasBoard = drawing->has_board;
    if (parseError.empty() && hasBoard) {
      qvd::eagle::BoardGeometry geometry = qvd::eagle::board_geometry(drawing->board);
      board.topTraces = std::move(geometry.top_copper);
      board.bottomTraces = std::move(geometry.bottom_copper);
      board.holes = std::move(geometry.holes);
      board.outline = std::move(geometry.outline);
      geode::reverse_arcs(board.holes);
      // Refused numbers, shapes left out and pours drawn otherwise than
      // designed leave a usable board: the user hears of them, the board loads.
      addReaderWarnings(QString(), drawing->warnings);
      for (const std::string* sentence : {&geometry.error, &geometry.warning})
        if (!sentence->empty())
          addReaderWarnings(QString(), {*sentence});
    }
  } catch (const geode::ValueError& error) {
    // A board too complex to work out, said in the geometry's own words.
    throw std::runtime_error(kFailed + error.what());
  } catch (...) {
    throw std::runtime_error(kFailed + "Unknown loader error");
  }
  board.hasBottomTraces = !board.bottomTraces.empty();
  if (!parseError.empty())
    throw std::runtime_error(kFailed + parseError);
  if (!hasBoard)
    throw std::runtime_error(kFailed + kNoBoard);
  if (board.outline.total_size() == 0)
    throw std::runtime_error(kFailed + "missing board outline data in the Dimension layer (layer 20)");
  return board;
}
