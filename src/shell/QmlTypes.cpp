/*
 * Tells Qt about the application's types in two stages: first mostly the values that travel in
 * variants, properties and queued signals, then the classes QML works with. creatable() is for
 * types QML may instantiate, uncreatable() for names it may only refer to, the anonymous calls for
 * objects it receives without a type name, and the singletons for one object shared throughout an
 * engine. The route taken decides what QML may write, so moving a class to another one can break
 * QML that names or creates it.
 */
#include "shell/QmlTypes.h"

#include <QQmlEngine>
#include <QVector>

#include "documents/ODocument.h"
#include "frame/OGadget.h"
#include "frame/ValueMetaTypes.h"
#include "libraries/OAAxisGeometry.h"
#include "libraries/OBracketGeometry.h"
#include "libraries/OCustomTool.h"
#include "libraries/ODuvePCBGeometry.h"
#include "libraries/ODefaultSize.h"
#include "libraries/OLaminate.h"
#include "libraries/OLaminateLibrary.h"
#include "libraries/OLPVGeometry.h"
#include "libraries/OMillToolLibrary.h"
#include "libraries/OMillVersion.h"
#include "libraries/OMillingParameterLibrary.h"
#include "libraries/OSettings.h"
#include "libraries/OToolFilterModel.h"
#include "libraries/OToolListModel.h"
#include "link/OCommandLog.h"
#include "link/OMachineCoordinates.h"
#include "link/OMachineState.h"
#include "link/OMachineWatcher.h"
#include "link/OToolOffset.h"
#include "link/OWorkplanID.h"
#include "machine/OBracket.h"
#include "machine/OCylindricalStock.h"
#include "machine/OLocatableBox.h"
#include "machine/OLocatableOrigin.h"
#include "machine/OLocatablePlacement.h"
#include "machine/OMillSetup.h"
#include "machine/OMillStock.h"
#include "machine/mill/OGCodeState.h"
#include "scene/OMillScene.h"
#include "scene/ORenderContext.h"
#include "machine/mill/OProbeCycle.h"
#include "machine/mill/OQuarvelin.h"
#include "machine/mill/ORunGCode.h"
#include "machine/mill/OTimeline.h"
#include "motion/gcode_block.h"
#include "plans/OConversationalCAMPlan.h"
#include "plans/OGerberFileListModel.h"
#include "plans/OGerberPlan.h"
#include "plans/OPCBPlanner.h"
#include "plans/OPlan.h"
#include "plans/OPlanListModel.h"
#include "plans/OPlanMessage.h"
#include "plans/OWorkplan.h"
#include "services/OFirmwareFlasherEngine.h"
#include "services/ONetworkManager.h"
#include "services/OVersionUpdater.h"
#include "services/support/OSupportInfo.h"

// The macro specialises a Qt template, so it has to stand outside the unnamed namespace below and
// before the type's first use as a meta-type.
Q_DECLARE_METATYPE(QVector<qvd::GCodeBlock>)

namespace {

// QML imports this name with version 1.0; changing it here alone breaks those imports.
constexpr const char* kModule = "Zentraloq";

// The libraries stay with the application: the engine must not delete them
// when it is destroyed at shutdown, before the libraries' last users.
template<class Library> QObject* librarySingleton(QQmlEngine*, QJSEngine*) {
  // instance() is the object C++ code uses too, so QML and C++ work on one library. Setting the
  // ownership overrides the engine's default of owning what a singleton callback returns.
  QObject* library = Library::instance();
  QQmlEngine::setObjectOwnership(library, QQmlEngine::CppOwnership);
  return library;
}

// Ownership stays at the default here: the engine owns the new factory and deletes it at its own
// end, so each engine gets a separate one.
QObject* gadgetFactory(QQmlEngine*, QJSEngine*) { return new OGadgetFactory; }

// T needs a QObject base and a default constructor, as QML builds the object itself.
template<class T> void creatable(const char* name) { qmlRegisterType<T>(kModule, 1, 0, name); }

// QML can still use the name for enums and as a property type; an attempt to create the type fails
// with reason as the error text.
template<class T> void uncreatable(const char* name, const char* reason) {
  qmlRegisterUncreatableType<T>(kModule, 1, 0, name, QString::fromLatin1(reason));
}

}  // namespace

