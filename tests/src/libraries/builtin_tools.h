#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <vector>

class OMillTool;
class OMillingParameterLibrary;

// The tools of the built-in tool file, read from the program's resources the
// way the tool library reads them, in file order.
class BuiltInTools {
 public:
  BuiltInTools();

  const QJsonArray& records() const { return m_records; }
  const std::vector<OMillTool*>& tools() const { return m_tools; }
  // The tool of that name; fails the test when there is none.
  OMillTool* named(const QString& name) const;
  // Hands every tool's "params" to the library; false when one was refused.
  bool loadParameters(OMillingParameterLibrary& library) const;

 private:
  QObject m_owner;
  QJsonArray m_records;
  std::vector<OMillTool*> m_tools;
};
