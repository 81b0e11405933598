import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import "MachineRules.js" as MachineRules

// The machine's condition (connected, initializing, interlocks, emergency
// stop, homed) and the one activity the user started. Buttons emit the
// request signals; a request the current state does not take leads to
// `error`, which recovers by itself after 4000 ms. The flags come from the
// render context's machine.
DSM.StateMachine {
    id: stateMachine
    objectName: "stateMachine"
    running: true
    initialState: connection
    errorState: errorStateNode

    property bool verbose: true
    function log() {
        if (verbose) console.log(Array.prototype.slice.call(arguments).join(" "))
    }
    property int millUnresponsiveTimeout: 2000
    property var _joggingAction: null
    property var _plansToCut: null
    // The control screen's own start: its user said start there, so the
    // job asks nothing more. Every other start asks first.
    property bool _cutAtControl: false
    property bool _nextCutAtControl: false
    property var _newTool: null
    property bool _z_only: false
    property var jobAwaitingUserVerification: null

    // Set by the main window.
    property bool hardwareIsMk3: false
    property bool hardwareIsCNC: false
    property bool hardwareIsCompact: false
    property bool hardwareIsPCB: false
    property bool controlOpen: false
    property var confirmDialog: null
    property var queryCleanupDialog: null
    property var controlQueryCleanupDialog: null
    property var queryAaxisResetDialog: null
    property bool aaxison: false
    property var jobStatusDialog: null
    property var toolChangeUI: null
    property var toolChangeUIcontrol: null
    property var toolMultiUI: null
    property var locateBracketUI: null
    property var confirmJobUI: null
    property var confirmJobUIcontrol: null
    property var probeMaterialUI: null
    property var probeMaterialUIcontrol: null
    property var probeMaterial4AlengthUI: null
    property var probeMaterial4AradiusUI: null
    property var locateBracketCNCUI: null
    property var locateBracketCNCUIcontrol: null
    // Keeps the L-bracket's cncBracketInUse, cncBracketX and cncBracketY.
    property var cncBracketHolder: null
    property var locateLPVUI: null
    property var locateLPVendstopUI: null
    property var locateDuvePCBUI: null
    property var locateAaxisUI: null
    property var probeCornerUI: null
    property var probeBossUI: null
    property var probeBoreUI: null
    property var probeRectUI: null
    property var probePocketUI: null
    property var warmupUI: null
    property var cleanupUI: null
    property var cleanupUIcontrol: null
    // The "Tool needed before probing" dialog.
    property var cantProbeWithoutTool: null

    readonly property bool connected: connection.onActive
    readonly property bool initializing: initializingState.onActive
    readonly property bool windowOut: interlockState.onActive
    readonly property bool vfdOut: vfdlock.onActive
    readonly property bool vfdOut2: vfdlock2.onActive
    readonly property bool escRebooting: escRebootingState.onActive
    readonly property bool estop: estopState.onActive
    readonly property bool interlock: interlockState.onActive || escRebootingState.onActive
    readonly property bool unhomed: unhomedState.active
    readonly property bool error: errorStateNode.active
    readonly property bool homed: homedState.active
    readonly property bool idle: homedState.idle
    readonly property bool canJog: homedState.canJog
    readonly property bool jogging: homedState.jogging
    readonly property bool verifyingJob: homedState.verifyingJob
    readonly property bool runningJob: homedState.runningJob
    // The running job's dialogs and wizards show on the control screen.
    readonly property bool jobAtControl: homedState.jobAtControl
    readonly property bool paused: homedState.paused
    // Why the machine holds the running job; empty for the user's own pause.
    readonly property string holdText: homedState.holdText
    readonly property bool jobStarted: homedState.jobStarted
    readonly property bool cutting: homedState.cutting
    readonly property bool jobUnderway: homedState.jobUnderway
    readonly property bool changingTool: homedState.changingTool
    readonly property bool probingSomething: homedState.probingSomething
    readonly property bool canRapidToHome: homedState.canRapidToHome
    readonly property bool canRapidToLoading: homedState.canRapidToLoading
    readonly property bool warmingUp: homedState.warmingUp

    signal startJogging(var action)
    signal startRapidToHome()
    signal startRapidToLoading()
    signal cut(var plans)
    signal cancel()
    signal pause()
    signal resume()
    // A resume the job refused: it stays paused, and says why.
    signal resumeRefused()
    signal home()
    signal startUserVerification()
    signal provideUserVerification()
    signal setupTool(var tool)
    signal setupToolMulti(var tool)
    signal forceCancel()
    signal setupFixturing()
    signal setupFixturingCNC()
    signal setupLPV()
    signal setupLPVendstop()
    signal setupDuvePCB()
    signal setupAaxis()
    signal probeMaterial(bool z_only)
    signal probeMaterial4Alength()
    signal probeMaterial4Aradius()
    signal probeCorner()
    signal probeBoss()
    signal probeBore()
    signal probeRect()
    signal probePocket()
    signal runWarmup()
    signal runCleanup()

    onStartJogging: _joggingAction = action
    function cutAtControl(plans) {
        _nextCutAtControl = true
        cut(plans)
    }
    onCut: {
        _plansToCut = plans
        _cutAtControl = _nextCutAtControl
        _nextCutAtControl = false
    }
    onSetupTool: _newTool = tool
    onSetupToolMulti: _newTool = tool
    onProbeMaterial: { _z_only = z_only; refuseProbingUnlessIdle() }
    // These handlers run before the request's transition is taken.
    onProbeMaterial4Alength: refuseProbingUnlessIdle()
    onProbeMaterial4Aradius: refuseProbingUnlessIdle()
    onProbeCorner: refuseProbingUnlessIdle()
    onProbeBoss: refuseProbingUnlessIdle()
    onProbeBore: refuseProbingUnlessIdle()
    onProbeRect: refuseProbingUnlessIdle()
    onProbePocket: refuseProbingUnlessIdle()
    onSetupFixturing: refuseProbingUnlessIdle()
    onSetupFixturingCNC: refuseProbingUnlessIdle()
    onSetupDuvePCB: refuseProbingUnlessIdle()
    function refuseProbingUnlessIdle() {
        if (idle) return
        Mill.gcodeState.errorMessage = !connected ? "The machine is not connected, so probing did not start."
            : !homed ? "The machine is not homed, so probing did not start. Home it first."
            : "The machine is busy, so probing did not start. Wait until it is idle."
    }

    onJobAwaitingUserVerificationChanged: {
        var job = jobAwaitingUserVerification ? jobAwaitingUserVerification.getWorkplan() : null
        var text = job ? job.collisionDescription() : null
        var advised = !job || !job.stockOutOfReach
        if (confirmJobUI) { confirmJobUI.text = text; confirmJobUI.ignoreAdvised = advised }
        if (confirmJobUIcontrol) { confirmJobUIcontrol.text = text; confirmJobUIcontrol.ignoreAdvised = advised }
    }

    property Connections millBridge: Connections {
        target: Mill
        function onRequestUserVerification(jobUuid) {
            stateMachine.jobAwaitingUserVerification = jobUuid
            stateMachine.startUserVerification()
        }
        function onRequestToolChange(tool) { stateMachine.setupTool(tool) }
        function onForceCancel() { stateMachine.forceCancel() }
    }

    DSM.State {
        id: errorStateNode
        onEntered: console.error("ILLEGAL STATE TRANSITION! to debug, try re-running with OStateMachine verbose: true")
        DSM.TimeoutTransition { timeout: 4000; targetState: connection }
    }

    OBinaryStateMachine {
        id: connection
        name: "connection"
        isOn: ctx.machine.connected
        DSM.SignalTransition { signal: stateMachine.cut; targetState: errorStateNode; onTriggered: stateMachine.log("illegal cut") }
        DSM.SignalTransition { signal: stateMachine.startJogging; targetState: errorStateNode; onTriggered: stateMachine.log("illegal startJogging") }
        DSM.SignalTransition { signal: stateMachine.startRapidToHome; targetState: errorStateNode; onTriggered: stateMachine.log("illegal startRapid") }
        DSM.SignalTransition { signal: stateMachine.startRapidToLoading; targetState: errorStateNode; onTriggered: stateMachine.log("illegal startRapid") }
        DSM.SignalTransition { signal: stateMachine.cancel; targetState: errorStateNode; onTriggered: stateMachine.log("illegal cancel") }
        DSM.SignalTransition { signal: stateMachine.home; targetState: errorStateNode; onTriggered: stateMachine.log("illegal home") }
        DSM.SignalTransition { signal: stateMachine.pause; targetState: errorStateNode; onTriggered: stateMachine.log("illegal pause") }
        DSM.SignalTransition { signal: stateMachine.resume; targetState: errorStateNode; onTriggered: stateMachine.log("illegal resume") }
        DSM.SignalTransition { signal: stateMachine.startUserVerification; targetState: errorStateNode; onTriggered: stateMachine.log("illegal startUserVerification") }
        DSM.SignalTransition { signal: stateMachine.setupTool; targetState: errorStateNode; onTriggered: stateMachine.log("illegal setupTool") }
        DSM.SignalTransition { signal: stateMachine.setupFixturing; targetState: errorStateNode; onTriggered: stateMachine.log("illegal setupFixturing") }
        DSM.SignalTransition { signal: stateMachine.setupFixturingCNC; targetState: errorStateNode; onTriggered: stateMachine.log("illegal setupFixturingCNC") }
        DSM.SignalTransition { signal: stateMachine.setupLPV; targetState: errorStateNode; onTriggered: stateMachine.log("illegal setupLPV") }
        DSM.SignalTransition { signal: stateMachine.setupLPVendstop; targetState: errorStateNode; onTriggered: stateMachine.log("illegal setupLPVendstop") }
        DSM.SignalTransition { signal: stateMachine.setupDuvePCB; targetState: errorStateNode; onTriggered: stateMachine.log("illegal setupDuvePCB") }
        DSM.SignalTransition { signal: stateMachine.setupAaxis; targetState: errorStateNode; onTriggered: stateMachine.log("illegal setupAaxis") }
        DSM.SignalTransition { signal: stateMachine.probeMaterial; targetState: errorStateNode; onTriggered: stateMachine.log("illegal probeMaterial") }
        DSM.SignalTransition { signal: stateMachine.probeMaterial4Alength; targetState: errorStateNode; onTriggered: stateMachine.log("illegal probeMaterial4Alength") }
        DSM.SignalTransition { signal: stateMachine.probeMaterial4Aradius; targetState: errorStateNode; onTriggered: stateMachine.log("illegal probeMaterial4Aradius") }
        initialWhenOn: initializingState
        contentWhenOn: OBinaryStateMachine {
            id: initializingState
            name: "initializing"
            isOn: ctx.machine.initializing
            childModeWhenOff: DSM.State.ParallelStates
            contentWhenOff: [
                DSM.State {
                    id: interlockRegion
                    childMode: DSM.State.ParallelStates
                    OBinaryStateMachine { id: escRebootingState; name: "escRebooting"; isOn: ctx.machine.escRebooting }
                    OBinaryStateMachine { id: interlockState; name: "interlock"; isOn: ctx.machine.interlock }
                    OBinaryStateMachine { id: vfdlock; name: "vfdlock"; isOn: ctx.machine.vfdlock }
                    OBinaryStateMachine { id: vfdlock2; name: "vfdlock2"; isOn: ctx.machine.vfdlock2 }
                    // This region's half of every request, so the estop region alone decides.
                DSM.SignalTransition { signal: stateMachine.cut }
                DSM.SignalTransition { signal: stateMachine.startJogging }
                DSM.SignalTransition { signal: stateMachine.startRapidToHome }
                DSM.SignalTransition { signal: stateMachine.startRapidToLoading }
                DSM.SignalTransition { signal: stateMachine.cancel }
                DSM.SignalTransition { signal: stateMachine.home }
                DSM.SignalTransition { signal: stateMachine.pause }
                DSM.SignalTransition { signal: stateMachine.resume }
                DSM.SignalTransition { signal: stateMachine.startUserVerification }
                DSM.SignalTransition { signal: stateMachine.setupTool }
                DSM.SignalTransition { signal: stateMachine.setupFixturing }
                DSM.SignalTransition { signal: stateMachine.setupFixturingCNC }
                DSM.SignalTransition { signal: stateMachine.setupLPV }
                DSM.SignalTransition { signal: stateMachine.setupLPVendstop }
                DSM.SignalTransition { signal: stateMachine.setupDuvePCB }
                DSM.SignalTransition { signal: stateMachine.setupAaxis }
                DSM.SignalTransition { signal: stateMachine.probeMaterial }
                DSM.SignalTransition { signal: stateMachine.probeMaterial4Alength }
                DSM.SignalTransition { signal: stateMachine.probeMaterial4Aradius }
                DSM.SignalTransition { signal: stateMachine.probeCorner }
                DSM.SignalTransition { signal: stateMachine.probeBoss }
                DSM.SignalTransition { signal: stateMachine.probeBore }
                DSM.SignalTransition { signal: stateMachine.probeRect }
                DSM.SignalTransition { signal: stateMachine.probePocket }
                DSM.SignalTransition { signal: stateMachine.runWarmup }
                DSM.SignalTransition { signal: stateMachine.runCleanup }
                DSM.SignalTransition { signal: stateMachine.setupToolMulti }
                },
                OBinaryStateMachine {
                    id: estopState
                    name: "estop"
                    isOn: ctx.machine.estop
                    initialWhenOff: ctx.machine.homed ? homedState : unhomedState
                    contentWhenOff: [
                        DSM.State {
                            id: unhomedState
                            onEntered: {
                                stateMachine.log("unhomed")
                                var dialog = stateMachine.jobStatusDialog
                                if (dialog && typeof dialog.close === "function") dialog.close()
                            }
                            DSM.SignalTransition {
                                signal: ctx.machine.homedChanged
                                guard: homed
                                targetState: homedState
                            }
                            DSM.SignalTransition { signal: stateMachine.home; targetState: homing }
                        },
                        ORunGCodeStateMachine {
                            id: homing
                            objectName: "homing"
                            suffix: ""
                            gcode: "(homing)\nM30\nG28.3 X{{xmax}} Y{{ymax}} Z{{zmin}}\nG28.2 Z0X0Y0\nS1200\nM00"
                            readonly property var limitVars: MachineRules.homingVars(Mill.posLimits)
                            vars: limitVars || {}
                            // Refused while the travel limits are unknown (no model).
                            runCondition: limitVars !== null
                            onEntered: {
                                Mill.clearMessages()
                                if (!limitVars)
                                    Mill.gcodeState.errorMessage = "The machine's travel limits are not known, so it cannot be homed."
                            }
                            finishedTargetState: homedState
                            finishedGuard: limitVars !== null
                            abortedTargetState: unhomedState
                            onCompleted: if (limitVars) Mill.syncHome()
                            DSM.SignalTransition { signal: homing.finished; guard: !homing.limitVars; targetState: unhomedState }
                        },
                        OHomedStateMachine {
                            id: homedState
                            machine: stateMachine
                            interlockOn: interlockState.isOn
                            hardwareIsMk3: stateMachine.hardwareIsMk3
                            hardwareIsCNC: stateMachine.hardwareIsCNC
                            hardwareIsCompact: stateMachine.hardwareIsCompact
                            aaxison: stateMachine.aaxison
                            DSM.SignalTransition { signal: stateMachine.home; targetState: homing }
                        }
                    ]
                }
            ]
        }
    }
}
