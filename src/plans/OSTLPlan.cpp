#include "plans/OSTLPlan.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMatrix3x3>
#include <QPointer>
#include <QTextStream>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "frame/BackgroundWork.h"
#include "geode/core/error.h"
#include "libraries/OMillTool.h"
#include "libraries/OMillToolLibrary.h"
#include "machine/OMillStock.h"
#include "plans/ChangeValue.h"

namespace {

// The built-in 1/4" two-flute flat end mill and 1/8" ball mill.
const QUuid kClearingToolUuid("706639E2-1ED3-48BE-A210-64EA9B6CCC90");
const QUuid kContouringToolUuid("B15DB900-5F2D-4EFA-8B15-6D4960BC70A2");

constexpr int kClearingKey = 0;
constexpr int kContouringKey = 1;

// Rz(z) Ry(y) Rx(x) of the rotations in degrees (about the fixed axes, X
// first), row by row, in single precision.
std::array<float, 9> rotationMatrixOf(const geode::Vec3& degrees) {
  const float toRadians = float(M_PI) / 180.0f;
  const float x = float(degrees.x) * toRadians;
  const float y = float(degrees.y) * toRadians;
  const float z = float(degrees.z) * toRadians;
  const float cx = std::cos(x), sx = std::sin(x);
  const float cy = std::cos(y), sy = std::sin(y);
  const float cz = std::cos(z), sz = std::sin(z);
  return {cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx,  //
          sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx,  //
          -sy,     cy * sx,                cy * cx};
}

OToolListModel::Entry toolKey(int key, const char* display) {
  OToolListModel::Entry entry;
  entry.key = key;
  entry.display = QString::fromLatin1(display);
  entry.optional = true;
  return entry;
}

}  // namespace

bool OSTLPlan::isDevelopmentBuild() {
  return QCoreApplication::applicationVersion().contains(QLatin1String("dev"), Qt::CaseSensitive);
}

OSTLPlan::OSTLPlan(QObject* parent) : OGeneratedPlan(parent) {
  OSTLPlanner::registerMetaTypes();
  connect(this, &OGeneratedPlan::savedGCodeWasLoaded, this, &OSTLPlan::onSavedGCodeWasLoaded);
  QList<OToolListModel::Entry> keys{toolKey(kClearingKey, "Clearing Tool")};
  if (isDevelopmentBuild())
    keys << toolKey(kContouringKey, "Contouring Tool");
  else
    m_doFinishing = false;
  tools()->setKeys(keys);
  // Each mapping takes the tool's steps (onToolChanged).
  tools()->setMapping(kClearingKey, OMillToolLibrary::instance()->toolForUuid(kClearingToolUuid));
  tools()->setMapping(kContouringKey, OMillToolLibrary::instance()->toolForUuid(kContouringToolUuid));
}

void OSTLPlan::setStepOver(double stepOver) {
  if (changeValue(m_stepOver, stepOver)) {
    emit stepOverChanged(stepOver);
    setInputsChanged(true);
    setStepOverTyped(true);
  }
}

void OSTLPlan::setStepDown(double stepDown) {
  if (changeValue(m_stepDown, stepDown)) {
    emit stepDownChanged(stepDown);
    setInputsChanged(true);
    setStepDownTyped(true);
  }
}

void OSTLPlan::setStepOverTyped(bool typed) {
  if (!changeValue(m_stepOverTyped, typed))
    return;
  emit stepOverTypedChanged(typed);
  if (!typed)
    fillFromToolSettings();
}

void OSTLPlan::setStepDownTyped(bool typed) {
  if (!changeValue(m_stepDownTyped, typed))
    return;
  emit stepDownTypedChanged(typed);
  if (!typed)
    fillFromToolSettings();
}