void registerQmlTypes() {
  OToolOffset::registerMetaType();
  // The string is the name the meta-type system finds the type by, for instance when it matches
  // the arguments of a queued signal. It has to agree with the spelling in such signatures, scope
  // included: "OBracketGeometry::Segment", not "Segment".
  qRegisterMetaType<OBracketProbeTarget>("OBracketProbeTarget");
  qRegisterMetaType<OBracketGeometry>("OBracketGeometry");
  qRegisterMetaType<OAAxisGeometry>("OAAxisGeometry");
  qRegisterMetaType<OLPVGeometry>("OLPVGeometry");
  qRegisterMetaType<ODuvePCBGeometry>("ODuvePCBGeometry");
  qRegisterMetaType<geode::Vec4>("geode::Vec4");
  qRegisterMetaType<QVector<qvd::GCodeBlock>>("QVector<qvd::GCodeBlock>");
  qRegisterMetaType<QList<OWorkplan*>>("QList<OWorkplan*>");
  qRegisterMetaType<OBracketGeometry::Segment>("OBracketGeometry::Segment");
  qRegisterMetaType<OMillVersion>("OMillVersion");
  OPCBPlanner::registerMetaTypes();
  qRegisterMetaType<OWorkplanID>("OWorkplanID");
  qRegisterMetaType<QList<OPlanMessage>>("QList<OPlanMessage>");
  // The palette passes this type to the document: unregistered, QML finds no
  // callable overload.
  qRegisterMetaType<OConversationalCAMPlan::ConversationalCAMType>("OConversationalCAMPlan::ConversationalCAMType");
  registerGadgets();
  registerValueMetaTypes();
  qmlRegisterSingletonType<OGadgetFactory>(kModule, 1, 0, "OGadgetFactory", gadgetFactory);
  // The scene has a module of its own, so QML needs an import of OMillScene 1.0 besides the one of
  // kModule.
  qmlRegisterType<OMillScene>("OMillScene", 1, 0, "OMillScene");

  creatable<OCommandLog>("OCommandLog");
  uncreatable<ODocument>("ODocument", "The document is the context property Document");
  // The engine calls the function on QML's first use of the singleton, so registering does not yet
  // touch the library.
  qmlRegisterSingletonType<OLaminateLibrary>(kModule, 1, 0, "OLaminateLibrary",
                                             librarySingleton<OLaminateLibrary>);
  creatable<OLaminate>("OLaminate");
  creatable<OPlan>("OPlan");
  creatable<OPlanListModel>("OPlanListModel");
  creatable<OGerberPlan>("OGerberPlan");
  creatable<OConversationalCAMPlan>("OConversationalCAMPlan");
  // Without a name QML cannot declare or create this model, yet it can use one that a C++ object
  // hands out.
  qmlRegisterAnonymousType<OGerberFileListModel>(kModule, 1);
  creatable<OWorkplan>("OWorkplan");
  creatable<OToolListModel>("OToolListModel");
  creatable<ORunGCode>("ORunGCode");
  creatable<OProbeCycle>("OProbeCycle");
  // An abstract class cannot go through creatable(): qmlRegisterType instantiates the constructor,
  // which would not compile.
  uncreatable<OLocatableOrigin>("OLocatableOrigin", "OLocatableOrigin has pure virtual methods");
  uncreatable<OBracket>("OBracket", "Cannot create OBracket from QML");
  // This class is registered above as a value too. That lets its values travel through properties
  // and signals, while this line gives QML the type name through which it reaches the enums.
  uncreatable<OBracketGeometry>("OBracketGeometry", "OBracketGeometry only provides enums");
  uncreatable<OAAxisGeometry>("OAAxisGeometry", "Cannot create OAAxisGeometry from QML");
  uncreatable<OLPVGeometry>("OLPVGeometry", "Cannot create OLPVGeometry from QML");
  uncreatable<ODuvePCBGeometry>("ODuvePCBGeometry", "Cannot create ODuvePCBGeometry from QML");
  uncreatable<OPlanMessage>("OPlanMessage", "");
  creatable<ORootOrigin>("ORootOrigin");
  creatable<ORelativeOrigin>("ORelativeOrigin");
  creatable<OOffsetOrigin>("OOffsetOrigin");
  creatable<OLocatableBox>("OLocatableBox");
  creatable<OLocatablePlacement>("OLocatablePlacement");
  qmlRegisterSingletonType<OMillToolLibrary>(kModule, 1, 0, "OMillToolLibrary",
                                             librarySingleton<OMillToolLibrary>);
  qmlRegisterSingletonType<OMillingParameterLibrary>(
      kModule, 1, 0, "OMillingParameterLibrary", librarySingleton<OMillingParameterLibrary>);
  creatable<OMillTool>("OMillTool");
  uncreatable<OToolFilterModel>("OToolFilterModel", "You don't need to create this from QML");
  creatable<OGCodeState>("OGCodeState");

  // From here on nothing gets a name: QML meets these as values handed out by C++. OPlan,
  // OMillTool and OBracket also have a named registration above, and QML refers to them through
  // that one.
  qmlRegisterAnonymousType<OMachineState>(kModule, 1);
  qmlRegisterAnonymousType<OMillSetup>(kModule, 1);
  qmlRegisterAnonymousType<OSettings>(kModule, 1);
  qmlRegisterAnonymousType<OQuarvelin>(kModule, 1);
  qmlRegisterAnonymousType<OTimeline>(kModule, 1);
  qmlRegisterAnonymousType<ORenderContext>(kModule, 1);
  qmlRegisterAnonymousType<OMillTool>(kModule, 1);
  qmlRegisterAnonymousType<OCustomTool>(kModule, 1);
  qmlRegisterAnonymousType<OBracket>(kModule, 1);
  qmlRegisterAnonymousType<OMillStock>(kModule, 1);
  qmlRegisterAnonymousType<OPlan>(kModule, 1);
  qmlRegisterAnonymousType<OMachineWatcher>(kModule, 1);
  qmlRegisterAnonymousType<OMachineCoordinates>(kModule, 1);
  qmlRegisterAnonymousType<ODefaultSize>(kModule, 1);
  qmlRegisterAnonymousType<ODefaultSizeListModel>(kModule, 1);
  qmlRegisterAnonymousType<OCylindricalStock>(kModule, 1);
  qmlRegisterAnonymousType<OFirmwareFlasherEngine>(kModule, 1);
  qmlRegisterAnonymousType<OVersionUpdater>(kModule, 1);
  qmlRegisterAnonymousType<ONetworkManager>(kModule, 1);
  qmlRegisterAnonymousType<OSupportInfo>(kModule, 1);
  qmlRegisterAnonymousType<OSupportInfoSection>(kModule, 1);
}
