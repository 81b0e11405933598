// The front end of relief machining: reads and places an STL model, then
// computes the roughing levels and finishing passes as regions.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "relief/entity.h"
#include "relief/finishing.h"
#include "relief/matrix4.h"
#include "relief/relief_settings.h"
#include "relief/roughing.h"

namespace qvd {

// A value: copies share the settings record, the entity set and the mesh,
// and copy the results.
class ReliefEngine {
 public:
  ReliefEngine() = default;  // empty: only a target of assignment
  explicit ReliefEngine(std::string stlPath);

  // Stores the parameters in the settings (finishingAlongX is true unless
  // exactly 0.0) and reads the model placed by the rotation. Returns the
  // reader's status, whose message may warn of damage read past; the engine
  // has no mesh after a failure. A model with open edges loads with an ok
  // status whose message also warns of them and whose detail is their count.
  CT_Geometry::Status loadModel(double stockSizeX, double stockSizeY, double stockSizeZ, double stepoverDistance,
                                double stepDown, double roughingToolRadius, double finishingToolRadius, double scale,
                                double finishingAlongX, const std::array<float, 9>& rotation, double offsetX,
                                double offsetY, double offsetZ);
  // The transpose of the settings' rotation in a 4 x 4 matrix, no translation.
  CT_Geometry::Matrix4 buildTransform() const;
  void transformMesh();

  // Append one region per roughing level or finishing pass to regions. A
  // missing mesh, unusable parameters or a model outside the supported range
  // give an error status and no regions; nothing is thrown.
  CT_Geometry::Status computeRoughing(const std::shared_ptr<ReliefRegions>& regions);
  CT_Geometry::Status computeFinishing(const std::shared_ptr<ReliefRegions>& regions);

  const std::string& stlPath() const { return stlPath_; }
  double roughingStep() const { return roughingStep_; }
  double finishingStep() const { return finishingStep_; }
  int resultCount() const { return resultCount_; }
  const CT_Geometry::Triangulation* mesh() const { return mesh_.get(); }
  const std::shared_ptr<ReliefSettings>& settings() const { return settings_; }
  const RoughingResult& roughingResult() const { return roughingResult_; }
  const FinishingResult& finishingResult() const { return finishingResult_; }

 private:
  // Why the loaded model and parameters cannot be machined, or empty.
  std::string unusable(bool finishing) const;

  std::string stlPath_;
  double roughingStep_ = 0;
  double finishingStep_ = 0;
  int resultCount_ = 0;
  std::shared_ptr<CT_Geometry::EntitySet> entities_;
  std::shared_ptr<CT_Geometry::Triangulation> mesh_;  // shares ownership of entities_
  FinishingResult finishingResult_;
  RoughingResult roughingResult_;
  std::shared_ptr<ReliefSettings> settings_;
};

}  // namespace qvd
