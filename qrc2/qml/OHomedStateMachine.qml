import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import "MachineRules.js" as MachineRules

// Everything that needs a homed machine: idle, and one activity at a time
// (a jog, a rapid, a job, a wizard), each returning to idle when it ends.
DSM.State {
    id: homed
    // The root state machine: its requests and its log.
    property var machine: null
    property bool interlockOn: false
    property bool hardwareIsMk3: false
    property bool hardwareIsCNC: false
    property bool hardwareIsCompact: false
    property bool aaxison: false

    readonly property bool idle: idleState.active
    readonly property bool runningJob: runningJobState.active
    readonly property bool jobAtControl: runningJobState.active && runningJobState.atControl
    readonly property bool verifyingJob: runningJobState.verifyingJob
    readonly property bool jobStarted: runningJobState.started
    readonly property bool cutting: runningJobState.cutting
    readonly property bool jobUnderway: runningJobState.underway
    readonly property bool paused: runningJobState.paused
    readonly property string holdText: runningJobState.holdText
    readonly property bool canJog: idleState.active || runningJobState.canJog || setupToolState.canJog || setupToolMultiState.canJog || probeMaterialState.canJog || setupFixturingCNCState.canJog || setupLPVState.canJog || setupLPVendstopState.canJog || probeCornerState.canJog || probeBossState.canJog || probeBoreState.canJog || probeRectState.canJog || probePocketState.canJog || setupAaxisState.canJog || probeMaterial4AlengthState.canJog || probeMaterial4AradiusState.canJog
    readonly property bool jogging: joggingState.active || runningJobState.jogging || setupToolState.jogging || setupToolMultiState.jogging || probeMaterialState.jogging || setupFixturingCNCState.jogging || setupLPVState.jogging || setupLPVendstopState.jogging || probeCornerState.jogging || probeBossState.jogging || probeBoreState.jogging || probeRectState.jogging || probePocketState.jogging || setupAaxisState.jogging || probeMaterial4AlengthState.jogging || probeMaterial4AradiusState.jogging
    readonly property bool changingTool: runningJobState.changingTool || setupToolState.active || setupToolMultiState.active
    readonly property bool probingSomething: setupFixturingState.active || setupFixturingCNCState.active || setupLPVState.active || setupLPVendstopState.active || setupAaxisState.active || probeMaterialState.active || probeCornerState.active || probeBossState.active || probeBoreState.active || probeRectState.active || probePocketState.active || probeMaterial4AlengthState.active || probeMaterial4AradiusState.active || setupDuvePCBState.active
    readonly property bool warmingUp: warmupState.active
    readonly property bool cleaningUp: cleanupState.active
    readonly property bool canRapidToHome: idleState.active && rapidToHome.runCondition
    readonly property bool canRapidToLoading: idleState.active && rapidToLoading.runCondition

    initialState: idleState

    DSM.State {
        id: idleState
        onEntered: {
            homed.machine.log("homed, idle")
            Mill.freezeInitialMPos = false
        }
        onExited: Mill.freezeInitialMPos = true
        DSM.SignalTransition { signal: homed.machine.startJogging; targetState: joggingState }
        DSM.SignalTransition { signal: homed.machine.startRapidToHome; targetState: rapidToHome }
        DSM.SignalTransition { signal: homed.machine.startRapidToLoading; targetState: rapidToLoading }
        DSM.SignalTransition { signal: homed.machine.cut; guard: !homed.interlockOn; targetState: runningJobState }
            DSM.SignalTransition { signal: homed.machine.setupTool; targetState: setupToolState }
            DSM.SignalTransition { signal: homed.machine.setupToolMulti; targetState: setupToolMultiState }
            DSM.SignalTransition { signal: homed.machine.setupFixturing; targetState: setupFixturingState }
            DSM.SignalTransition { signal: homed.machine.setupFixturingCNC; targetState: setupFixturingCNCState }
            DSM.SignalTransition { signal: homed.machine.setupLPV; targetState: setupLPVState }
            DSM.SignalTransition { signal: homed.machine.setupLPVendstop; targetState: setupLPVendstopState }
            DSM.SignalTransition { signal: homed.machine.setupDuvePCB; targetState: setupDuvePCBState }
            DSM.SignalTransition { signal: homed.machine.setupAaxis; targetState: setupAaxisState }
            DSM.SignalTransition { signal: homed.machine.probeMaterial; targetState: probeMaterialState }
            DSM.SignalTransition { signal: homed.machine.probeMaterial4Alength; targetState: probeMaterial4AlengthState }
            DSM.SignalTransition { signal: homed.machine.probeMaterial4Aradius; targetState: probeMaterial4AradiusState }
            DSM.SignalTransition { signal: homed.machine.probeCorner; targetState: probeCornerState }
            DSM.SignalTransition { signal: homed.machine.probeBoss; targetState: probeBossState }
            DSM.SignalTransition { signal: homed.machine.probeBore; targetState: probeBoreState }
            DSM.SignalTransition { signal: homed.machine.probeRect; targetState: probeRectState }
            DSM.SignalTransition { signal: homed.machine.probePocket; targetState: probePocketState }
            DSM.SignalTransition { signal: homed.machine.runWarmup; targetState: warmupState }
            DSM.SignalTransition { signal: homed.machine.runCleanup; targetState: cleanupState }
    }

    // The wizards' states; each returns to idle when it finishes.
    DSM.State {
        id: configuring
        // What the last job or routine ended with is not this one's.
        onEntered: Mill.clearMessages()
        OToolChangeStateMachine {
            id: setupToolState
            objectName: "setupToolState"
            machine: homed.machine
            mainWizard: homed.machine.toolChangeUI
            controlWizard: homed.machine.toolChangeUIcontrol
            controlOpen: homed.machine.controlOpen
            shortToolModel: homed.machine.hardwareIsPCB || homed.hardwareIsCompact
            onEntered: tool = homed.machine._newTool
            DSM.SignalTransition { signal: setupToolState.finished; targetState: idleState }
        }
        OToolMultiStateMachine {
            id: setupToolMultiState
            objectName: "setupToolMultiState"
            machine: homed.machine
            mainWizard: homed.machine.toolMultiUI
            shortToolModel: homed.machine.hardwareIsPCB || homed.hardwareIsCompact
            onEntered: tool = homed.machine._newTool
            DSM.SignalTransition { signal: setupToolMultiState.finished; targetState: idleState }
        }
        OLocateBracketStateMachine { id: setupFixturingState; objectName: "setupFixturingState"; machine: homed.machine
            shortToolModel: homed.machine.hardwareIsPCB || homed.hardwareIsCompact
            DSM.SignalTransition { signal: setupFixturingState.finished; targetState: idleState } }
        OLocateBracketCNCStateMachine { id: setupFixturingCNCState; objectName: "setupFixturingCNCState"; machine: homed.machine; toolDialog: homed.machine.cantProbeWithoutTool
            finishedTargetState: idleState }
        OLocateLPVStateMachine { id: setupLPVState; objectName: "setupLPVState"; machine: homed.machine; toolDialog: homed.machine.cantProbeWithoutTool
            finishedTargetState: idleState }
        OLocateLPVendstopStateMachine { id: setupLPVendstopState; objectName: "setupLPVendstopState"; machine: homed.machine; toolDialog: homed.machine.cantProbeWithoutTool
            finishedTargetState: idleState }
        OLocateDuvePCBStateMachine { id: setupDuvePCBState; objectName: "setupDuvePCBState"; machine: homed.machine; toolDialog: homed.machine.cantProbeWithoutTool
            finishedTargetState: idleState }
        OLocateAaxisStateMachine { id: setupAaxisState; objectName: "setupAaxisState"; machine: homed.machine; toolDialog: homed.machine.cantProbeWithoutTool
            finishedTargetState: idleState }
        OProbeMaterialStateMachine { id: probeMaterialState; objectName: "probeMaterialState"; machine: homed.machine; toolDialog: homed.machine.cantProbeWithoutTool
            finishedTargetState: idleState }
        OProbeMaterial4AlengthStateMachine { id: probeMaterial4AlengthState; objectName: "probeMaterial4AlengthState"; machine: homed.machine; toolDialog: homed.machine.cantProbeWithoutTool
            finishedTargetState: idleState }
        OProbeMaterial4AradiusStateMachine { id: probeMaterial4AradiusState; objectName: "probeMaterial4AradiusState"; machine: homed.machine; toolDialog: homed.machine.cantProbeWithoutTool
            finishedTargetState: idleState }
        OProbeCornerStateMachine { id: probeCornerState; objectName: "probeCornerState"; machine: homed.machine; toolDialog: homed.machine.cantProbeWithoutTool
            finishedTargetState: idleState }
        OProbeBossStateMachine { id: probeBossState; objectName: "probeBossState"; machine: homed.machine; toolDialog: homed.machine.cantProbeWithoutTool
            finishedTargetState: idleState }
        OProbeBoreStateMachine { id: probeBoreState; objectName: "probeBoreState"; machine: homed.machine; toolDialog: homed.machine.cantProbeWithoutTool
            finishedTargetState: idleState }
        OProbeRectStateMachine { id: probeRectState; objectName: "probeRectState"; machine: homed.machine; toolDialog: homed.machine.cantProbeWithoutTool
            finishedTargetState: idleState }
        OProbePocketStateMachine { id: probePocketState; objectName: "probePocketState"; machine: homed.machine; toolDialog: homed.machine.cantProbeWithoutTool
            finishedTargetState: idleState }
        OWarmupStateMachine {
            id: warmupState
            objectName: "warmupState"
            machine: homed.machine
            wizard: homed.machine.warmupUI
            DSM.SignalTransition { signal: warmupState.finished; targetState: idleState }
        }
        OCleanupStateMachine {
            id: cleanupState
            objectName: "cleanupState"
            machine: homed.machine
            mainWizard: homed.machine.cleanupUI
            controlWizard: homed.machine.cleanupUIcontrol
            controlOpen: homed.machine.controlOpen
            hardwareIsMk3: homed.hardwareIsMk3
            hardwareIsCNC: homed.hardwareIsCNC
            hardwareIsCompact: homed.hardwareIsCompact
            DSM.SignalTransition { signal: cleanupState.finished; targetState: idleState }
        }
    }

    OJogStateMachine {
        id: joggingState
        machine: homed.machine
        onEntered: {
            jogAction = homed.machine._joggingAction
            homed.machine.log("enter jogging")
        }
        DSM.SignalTransition { signal: joggingState.finished; targetState: idleState }
    }

    ORapidStateMachine {
        id: rapidToLoading
        objectName: "rapidToLoading"
        name: "(rapidToLoading)"
        readonly property var target: MachineRules.loadingTarget(Mill.posLimits, mpos, homed.hardwareIsMk3,
                                                                 homed.hardwareIsCNC, homed.hardwareIsCompact)
        xpos: target.x
        ypos: target.y
        finishedTargetState: idleState
    }

    ORapidStateMachine {
        id: rapidToHome
        objectName: "rapidToHome"
        name: "(rapidToHome)"
        xpos: 0
        ypos: 0
        apos: homed.aaxison ? MachineRules.aAxisHomeTarget(mpos.a) : NaN
        finishedTargetState: idleState
    }

    ORunJobStateMachine {
        id: runningJobState
        objectName: "runningJobState"
        machine: homed.machine
        controlOpen: homed.machine.controlOpen
        shortToolModel: homed.machine.hardwareIsPCB || homed.hardwareIsCompact
        confirmDialog: homed.machine.confirmDialog
        jobStatusDialog: homed.machine.jobStatusDialog
        queryCleanupDialog: homed.machine.queryCleanupDialog
        controlQueryCleanupDialog: homed.machine.controlQueryCleanupDialog
        queryAaxisResetDialog: homed.machine.queryAaxisResetDialog
        toolWizard: homed.machine.toolChangeUI
        controlToolWizard: homed.machine.toolChangeUIcontrol
        confirmJobUI: homed.machine.confirmJobUI
        confirmJobUIcontrol: homed.machine.confirmJobUIcontrol
        onEntered: {
            Mill.clearMessages()
            plansToCut = homed.machine._plansToCut
            startedAtControl = homed.machine._cutAtControl
        }
        DSM.SignalTransition { signal: runningJobState.finished; targetState: idleState }
    }
}
