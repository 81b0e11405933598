// The parameters of one relief job: stock, tools, steps, finishing direction
// and model placement. Lengths are in the units of the stock size.
#pragma once

#include <array>

namespace qvd {

class ReliefSettings {
 public:
  bool finishingAlongX() const { return finishingAlongX_; }
  // The placement rotation R in row order: c(3r + k) = R(r, k). All zero
  // until set, which collapses a placed model to the origin.
  std::array<float, 9> rotation() const { return rotation_; }
  double stepoverDistance() const { return stepoverDistance_; }
  double stepDown() const { return stepDown_; }
  double roughingToolRadius() const { return roughingToolRadius_; }
  double finishingToolRadius() const { return finishingToolRadius_; }
  double scale() const { return scale_; }
  double offsetX() const { return offsetX_; }
  double offsetY() const { return offsetY_; }
  double offsetZ() const { return offsetZ_; }
  double stockSizeX() const { return stockSizeX_; }
  double stockSizeY() const { return stockSizeY_; }
  double stockSizeZ() const { return stockSizeZ_; }

  // Values are stored as given; the readers decide what they accept.
  void setFinishingAlongX(bool on) { finishingAlongX_ = on; }
  void setRotation(const std::array<float, 9>& rotation) { rotation_ = rotation; }
  void setStepoverDistance(double v) { stepoverDistance_ = v; }
  void setStepDown(double v) { stepDown_ = v; }
  void setRoughingToolRadius(double v) { roughingToolRadius_ = v; }
  void setFinishingToolRadius(double v) { finishingToolRadius_ = v; }
  void setScale(double v) { scale_ = v; }
  void setOffsetX(double v) { offsetX_ = v; }
  void setOffsetY(double v) { offsetY_ = v; }
  void setOffsetZ(double v) { offsetZ_ = v; }
  void setStockSizeX(double v) { stockSizeX_ = v; }
  void setStockSizeY(double v) { stockSizeY_ = v; }
  void setStockSizeZ(double v) { stockSizeZ_ = v; }

 private:
  bool finishingAlongX_ = false;
  std::array<float, 9> rotation_{};
  double stepoverDistance_ = 0;
  double stepDown_ = 0;
  double roughingToolRadius_ = 0;
  double finishingToolRadius_ = 0;
  double scale_ = 0;
  double offsetX_ = 0, offsetY_ = 0, offsetZ_ = 0;
  double stockSizeX_ = 0, stockSizeY_ = 0, stockSizeZ_ = 0;
};

}  // namespace qvd
