/*
 * Loads an STL model with its job parameters and turns it into regions for roughing and finishing.
 * loadModel has to come first: it fills the settings record and sets the mesh, and both compute
 * calls read these two. Each compute call has unusable check the inputs, runs its builder, keeps
 * the result in a member and appends the exported regions to the caller's list. Standard
 * exceptions from the builders become error statuses. The two kinds of job have separate steps but
 * share resultCount_, which the later computation overwrites.
 */
#include "relief/relief_engine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <string>

#include "relief/stl_reader.h"

namespace qvd {

using namespace CT_Geometry;

namespace {
Status failure(const std::string& message) { return Status(kApiFail, kBadInArgument, message); }

const char kTooSmallToFinish[] =
    "The model is too small to finish: no finishing pass fits on it. Scale it up or turn finishing off.";
}  // namespace

ReliefEngine::ReliefEngine(std::string stlPath)
    : stlPath_(std::move(stlPath)), settings_(std::make_shared<ReliefSettings>()) {}

Status ReliefEngine::loadModel(double stockSizeX, double stockSizeY, double stockSizeZ, double stepoverDistance,
                               double stepDown, double roughingToolRadius, double finishingToolRadius, double scale,
                               double finishingAlongX, const std::array<float, 9>& rotation, double offsetX,
                               double offsetY, double offsetZ) {
  // Only the constructor that takes a path creates a settings record, so a default-constructed
  // engine stops here.
  if (!settings_) return failure("The relief engine has no model file.");
  auto entities = std::make_shared<EntitySet>();
  ReliefSettings& s = *settings_;
  s.setStockSizeX(stockSizeX);
  s.setStockSizeY(stockSizeY);
  s.setStockSizeZ(stockSizeZ);
  s.setStepoverDistance(stepoverDistance);
  s.setStepDown(stepDown);
  s.setRoughingToolRadius(roughingToolRadius);
  s.setFinishingToolRadius(finishingToolRadius);
  s.setScale(scale);
  s.setFinishingAlongX(finishingAlongX != 0.0);  // NaN counts as true
  s.setRotation(rotation);
  s.setOffsetX(offsetX);
  s.setOffsetY(offsetY);
  s.setOffsetZ(offsetZ);
  // buildTransform reads the rotation back from the settings, so the setters must have run before
  // this call.
  const Status status = readStl(stlPath_, *entities, buildTransform());
  entities_ = entities;
  auto* mesh = static_cast<Triangulation*>(entities->first());
  // The aliasing constructor points at the mesh but counts references on the entity set, so the
  // set lives as long as mesh_ does.
  mesh_ = mesh ? std::shared_ptr<Triangulation>(entities, mesh) : nullptr;
  if (status.ok() && mesh_) {
    // An open model is machined as it is, but the user should know that
    // its open rim may be cut into.
    const size_t open = mesh_->openEdgeCount();
    // The detail is an int, so the count is capped at INT_MAX. The reader's own warning stays in
    // front of this one.
    if (open > 0)
      return Status(kNon, int(std::min<size_t>(open, INT_MAX)),
                    status.message + (status.message.empty() ? "" : " ") + "The model is not closed: " +
                        std::to_string(open) + (open == 1 ? " edge has" : " edges have") +
                        " a facet on one side only.");
  }
  return status;
}

// For example, c[1] is set at row 0, column 1 and ends up at row 1, column 0 after the transpose.
Matrix4 ReliefEngine::buildTransform() const {
  Matrix4 m;
  if (!settings_) return m;
  const std::array<float, 9> c = settings_->rotation();
  for (int r = 0; r < 3; r++)
    for (int k = 0; k < 3; k++) m.setElement(r, k, c[3 * r + k]);
  m.setElement(3, 3, 1);
  m.transpose();
  return m;
}

void ReliefEngine::transformMesh() {
  if (mesh_) mesh_->transform(buildTransform());
}

// The mesh check comes first because it also covers settings_: only loadModel sets mesh_, and it
// needs a settings record. Tests are written as !(x > 0) so that NaN is refused as well.
std::string ReliefEngine::unusable(bool finishing) const {
  if (!mesh_) return "No model is loaded for relief machining.";
  if (mesh_->triangles().empty()) return "The model has no triangles.";
  const ReliefSettings& s = *settings_;
  if (!(s.scale() > 0) || !std::isfinite(s.scale())) return "The model scale must be a positive number.";
  if (!(s.stepDown() > 0) || !std::isfinite(s.stepDown())) return "The step-down must be a positive length.";
  if (finishing && (!(s.stepoverDistance() > 0) || !std::isfinite(s.stepoverDistance())))
    return "The stepover must be a positive length.";
  // A largest whole coordinate of 9999 gives a precision of 100000 / 1000 = 100 and passes; 10000
  // gives 10 and is refused.
  const ReliefGrid grid(s, mesh_->boundingBox());
  if (grid.precision < 20)
    return "The model is too large for relief machining: its coordinates must stay below 10000.";
  return "";
}

Status ReliefEngine::computeRoughing(const std::shared_ptr<ReliefRegions>& regions) {
  const std::string problem = unusable(false);
  if (!problem.empty()) return failure(problem);
  try {
    roughingResult_ = buildRoughingLayers(*mesh_, *settings_);
    roughingStep_ = roughingResult_.step;
    resultCount_ = roughingResult_.levelCount;
    // The export fills a local list first, so an exception halfway through leaves the caller's
    // regions untouched.
    ReliefRegions computed;
    exportRoughingRegions(roughingResult_, computed);
    regions->insert(regions->end(), computed.begin(), computed.end());
  } catch (const std::exception& e) {
    // This is where the range_error of trunc32 arrives when scaled coordinates do not fit 32 bits.
    roughingResult_ = RoughingResult();
    return failure(e.what());
  }
  return Status();
}

Status ReliefEngine::computeFinishing(const std::shared_ptr<ReliefRegions>& regions) {
  const std::string problem = unusable(true);
  if (!problem.empty()) return failure(problem);
  try {
    finishingResult_ = buildFinishingPasses(*mesh_, *settings_);
    // One non-empty list is enough to go on.
    if (finishingResult_.passes.empty() && finishingResult_.unclampedPasses.empty()) {
      finishingResult_ = FinishingResult();
      return failure(kTooSmallToFinish);
    }
    finishingStep_ = finishingResult_.step;
    resultCount_ = finishingResult_.levelCount;
    ReliefRegions computed;
    exportFinishingRegions(finishingResult_, computed);
    regions->insert(regions->end(), computed.begin(), computed.end());
  } catch (const std::exception& e) {
    finishingResult_ = FinishingResult();
    return failure(e.what());
  }
  return Status();
}

}  // namespace qvd
