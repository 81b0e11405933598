/*
 * Reads the built-in tool records into OMillTool objects, keeping records and tools at equal
 * indexes so that loadParameters can pair them afterwards.
 */
#include "builtin_tools.h"

#include "libraries/LibraryResources.h"

#include <gtest/gtest.h>
#include <QJsonObject>

#include "frame/JsonProperties.h"
#include "libraries/OMillTool.h"
#include "libraries/OMillingParameterLibrary.h"

BuiltInTools::BuiltInTools() {
  // The resources have to be registered before the ":/" path can be read.
  initLibraryResources();
  m_records = readJsonFile(":/settings/default-tools.json").array();
  for (const QJsonValue& record : m_records) {
    auto* tool = new OMillTool(&m_owner);
    EXPECT_TRUE(tool->fromJson(record.toObject()))
        << record.toObject().value("name").toString().toStdString();
    // A refused tool is kept too, or later indexes would shift against the records.
    m_tools.push_back(tool);
  }
}

OMillTool* BuiltInTools::named(const QString& name) const {
  for (OMillTool* tool : m_tools)
    if (tool->name() == name)
      return tool;
  ADD_FAILURE() << "no built-in tool " << name.toStdString();
  return nullptr;
}

bool BuiltInTools::loadParameters(OMillingParameterLibrary& library) const {
  bool ok = true;
  for (size_t i = 0; i < m_tools.size(); ++i)
    ok &= library.propertiesFromJson(m_tools[i],
                                     m_records[int(i)].toObject().value("params").toArray());
  return ok;
}
