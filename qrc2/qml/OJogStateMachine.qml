import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import "MachineRules.js" as MachineRules

// One jog: asks the machine, waits for it to start, and ends when the
// controller is at rest again or the jog was cancelled (also before the
// controller confirmed it). Finishes through
// `done` or, when the machine never answered, through `error`.
DSM.State {
    id: jog
    property var jogAction: null
    // The root state machine: its log, its timeout and its cancel request.
    property var machine: null

    initialState: requested

    DSM.State {
        id: requested
        // Short ticks of the wait, each at least one turn of the event loop.
        property int ticks: 0
        readonly property int tickMs: 250
        onEntered: {
            ticks = 0
            jog.machine.log("jog requested")
            var action = jog.jogAction
            if (action.incremental)
                Mill.startJogIncremental(action.axis, action.direction
                                         * MachineRules.jogStepMm(Document.stepSize, Settings.unitsInMM, action.axis))
            else
                Mill.startJog(action.axis, action.direction)
        }
        // The wait counts only time in which the answer could have been
        // read: a turn of the event loop held up elsewhere (a starved
        // process, a slow frame) is one tick however long it took, so a
        // reply that lay unread in the port is no silence of the machine.
        initialState: listening
        DSM.State {
            id: listening
            DSM.TimeoutTransition {
                timeout: requested.tickMs
                targetState: listening
                onTriggered: requested.ticks++
            }
        }
        // The controller may have taken the jog and be moving unwatched.
        DSM.SignalTransition {
            signal: requested.ticksChanged
            guard: requested.ticks * requested.tickMs >= jog.machine.millUnresponsiveTimeout
            targetState: error
            onTriggered: Mill.cancel(false, false)
        }
        DSM.SignalTransition { signal: Mill.jogInProgress; targetState: inProgress }
        // Released before the controller confirmed the jog: it may already
        // move, so it is stopped all the same, and the cancel ends only the
        // jog, never a routine around it.
        DSM.SignalTransition { signal: jog.machine.cancel; targetState: stopping }
    }
    DSM.State {
        id: inProgress
        onEntered: jog.machine.log("jog inprogress")
        DSM.SignalTransition { signal: jog.machine.cancel; targetState: stopping }
        DSM.SignalTransition { signal: Mill.jogFinished; targetState: done }
        DSM.SignalTransition { signal: Mill.canceled; targetState: done }
    }
    DSM.State {
        id: stopping
        onEntered: {
            jog.machine.log("jog stopping")
            Mill.cancel(false, false)
        }
        DSM.SignalTransition { signal: Mill.canceled; targetState: done }
    }
    DSM.FinalState { id: done; onEntered: jog.machine.log("jog finished") }
    DSM.FinalState { id: error; onEntered: jog.machine.log("jog errored") }
}