void OSTLPlan::fillFromToolSettings() {
  const geode::Array<qvd::MachiningProperties> mapped =
      toolsForPlanning(kToolDepth, [](OMillTool*) { return true; });
  // A step filled in is no input of the user's: a program made with the old
  // one is planned again as the settings in force say, not marked.
  if (tools()->toolForKey(kContouringKey)) {
    m_contouringProperties = mapped.back();
    if (!m_stepOverTyped && changeValue(m_stepOver, m_contouringProperties.stepover))
      emit stepOverChanged(m_stepOver);
  }
  if (tools()->toolForKey(kClearingKey)) {
    m_clearingProperties = mapped.front();
    if (!m_stepDownTyped && changeValue(m_stepDown, m_clearingProperties.pass_depth))
      emit stepDownChanged(m_stepDown);
  }
}

void OSTLPlan::setDoRoughing(bool doRoughing) {
  if (changeValue(m_doRoughing, doRoughing)) {
    emit doRoughingChanged(doRoughing);
    setInputsChanged(true);
  }
}

void OSTLPlan::setDoFinishing(bool doFinishing) {
  if (changeValue(m_doFinishing, doFinishing)) {
    emit doFinishingChanged(doFinishing);
    setInputsChanged(true);
  }
}

void OSTLPlan::setMillingType(bool millingType) {
  if (changeValue(m_millingType, millingType)) {
    emit millingTypeChanged(millingType);
    setInputsChanged(true);
  }
}

void OSTLPlan::setFinishingAlongX(bool finishingAlongX) {
  if (changeValue(m_finishingAlongX, finishingAlongX)) {
    emit finishingAlongXChanged(finishingAlongX);
    setInputsChanged(true);
  }
}

bool OSTLPlan::storeScale(double scale) {
  return changeValue(m_scale, std::clamp(scale, kMinimumScale, kMaximumScale));
}

void OSTLPlan::setScale(double scale) {
  setScaleFitted(false);
  if (!storeScale(scale))
    return;
  emit scaleChanged(m_scale);
  emit OPlan::scaleChanged(this, m_scale);
  setInputsChanged(true);
  recalculateWarnings();
}

void OSTLPlan::setScaleFitted(bool fitted) {
  if (fitted == !m_scaleChosen)
    return;
  m_scaleChosen = !fitted;
  emit scaleFittedChanged(fitted);
  recalculateWarnings();
}

void OSTLPlan::setDefaultScale(double defaultScaleFactor) {
  if (!m_scaleChosen && storeScale(defaultScaleFactor)) {
    emit scaleChanged(m_scale);
    setInputsChanged(true);
  }
  // Answered even when kept or clamped: the 3D view draws the scale the
  // plan took, not the one it offered.
  emit OPlan::scaleChanged(this, m_scale);
}

void OSTLPlan::storeOffsets(const geode::Vec3& offsets) {
  if (!changeValue(m_offsets, offsets))
    return;
  emit offsetsChanged(offsets);
  emit modelOffsetChanged(this, offsets);
  setInputsChanged(true);
}

void OSTLPlan::setOffsets(geode::Vec3 offsets) { storeOffsets(offsets); }

void OSTLPlan::setRotations(geode::Vec3 rotations) {
  if (!changeValue(m_rotations, rotations))
    return;
  // The turn is announced with the scale that follows it.
  fitToTurn();
  calRotMatrix(true);
  emit rotationsChanged(rotations);
  setInputsChanged(true);
}

std::array<float, 9> OSTLPlan::calRotMatrix(bool signal) {
  if (signal && m_rotation)
    emit stlRotated(this, *m_rotation, float(m_scale));
  m_rotationMatrix = rotationMatrixOf(m_rotations);
  m_rotation = QQuaternion::fromRotationMatrix(QMatrix3x3(m_rotationMatrix.data()));
  if (signal)
    emit stlRotated(this, *m_rotation, float(m_scale));
  return m_rotationMatrix;
}

QQuaternion OSTLPlan::modelRotation() const {
  return QQuaternion::fromRotationMatrix(QMatrix3x3(rotationMatrixOf(m_rotations).data()));
}

bool OSTLPlan::load() {
  const QUrl url = fileUrl();
  const QString path = url.toLocalFile();
  std::optional<std::vector<geode::Vec3>> points;
  try {
    // A large model takes seconds to read: the window keeps drawing.
    points = runInBackground(url.fileName(), [path] { return readStlVertices(path); });
  } catch (const geode::InterruptError&) {
    // The application quits: the model is not needed.
    return false;
  }
  if (points && stlModelSize(*points).z > 0)
    m_modelPoints = std::move(*points);
  fitToStock();
  setProgress(100);
  setInputsChanged(true);
  return true;
}

