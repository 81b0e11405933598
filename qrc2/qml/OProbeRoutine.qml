import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import "ProbingRules.js" as ProbingRules

// The pattern every probing routine follows: the tool check, the cancelable
// group that holds the routine's own prompts and steps (the children given
// to it), the failure states that retry from the jog prompt, the
// confirmation, cancel and the end. A routine is its steps and formulas;
// results reach the document only through writeResults, on Accept.
DSM.State {
    id: routine
    // The root state machine: its cancel and jog requests and its log.
    property var machine: null
    // The wizard this run is bound to, chosen on entry.
    property var ui: null
    // Where the host goes when the routine has finished (children given to
    // the routine land in its cancelable group, so it cannot say it there).
    property var finishedTargetState: null
    // The "Tool needed before probing" dialog.
    property var toolDialog: null
    // The routine's first prompt and the jog prompt that retries go back to.
    property alias firstState: cancelableGroup.initialState
    property var jogPrompt: null
    // Where Back on the confirmation and Next on a failure page lead; the
    // fixture routines first return to the loading position.
    property var retryState: jogPrompt
    // Accept is taken only while this holds (results that can be stored).
    property bool canAccept: true
    // After Accept the tool rises to machine Z 0 before the routine ends:
    // for routines that leave it low where the user works next.
    property bool liftAfterAccept: false
    // Name to state of everything the wizard follows.
    property var exposedStates: ({})
    // Why the last step was not sent, shown on the failure page.
    property string failureMessage: ""
    // The early contact was the probe touching where its move began, not a
    // move running into the material: the page says which.
    property bool startedTouching: false
    // The back-off after a touch-off, and after a move that touched early.
    property real retract: 6.35
    property real moveSpeed: 2500

    readonly property bool canJog: !!jogPrompt && jogPrompt.canJog
    readonly property bool jogging: !!jogPrompt && jogPrompt.jogging
    readonly property alias cancelable: cancelableGroup
    readonly property alias cancelled: cancelledState
    readonly property alias done: doneState
    readonly property alias probeTouchoffFailed: touchoffFailedState
    readonly property alias probeTouchedOffEarly: touchedOffEarlyState
    readonly property alias probeTouchedOffEarlyZ: touchedOffEarlyZState
    readonly property alias zCheckFailed: zCheckFailedState
    readonly property alias retractZandEnd: confirmationState
    readonly property alias probingFinished: probingFinishedState
    // A move found the probe touching where it started: lifted, then the
    // early-contact page says so.
    readonly property alias probeAlreadyTouching: alreadyTouchingState

    default property alias steps: cancelableGroup.children

    signal backButtonPressed()
    signal nextButtonPressed()
    signal cancelButtonPressed()
    signal toolExists()
    signal toolMissing()
    // Accept: the routine writes its results here and nowhere else.
    signal writeResults()
    // Entered: the routine binds its wizard here.
    signal bindWizard()
    signal _ended()

    // Every state the wizard follows, the common ones included.
    function followedStates() {
        var states = {
            retractZandEnd: confirmationState, probeTouchoffFailed: touchoffFailedState,
            probeTouchedOffEarly: touchedOffEarlyState, probeTouchedOffEarlyZ: touchedOffEarlyZState,
            zCheckFailed: zCheckFailedState, done: doneState, cancelled: cancelledState
        }
        for (var name in exposedStates) states[name] = exposedStates[name]
        return states
    }
    function log(text) { if (machine) machine.log(text) }

    // Set while a run is under way and its end has not been handled.
    property bool _running: false
    // A user's own cancel is said as a notice: the machine had no error.
    function stopMachine(message, userCancel) {
        _running = false
        Mill.cancel()
        if (userCancel) Mill.gcodeState.notice = message
        else Mill.gcodeState.errorMessage = message
    }

    initialState: confirmToolExists
    DSM.SignalTransition { signal: routine.finished; targetState: routine.finishedTargetState }

    onEntered: {
        failureMessage = ""
        bindWizard()
        if (ui) ui.stateMachine = routine
    }
    // Left without reaching the end: the emergency stop, the cable or the
    // controller took the machine away mid-routine.
    onExited: if (_running) stopMachine("Probing was stopped because the machine stopped; nothing was changed.")

    DSM.State {
        id: confirmToolExists
        onEntered: {
            var offset = ctx.gcode.toolOffset
            if (Mill.gcodeState.tool && offset && offset.valid && isFinite(offset.value)) {
                routine._running = true
                Mill.setDefaultControllerState()
                routine.toolExists()
            } else {
                routine.toolMissing()
            }
        }
        DSM.SignalTransition { signal: routine.toolExists; targetState: cancelableGroup }
        DSM.SignalTransition {
            signal: routine.toolMissing
            targetState: doneState
            onTriggered: if (routine.toolDialog) routine.toolDialog.open()
        }
    }

    // The common states live in the group beside the routine's own.
    DSM.State {
        id: cancelableGroup
        DSM.SignalTransition { signal: routine.cancelButtonPressed; targetState: cancelledState }
        DSM.SignalTransition { signal: routine.machine.cancel; targetState: cancelledState }

        DSM.State {
            id: confirmationState
            DSM.SignalTransition { signal: routine.nextButtonPressed; guard: routine.canAccept; targetState: probingFinishedState }
            DSM.SignalTransition { signal: routine.backButtonPressed; targetState: routine.retryState }
        }
        DSM.State {
            id: touchoffFailedState
            DSM.SignalTransition { signal: routine.nextButtonPressed; targetState: routine.retryState }
        }
        DSM.State {
            id: touchedOffEarlyState
            onExited: routine.startedTouching = false
            DSM.SignalTransition { signal: routine.nextButtonPressed; targetState: routine.retryState }
        }
        ORunGCodeStateMachine {
            id: alreadyTouchingState
            gcode: "(liftTool)\nG53 G00 Z0"
            runCondition: !isSameMpos(Mill.gcodeState.mpos.z, 0)
            finishedTargetState: touchedOffEarlyState
            abortedTargetState: cancelledState
            onEntered: {
                routine.startedTouching = true
                routine.failureMessage = "The probe already touched something where this move began, so it was not "
                                         + "backed off along the move: it was lifted clear instead. Jog it clear of "
                                         + "the material and try again."
                routine.log("probe touched where its move began; lifted")
            }
        }
        DSM.State {
            id: touchedOffEarlyZState
            DSM.SignalTransition { signal: routine.nextButtonPressed; targetState: routine.retryState }
        }
        DSM.State {
            id: zCheckFailedState
            DSM.SignalTransition { signal: routine.nextButtonPressed; targetState: routine.retryState }
        }
    }

    DSM.State {
        id: cancelledState
        onEntered: {
            routine.stopMachine("Probing was cancelled; nothing was changed.", true)
            routine.log("probing cancelled")
            routine._ended()
        }
        DSM.SignalTransition { signal: routine._ended; targetState: doneState }
    }
    DSM.State {
        id: probingFinishedState
        onEntered: {
            routine._running = false
            routine.writeResults()
            routine._ended()
        }
        DSM.SignalTransition { signal: routine._ended; guard: !routine.liftAfterAccept; targetState: doneState }
        DSM.SignalTransition { signal: routine._ended; guard: routine.liftAfterAccept; targetState: liftState }
    }
    ORunGCodeStateMachine {
        id: liftState
        gcode: "(liftTool)\nG53 G00 Z0"
        runCondition: !isSameMpos(Mill.gcodeState.mpos.z, 0)
        finishedTargetState: doneState
        abortedTargetState: doneState
    }
    DSM.FinalState {
        id: doneState
        onEntered: routine._running = false
    }
}
