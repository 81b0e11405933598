import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Window 2.11
import Zentraloq 1.0
import "ShellRules.js" as Rules

// The commands of the user interface: text, shortcut, enabled rule and what
// each does, in one place for every button that attaches them. Reads the
// main window's stateMachine and millScene, either of which may be missing.
QtObject {
    id: actions

    // Within this distance (mm) of a travel limit the machine counts as at it.
    readonly property real limitMargin: 0.005

    readonly property var sm: mainWindow.stateMachine
    function smFlag(name) { return sm ? !!sm[name] : false }
    readonly property var scene: mainWindow.millScene

    // The document's plans as a list; re-read whenever one of them changes
    // its visibility or readiness, or the list changes.
    function planList() { return mainWindow.documentPlans() }
    readonly property bool allPlansCanBeCut: Rules.canCutAll(mainWindow.settledPlans().map(function(p) {
        return { visible: p.visible, readyToCut: p.readyToCut }
    }))

    // Why the plans keep MILL ALL from being offered; empty when they do not.
    readonly property string cutAllHeldBy: Rules.cutAllHeldBy(mainWindow.settledPlans().map(function(p) {
        var failures = p.messages ? p.messages.failures : []
        return { name: p.name, visible: p.visible, readyToCut: p.readyToCut,
                 failures: failures.map(function(f) { return f.message }) }
    }))

    // From the control screen's own start the job asks nothing more.
    function millAllVisible(atControl) {
        mainWindow.finishEdit()
        var visiblePlans = planList().filter(function(p) { return p.visible })
        var outOfDate = visiblePlans.some(function(p) {
            return mainWindow.planIsGeneratedfunc(p) && p.needsGCodeRegenerated
        })
        if (outOfDate) {
            planNeedsRegenDialog.planlist = visiblePlans
            planNeedsRegenDialog.open()
        } else if (sm && atControl === true) {
            sm.cutAtControl(visiblePlans)
        } else if (sm) {
            sm.cut(visiblePlans)
        }
    }

    function cameraRule(camera) {
        if (!scene) return
        if (scene.currentCamera === camera && scene.isCameraChanged()) scene.resetUserCamera(camera)
        else scene.switchUserCamera(camera)
    }

    function axisAtLimit(axis, direction) {
        var mpos = Mill.gcodeState.mpos
        var limits = Mill.posLimits
        return Rules.atLimit(mpos[axis], limits.min[axis], limits.max[axis], direction, limitMargin)
    }

    // A checkable action toggles itself when triggered; it follows its state.
    component StateAction: Action {
        id: stateAction
        property bool isCurrent: false
        checkable: true
        checked: isCurrent
        onTriggered: checked = Qt.binding(function() { return stateAction.isCurrent })
    }

    // Shows a window over the others and gives it the keys. A window shown
    // already keeps its size: show() would undo full screen.
    function bringToFront(window, fullScreen) {
        if (fullScreen) window.showFullScreen()
        else if (!window.visible) window.show()
        window.raise()
        window.requestActivate()
    }
    // Whether the window is the one the keys go to. Not `active`: the
    // windows of main.qml are transients of the main window, and each of
    // that family reads active while any of them has the keys.
    function inFront(window) {
        return window.visible && !!window.contentItem && window.contentItem.activeFocus
    }
    // A window covered by another is brought forward: only the one in front
    // is hidden.
    function showFullScreenOrHide(window) {
        if (inFront(window)) window.hide()
        else bringToFront(window, true)
    }

    property Action cutAllVisible: Action {
        objectName: "cutAllVisible"
        text: "Mill All Visible..."
        enabled: smFlag("idle") && !smFlag("interlock") && actions.allPlansCanBeCut
        onTriggered: actions.millAllVisible()
    }
    // A failed plan shows on its icon, with why as its tip, as on the plan's
    // card, also while other plans still need their G-code: a failure is never
    // shown as generated.
    property Action genAllPlans: Action {
        objectName: "genAllPlans"
        text: "Generate All GCode..."
        // An edit under way is a change not yet generated: leaving the
        // field for this button takes it, and the button generates it.
        enabled: mainWindow.somePlanNeedsGen || mainWindow.hasEditUnderWay
        readonly property string tip: Rules.planningFailures(mainWindow.settledPlans().map(function(p) {
            return { name: p.name, visible: p.visible, outOfDate: !!p.needsGCodeRegenerated,
                     failure: p.planningFailure || "" }
        }))
        readonly property url iconSource: tip !== "" ? "../images/brick-failed-icon.svg"
                                          : enabled ? "../images/brick-x-icon.svg" : "../images/brick-solid-icon.svg"
        onTriggered: {
            mainWindow.finishEdit()
            actions.planList().forEach(function(p) {
                if (p.visible && mainWindow.planIsGeneratedfunc(p) && p.needsGCodeRegenerated) p.generateGcodeNow()
            })
        }
    }
    property Action toggleUnits: Action {
        objectName: "toggleUnits"
        text: Settings.unitsInMM ? "Show Units in Inches" : "Show Units in Millimeters"
        shortcut: "Ctrl+U"
        onTriggered: Settings.unitsInMM = !Settings.unitsInMM
    }
    property Action togglePreviewResolution: StateAction {
        text: "Increase Preview Resolution"
        isCurrent: actions.scene ? actions.scene.highResCutPreviews : false
        shortcut: "Ctrl+9"
        onTriggered: if (actions.scene) actions.scene.highResCutPreviews = !actions.scene.highResCutPreviews
    }
    property Action zoomIn: Action {
        text: "Zoom In"
        shortcut: StandardKey.ZoomIn
        onTriggered: if (actions.scene) actions.scene.zoomDeltaAboutCenter(25)
    }
    property Action zoomOut: Action {
        objectName: "zoomOut"
        text: "Zoom Out"
        shortcut: StandardKey.ZoomOut
        onTriggered: if (actions.scene) actions.scene.zoomDeltaAboutCenter(-25)
    }
    property Action zoomToFit: Action {
        objectName: "zoomToFit"
        text: "Zoom to Fit"
        shortcut: "Ctrl+0"
        onTriggered: if (actions.scene) actions.scene.zoomToFit()
    }
    property Action openFiles: Action {
        objectName: "openFiles"
        text: "Open Files..."
        shortcut: StandardKey.Open
        enabled: !smFlag("runningJob")
        onTriggered: {
            fileDialog.selectExisting = true
            fileDialog.open()
        }
    }
    property Action savePlans: Action {
        objectName: "savePlans"
        text: "Save Plans..."
        shortcut: StandardKey.Save
        onTriggered: {
            mainWindow.finishEdit()
            fileDialog.selectExisting = false
            fileDialog.open()
        }
    }
    // Closes the window that has the focus: a companion window hides, the
    // main window closes (and with it the application).
    property Action closeWindow: Action {
        text: "&Close"
        shortcut: StandardKey.Close
        onTriggered: {
            var focused = Qt.application.activeWindow
            if (!focused || focused === mainWindow) mainWindow.close()
            else focused.hide()
        }
    }
    property Action updateFirmware: Action {
        objectName: "updateFirmware"
        text: "UPDATE FIRMWARE"
        enabled: mainWindow.experimentalFeaturesOn
                 || (Mill.firmwareFlasher !== undefined && Mill.firmwareFlasher.readyToFlash)
                 || (smFlag("connected") && !smFlag("runningJob"))
        onTriggered: mainWindow.firmwareWizard.prepareAndShow()
    }
    // Quits as the window's close button does, whatever is open.
    property Action quitApplication: Action {
        objectName: "quitApplication"
        text: "E&xit"
        onTriggered: mainWindow.close()
    }
    // Its key also while a dialog holds the window (an action's shortcut
    // would wait for the dialog) and in every window of the application.
    property Shortcut quitShortcut: Shortcut {
        sequence: StandardKey.Quit
        context: Qt.ApplicationShortcut
        onActivated: quitApplication.trigger()
    }
    property Action toggleDebugConsole: Action {
        objectName: "toggleDebugConsole"
        text: (mainWindow.debugConsoleShown ? "Hide" : "Show") + " Debug Console"
        shortcut: "Ctrl+G"
        onTriggered: mainWindow.toggleDebugConsole()
    }
    property Action probeMaterial: Action {
        objectName: "probeMaterial"
        text: "Probe Material..."
        enabled: smFlag("idle")
        onTriggered: actions.sm.probeMaterial(false)
    }
    property Action clearDebugConsole: Action {
        objectName: "clearDebugConsole"
        text: "Clear Debug Console"
        shortcut: "Ctrl+K"
        onTriggered: Mill.commandLog.sourceModel.clear()
    }
    property Action checkForVersionUpdates: Action {
        objectName: "checkForVersionUpdates"
        text: "CHECK FOR UPDATES"
        onTriggered: {
            actions.bringToFront(versionUpdaterWindow, false)
            if (typeof VersionUpdater !== "undefined") VersionUpdater.checkForNewVersionAsync()
        }
    }
    property Action launchToolLibrary: Action {
        objectName: "launchToolLibrary"
        text: "Tool Library..."
        shortcut: "Ctrl+T"
        onTriggered: toolLibrary.launch()
    }
    property Action launchZERIDemo: Action {
        objectName: "launchZERIDemo"
        text: "ZERI Demo Console"
        shortcut: "Ctrl+I"
        // The panel computer's control screen hides by the same keys; they bring it back too.
        onTriggered: if (SingleMonitorControl || PanelComputer || mainWindow.experimentalFeaturesOn)
                         actions.showFullScreenOrHide(controlWindow)
    }
    property Action launchNetworkManager: Action {
        objectName: "launchNetworkManager"
        text: "Network Manager"
        shortcut: "Ctrl+N"
        // The Linux side of this is the machine's own panel computer only.
        onTriggered: {
            if (!mainWindow.experimentalFeaturesOn && !PanelComputer) return
            networkManagerPage.gotoPage(0)
            networkManagerPage.title = "Network Manager"
            actions.showFullScreenOrHide(networkManagerWindow)
        }
    }
    property Action toggleFullScreen: Action {
        text: "Toggle Full-Screen Mode"
        shortcut: "Ctrl+F"
        onTriggered: {
            console.log("** toggleFullScreen, mainWindow.visibility = " + mainWindow.visibility)
            if (mainWindow.visibility === Window.FullScreen) mainWindow.showNormal()
            else mainWindow.showFullScreen()
        }
    }

    // OMillScene's CameraName and PreviewMode values, in their declared
    // order; the scene's module is not imported so that the window works
    // without the 3D view.
    readonly property int cameraFront: 0
    readonly property int cameraTop: 1
    readonly property int camera3D: 2
    readonly property int previewCutsOnly: 0
    readonly property int previewGCodeOnly: 1
    readonly property int previewCutsAndGCode: 2

    property Action camFrontView: StateAction {
        objectName: "camFrontView"
        text: "Camera Front View"
        property string buttonText: "FRONT VIEW"
        isCurrent: actions.scene ? actions.scene.currentCamera === actions.cameraFront : false
        shortcut: "Ctrl+1"
        onTriggered: actions.cameraRule(actions.cameraFront)
    }
    property Action camTopView: StateAction {
        objectName: "camTopView"
        text: "Camera Top View"
        property string buttonText: "TOP VIEW"
        isCurrent: actions.scene ? actions.scene.currentCamera === actions.cameraTop : false
        shortcut: "Ctrl+2"
        onTriggered: actions.cameraRule(actions.cameraTop)
    }
    property Action cam3DView: StateAction {
        objectName: "cam3DView"
        text: "Camera 3D View"
        property string buttonText: "3D VIEW"
        isCurrent: actions.scene ? actions.scene.currentCamera === actions.camera3D : false
        shortcut: "Ctrl+3"
        onTriggered: actions.cameraRule(actions.camera3D)
    }
    property Action showCutAndGCodePreview: StateAction {
        text: "Show Preview and Toolpaths"
        isCurrent: actions.scene ? actions.scene.previewMode === actions.previewCutsAndGCode : false
        shortcut: "Ctrl+4"
        onTriggered: if (actions.scene) actions.scene.previewMode = actions.previewCutsAndGCode
    }
    property Action showCutPreviewOnly: StateAction {
        text: "Show Preview Only"
        isCurrent: actions.scene ? actions.scene.previewMode === actions.previewCutsOnly : false
        shortcut: "Ctrl+5"
        onTriggered: if (actions.scene) actions.scene.previewMode = actions.previewCutsOnly
    }
    property Action showGCodePreviewOnly: StateAction {
        text: "Show Toolpaths Only"
        isCurrent: actions.scene ? actions.scene.previewMode === actions.previewGCodeOnly : false
        shortcut: "Ctrl+6"
        onTriggered: if (actions.scene) actions.scene.previewMode = actions.previewGCodeOnly
    }
    property Action homeMachine: Action {
        text: "Home"
        property string buttonText: smFlag("homed") ? "RE-HOME" : "HOME"
        shortcut: "Shift+Ctrl+H"
        enabled: smFlag("idle") || smFlag("unhomed")
        onTriggered: actions.sm.home()
    }
    property Action setupTool: Action {
        text: "Change Tool..."
        property string buttonText: "CHANGE TOOL"
        enabled: smFlag("idle")
        onTriggered: actions.sm.setupTool(null)
    }
    property Action setupFixturing: Action {
        text: "Locate Bracket..."
        property string buttonText: "LOCATE"
        enabled: smFlag("idle") && !Mill.millSetup.bracket.attached
        onTriggered: actions.sm.setupFixturing()
    }

    // The jog actions: an axis, a direction and the travel limit in it.
    property OJogAction jogRight: OJogAction {
        objectName: "jogRight"
        stateMachine: actions.sm
        axis: "x"
        direction: 1
        atLimit: actions.axisAtLimit("x", 1)
        positionKnown: isFinite(Mill.gcodeState.mpos.x)
    }
    property OJogAction jogLeft: OJogAction {
        objectName: "jogLeft"
        stateMachine: actions.sm
        axis: "x"
        direction: -1
        atLimit: actions.axisAtLimit("x", -1)
        positionKnown: isFinite(Mill.gcodeState.mpos.x)
    }
    property OJogAction jogForward: OJogAction {
        objectName: "jogForward"
        stateMachine: actions.sm
        axis: "y"
        direction: 1
        atLimit: actions.axisAtLimit("y", 1)
        positionKnown: isFinite(Mill.gcodeState.mpos.y)
    }
    property OJogAction jogBackward: OJogAction {
        objectName: "jogBackward"
        stateMachine: actions.sm
        axis: "y"
        direction: -1
        atLimit: actions.axisAtLimit("y", -1)
        positionKnown: isFinite(Mill.gcodeState.mpos.y)
    }
    property OJogAction jogUp: OJogAction {
        objectName: "jogUp"
        stateMachine: actions.sm
        axis: "z"
        direction: 1
        atLimit: actions.axisAtLimit("z", 1)
        positionKnown: isFinite(Mill.gcodeState.mpos.z)
    }
    property OJogAction jogDown: OJogAction {
        objectName: "jogDown"
        stateMachine: actions.sm
        axis: "z"
        direction: -1
        atLimit: actions.axisAtLimit("z", -1)
        positionKnown: isFinite(Mill.gcodeState.mpos.z)
    }
    property OJogAction jogCW: OJogAction {
        objectName: "jogCW"
        stateMachine: actions.sm
        axis: "a"
        direction: 1
        atLimit: false
        positionKnown: isFinite(Mill.gcodeState.mpos.a)
    }
    property OJogAction jogCCW: OJogAction {
        objectName: "jogCCW"
        stateMachine: actions.sm
        axis: "a"
        direction: -1
        atLimit: false
        positionKnown: isFinite(Mill.gcodeState.mpos.a)
    }

    property Action tinyJogStep: StateAction {
        objectName: "tinyJogStep"
        text: Rules.stepLabel(0, Settings.unitsInMM)
        property string buttonText: text
        isCurrent: Document.stepSize === ODocument.TinyStep
        enabled: smFlag("canJog")
        onTriggered: Document.stepSize = ODocument.TinyStep
    }
    property Action mediumJogStep: StateAction {
        objectName: "mediumJogStep"
        text: Rules.stepLabel(1, Settings.unitsInMM)
        property string buttonText: text
        isCurrent: Document.stepSize === ODocument.MediumStep
        enabled: smFlag("canJog")
        onTriggered: Document.stepSize = ODocument.MediumStep
    }
    property Action largeJogStep: StateAction {
        objectName: "largeJogStep"
        text: Rules.stepLabel(2, Settings.unitsInMM)
        property string buttonText: text
        isCurrent: Document.stepSize === ODocument.LargeStep
        enabled: smFlag("canJog")
        onTriggered: Document.stepSize = ODocument.LargeStep
    }
    property Action rapidToHome: Action {
        text: "Rapid to Origin"
        property string buttonText: "ORIGIN"
        shortcut: "Shift+Ctrl+O"
        enabled: smFlag("canRapidToHome")
        onTriggered: actions.sm.startRapidToHome()
    }
    property Action rapidToLoading: Action {
        text: "Rapid to Loading"
        property string buttonText: "LOADING"
        shortcut: "Shift+Ctrl+L"
        enabled: smFlag("canRapidToLoading")
        onTriggered: actions.sm.startRapidToLoading()
    }
    property Action refreshStatus: Action {
        text: "Refresh Status"
        shortcut: "F5"
        enabled: smFlag("connected")
        onTriggered: Mill.refreshStatus()
    }
    property Action cancelJob: Action {
        objectName: "cancelJob"
        text: "Cancel Job"
        property string buttonText: "STOP JOB"
        shortcut: "Esc"
        // Esc stops the spindle warm-up too (its modal wizard takes Esc while it shows).
        enabled: (smFlag("runningJob") && !smFlag("interlock")) || smFlag("changingTool") || smFlag("probingSomething")
                 || smFlag("warmingUp")
        onTriggered: actions.sm.cancel()
    }
    property Action pauseJob: Action {
        objectName: "pauseJob"
        text: "Pause Job"
        property string buttonText: "PAUSE JOB"
        shortcut: "Space"
        enabled: smFlag("runningJob") && !smFlag("interlock") && smFlag("cutting") && !Mill.machineState.programStop
        onTriggered: actions.sm.pause()
    }
    property Action resumeJob: Action {
        objectName: "resumeJob"
        text: "Resume Job"
        property string buttonText: "RESUME JOB"
        shortcut: "Space"
        // Also the way on from the program's own stop (M0).
        enabled: smFlag("runningJob") && !smFlag("interlock") && (!smFlag("cutting") || Mill.machineState.programStop)
        onTriggered: actions.sm.resume()
    }
}
