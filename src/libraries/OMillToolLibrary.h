#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include "frame/OListModel.h"
#include "libraries/OMillTool.h"
#include "libraries/OToolFilterModel.h"

class OCustomTool;
class OMillingParameterLibrary;
class QJsonArray;
class QTimer;

// Every tool the application knows: the built-in tools, the user's custom
// tools and the tools that came with project files, sorted (built-in first,
// then by group, then by name with numbers compared by value) and followed
// by the row "None" for combo boxes. Owns the tools it creates. The user's
// tools are saved to their file 5 s after the last change and at quit.
// GUI thread only.
class OMillToolLibrary : public OListModel<OMillTool> {
  Q_OBJECT
  Q_PROPERTY(OToolFilterModel* noNullModel READ noNullModel CONSTANT)
  Q_PROPERTY(OToolFilterModel* customToolModel READ customToolModel CONSTANT)
  Q_PROPERTY(OToolFilterModel* millingToolModel READ millingToolModel CONSTANT)
  Q_PROPERTY(bool autosaveError READ autosaveError NOTIFY autosaveErrorChanged)
  Q_PROPERTY(QString toolFileProblem READ toolFileProblem NOTIFY toolFileProblemChanged)

 public:
  // A library of its own over a parameter library; the application uses
  // instance().
  explicit OMillToolLibrary(OMillingParameterLibrary* parameters, QObject* parent = nullptr);

  // The process-wide library, created without parent on first use.
  static OMillToolLibrary* instance();

  // Adds the tools of a tool file: built-in tools, or custom tools when
  // custom is set. Records that are damaged, lack a uuid or repeat one
  // already listed are skipped. True when the file held tools and every
  // record was added with its machining parameters.
  bool loadTools(const QString& path, bool custom);
  // Loads the user's tools file and makes it the file autosave writes.
  // When it is missing, the file of the application's earlier folder is
  // loaded once and saved to path. A file that could not be read whole is
  // copied aside before the first save overwrites it.
  void loadCustomTools(const QString& path);

  // The user's tools file that autosave writes; empty before loadCustomTools.
  QUrl userToolFileUrl() const { return m_autosaveFile; }
  OToolFilterModel* noNullModel() const { return m_noNullModel; }
  OToolFilterModel* customToolModel() const { return m_customToolModel; }
  // The choices for a plan's tools: no probes, "None" last.
  OToolFilterModel* millingToolModel() const { return m_millingToolModel; }
  // The last problem with a tool file, as a sentence for the user: a user
  // file kept aside, a failed import or export. Empty when there is none.
  QString toolFileProblem() const { return m_toolFileProblem; }

  QString displayValue(int index) const override;
  QString sectionValue(int index) const override;

 public slots:
  // List index of the first tool with that uuid, -1 when none.
  int indexForUuid(const QUuid& uuid) const;
  OMillTool* toolForUuid(const QUuid& uuid) const;
  // The first tool of exactly that name, in list order.
  OMillTool* toolForName(const QString& name) const;
  // A new two-flute end mill of diameter 3.175 without name.
  OCustomTool* addCustomTool();
  // Adopts a tool record of a project bundle; a tool already listed under
  // its uuid is returned as it is. Null when the record is refused.
  OMillTool* addImportedTool(const QJsonObject& json);
  void clearImportedTools();
  // Removes the tool and its stored machining parameters.
  void removeCustomTool(OCustomTool* tool);
  // A custom copy named "<name> copy"; the parameters are the caller's.
  OCustomTool* copyTool(OMillTool* tool);
  // Adds the tools of a tool file as custom tools; false when any record
  // was refused (the others are added).
  bool importCustomTools(const QUrl& url);
  // Writes the custom tools, with their parameters, to a local file.
  bool exportCustomTools(const QUrl& url);
  bool autosaveError() const { return m_autosaveError; }

 signals:
  void autosaveErrorChanged();
  void toolProfileChanged(OMillTool* tool);
  void toolFileProblemChanged();

 protected:
  void itemAdded(OMillTool* tool) override;
  void itemRemoved(OMillTool* tool) override;

 private slots:
  void onToolProfileChanged();
  void onToolNameOrGroupChanged();
  void saveCustomTools();
  void onAboutToQuit();

 private:
  enum class FileResult { Loaded, Missing, Empty, Damaged };

  FileResult readToolFile(const QString& path, bool custom);
  // The record as a new tool of the library, or null (nothing added).
  OMillTool* addToolRecord(const QJsonObject& json, bool custom);
  // Lists the tool unless its uuid is; false when refused.
  bool addTool(OMillTool* tool);
  // Lists a new custom tool; the tool is deleted when refused.
  OCustomTool* adoptCustomTool(OCustomTool* tool);
  void sortTools();
  void restartAutosave();
  // Copies the user file aside when it could not be read whole; false when
  // that copy failed and the file must not be overwritten.
  bool backUpUnreadUserFile();
  QJsonArray customToolsJson() const;
  void setAutosaveError(bool error);
  void setToolFileProblem(const QString& problem);

  OMillingParameterLibrary* m_parameters;
  QHash<QUuid, OMillTool*> m_byUuid;
  OToolFilterModel* m_noNullModel;
  OToolFilterModel* m_customToolModel;
  OToolFilterModel* m_millingToolModel;
  QTimer* m_autosaveTimer;
  QUrl m_autosaveFile;
  bool m_autosaveError = false;
  // Set while the user file on disk holds records the library could not read.
  bool m_userFileUnread = false;
  QString m_toolFileProblem;
};
