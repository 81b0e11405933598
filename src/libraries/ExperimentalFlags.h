#pragma once

#include <QString>
#include <string>

// Optional feature switches and fourth-axis values that a file
// "experimental.json" beside the executable may override. A plain value:
// each holder loads its own copy and hands copies to planner threads.
class ExperimentalFlags {
 public:
  bool useNewSvgHandlingLogic() const { return m_useNewSvgHandlingLogic; }
  void setUseNewSvgHandlingLogic(bool value) { m_useNewSvgHandlingLogic = value; }
  bool generateDebugOutput() const { return m_generateDebugOutput; }
  void setGenerateDebugOutput(bool value) { m_generateDebugOutput = value; }
  bool enableSingleLineMilling() const { return m_enableSingleLineMilling; }
  void setEnableSingleLineMilling(bool value) { m_enableSingleLineMilling = value; }
  bool enable4thAxisSupport() const { return m_enable4thAxisSupport; }
  void setEnable4thAxisSupport(bool value) { m_enable4thAxisSupport = value; }
  double fourthAxisRadius() const { return m_fourthAxisRadius; }
  void setFourthAxisRadius(double value) { m_fourthAxisRadius = value; }
  double fourthAxisHeight() const { return m_fourthAxisHeight; }
  void setFourthAxisHeight(double value) { m_fourthAxisHeight = value; }
  double fourthAxisCenterlineZ() const { return m_fourthAxisCenterlineZ; }
  void setFourthAxisCenterlineZ(double value) { m_fourthAxisCenterlineZ = value; }
  // UTF-8.
  std::string wrappedGcodeOutputFile() const { return m_wrappedGcodeOutputFile; }
  void setWrappedGcodeOutputFile(const std::string& value) { m_wrappedGcodeOutputFile = value; }

  // The file beside the executable.
  static QString filePath();
  // load of filePath().
  bool load();
  // A file that cannot be read or parsed leaves the record unchanged and
  // gives false. Otherwise every field is set from the file, a missing key
  // or a value of another JSON type giving the field its default (not its
  // current value), and the result is true.
  bool load(const QString& path);

 private:
  bool m_useNewSvgHandlingLogic = false;
  bool m_generateDebugOutput = false;
  bool m_enableSingleLineMilling = true;
  bool m_enable4thAxisSupport = false;
  double m_fourthAxisRadius = 20.0;
  double m_fourthAxisHeight = 100.0;
  double m_fourthAxisCenterlineZ = 45.0;
  std::string m_wrappedGcodeOutputFile = "wrapped.gcode";
};