OGeneratedPlanner* OSTLPlan::createPlanner() {
  auto* planner = new OSTLPlanner;
  connect(this, &OSTLPlan::readyToPlan, planner, &OSTLPlanner::start);
  connect(planner, &OSTLPlanner::finished, this, &OSTLPlan::finishPlan);
  return planner;
}

void OSTLPlan::startPlan() {
  // A start while the model is being read is taken up by that start, which
  // then reads the model again with the inputs of then.
  if (m_readingModel) {
    m_startAgain = true;
    return;
  }
  m_modelWarning.clear();
  QTextStream(stdout) << "starting plan" << Qt::endl;
  // A run in progress is cancelled first; the replan that follows the
  // cancel reads the model.
  if (!beginPlanRun())
    return;
  OSTLPlannerArgs args;
  qvd::CT_Geometry::Status status;
  m_readingModel = true;
  do {
    m_startAgain = false;
    if (!readModel(args, status))
      return;
  } while (m_startAgain);
  m_readingModel = false;
  if (!status.ok()) {
    failPlanRun(QStringLiteral("The model file could not be read: ") + QString::fromStdString(status.message));
    return;
  }
  m_modelWarning = QString::fromStdString(status.message);
  emit readyToPlan(args);
  emit opacityChanged(this, true);
}

bool OSTLPlan::readModel(OSTLPlannerArgs& args, qvd::CT_Geometry::Status& status) {
  const QPointer<OSTLPlan> alive(this);
  args = plannerArgs();
  // The engine turns the model's points by the transpose of the matrix it
  // is given; handing it the transpose turns the model by R, as the 3D view
  // turns it with the quaternion of R.
  const std::array<float, 9>& r = args.rotationMatrix;
  const std::array<float, 9> transposed{r[0], r[3], r[6], r[1], r[4], r[7], r[2], r[5], r[8]};
  const double stepover = 2 * m_contouringProperties.reference_radius * m_stepOver;
  const double clearingRadius = m_clearingProperties.reference_radius;
  const double contouringRadius = m_contouringProperties.reference_radius;
  const double alongX = m_finishingAlongX ? 1.0 : 0.0;
  const geode::Vec3 stock = m_stockSize, offsets = m_offsets;
  const double stepDown = m_stepDown, scale = m_scale;
  // A large model takes seconds to read: the window keeps drawing. A new
  // engine for every read: the planner's copy of the last one may still be
  // at work.
  try {
    std::tie(args.engine, status) =
        runInBackground(QFileInfo(QString::fromStdString(args.stlPath)).fileName(), [=, path = args.stlPath] {
          qvd::ReliefEngine engine(path);
          const qvd::CT_Geometry::Status read =
              engine.loadModel(stock.x, stock.y, stock.z, stepover, stepDown, clearingRadius, contouringRadius, scale,
                               alongX, transposed, offsets.x, offsets.y, offsets.z);
          return std::make_pair(std::move(engine), read);
        });
  } catch (const geode::InterruptError&) {
    // The application quits: nothing is planned.
    return false;
  }
  return !alive.isNull();
}

void OSTLPlan::takeBackMarks() {
  // A start under way reads the model and brings its warning.
  if (m_readingModel)
    return;
  m_readingModel = true;
  m_startAgain = false;
  OSTLPlannerArgs args;
  qvd::CT_Geometry::Status status;
  if (!readModel(args, status))
    return;
  m_readingModel = false;
  // A start that came meanwhile waited for this read; it reads the model
  // with the inputs of now.
  if (m_startAgain) {
    startPlan();
    return;
  }
  // A model that can no longer be read leaves the restored program as it is.
  m_modelWarning = status.ok() ? QString::fromStdString(status.message) : QString();
  recalculateWarnings();
}

OSTLPlannerArgs OSTLPlan::plannerArgs() {
  OSTLPlannerArgs args(*this);
  args.rotationMatrix = calRotMatrix(false);
  args.stockSize = m_stockSize;
  args.scale = m_scale;
  args.doRoughing = m_doRoughing && tools()->toolForKey(kClearingKey);
  args.doFinishing = m_doFinishing && tools()->toolForKey(kContouringKey);
  args.finishingAlongX = m_finishingAlongX;
  args.millingType = m_millingType;
  return args;
}

void OSTLPlan::finishPlan(OSTLPlannerResult result) {
  QTextStream(stdout) << "finishing plan" << Qt::endl;
  setHasUncuttableGeometry(!result.uncutRegion.empty());
  QList<OWorkplan*> list;
  for (auto it = result.programs.cbegin(); it != result.programs.cend(); ++it)
    // The finishing goes after the roughing.
    list << toolWorkplansFromProgram(it.value(), it.key() == 1 ? 1 : 0);
  sortAndSetWorkplans(list);
  recalculateWarnings();
}

void OSTLPlan::recalculateWarnings() {
  OGeneratedPlan::recalculateWarnings();
  if (!m_modelWarning.isEmpty())
    messages()->addMessage(OPlanMessage(OPlanMessage::Warning, m_modelWarning, this));
  addDefaultToolWarning();
  const QString notFitting = notFittingWarning();
  if (!notFitting.isEmpty())
    messages()->addMessage(OPlanMessage(OPlanMessage::Warning, notFitting, this));
}

QString OSTLPlan::notFittingWarning() const {
  if (!m_scaleChosen || m_modelPoints.empty() || !parentStock())
    return {};
  const geode::Vec3 model = stlModelSize(m_modelPoints, modelRotation());
  const geode::Vec3 room = stlStockRoom(*this);
  // Within single precision, as the fit is computed.
  const double fit = stlFitFactor(room, model);
  if (!(m_scale > fit * (1 + 1e-6)))
    return {};
  const auto mm = [](double v) { return QString::number(v, 'f', 1); };
  const auto percent = [](double v) { return QString::number(100 * v, 'f', 1); };
  return QStringLiteral("At its scale of %1 % the model (%2 x %3 x %4 mm) is larger than the room the stock leaves "
                        "it (%5 x %6 x %7 mm). At %8 % it fits.")
      .arg(percent(m_scale), mm(model.x * m_scale), mm(model.y * m_scale), mm(model.z * m_scale), mm(room.x),
           mm(room.y), mm(room.z), percent(std::floor(fit * 1000) / 1000));
}

void OSTLPlan::fitToStock() {
  if (m_modelPoints.empty() || !parentStock())
    return;
  const geode::Vec3 size = stlModelSize(m_modelPoints, modelRotation());
  if (!m_fit) {
    m_fit.emplace(size, stlStockRoom(*this));
    setDefaultScale(m_fit->scale());
  } else if (const std::optional<double> scale = m_fit->stockChanged(size, stlStockRoom(*this))) {
    setDefaultScale(*scale);
  }
}

void OSTLPlan::fitToTurn() {
  if (!m_fit)
    return;
  if (const std::optional<double> scale = m_fit->turned(stlModelSize(m_modelPoints, modelRotation()), stlStockRoom(*this)))
    setDefaultScale(*scale);
}

void OSTLPlan::onParentStockSizeChanged() {
  OMillStock* stock = parentStock();
  m_stockSize = stock ? stock->size() : geode::Vec3();
  fitToStock();
  emit materialChanged(this);
  setInputsChanged(true);
  recalculateWarnings();
}

void OSTLPlan::onToolChanged() {
  // A tool mapped anew brings its own steps.
  const bool contouring = tools()->toolForKey(kContouringKey), clearing = tools()->toolForKey(kClearingKey);
  if (contouring && changeValue(m_stepOverTyped, false))
    emit stepOverTypedChanged(false);
  if (clearing && changeValue(m_stepDownTyped, false))
    emit stepDownTypedChanged(false);
  fillFromToolSettings();
  // A new clearing tool starts the model from the stock's corner again.
  if (clearing)
    storeOffsets(geode::Vec3());
  setInputsChanged(true);
}

void OSTLPlan::onSavedGCodeWasLoaded() { emit opacityChanged(this, true); }
