import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import Zentraloq 1.0
import "MachineRules.js" as MachineRules

// The bracket's probe loop: the tool touches the bed, then probes the
// bracket's inner faces at the targets the bracket proposes, one point
// after another, until the bracket has enough points; the fit then decides.
// Each way out is a final state that emits its own signal.
DSM.State {
    id: cycle
    property var bracket: null
    // The tool recorded as installed after the bed touch-off.
    property var probeTool: null
    property bool shortToolModel: false
    property bool runInModalSandbox: false
    // Where an aborted move (cancel, emergency stop) leads.
    property var abortedState: null
    readonly property real probeClearance: 0.4
    property real probeHeight: NaN
    readonly property real moveHeight: probeHeight + 3
    readonly property var nextProbeTarget: bracket ? bracket.nextProbeTarget : null
    // The target of the point being probed, taken before it is added.
    property var target: null
    // Why a move was not sent.
    readonly property alias failureMessage: outcomes.failureMessage

    signal success()
    signal fittingFailure()
    signal probeFailure()
    signal probeTouchOffFailure()
    signal probeTouchedOffEarly()
    // The points fit a bracket, but not one that can be there (see
    // OBracket.refusalReason).
    signal refusal()
    signal _decided(string next)

    function xy(point) {
        return { targetX: MachineRules.gcodeNumber(point.x, 3), targetY: MachineRules.gcodeNumber(point.y, 3) }
    }
    readonly property var _axisNames: ({ 1: "X", 2: "Y" })

    initialState: probeBedBottomState

    // Where the probe steps lead on an unexpected contact or none.
    QtObject {
        id: outcomes
        readonly property var probeTouchedOffEarly: touchedOffEarlyEnd
        readonly property var probeTouchedOffEarlyZ: touchedOffEarlyEnd
        readonly property var probeTouchoffFailed: probeFailureEnd
        property string failureMessage: ""
    }

    // The first probe of the touch-off is preceded by the move over the
    // first target, from a safe height. The loop's moves end without a
    // program pause: the loop goes on by itself.
    ORunGCode {
        id: moveOverFirstTarget
        gcode: "G53 G0 Z0\nG53 G0 X{{targetX}} Y{{targetY}}"
        suffix: ""
        runInModalSandbox: cycle.runInModalSandbox
    }
    OToolProbeCycleState {
        id: probeBedBottomState
        shortToolModel: cycle.shortToolModel
        successState: startNextEdgeProbeState
        failureState: touchOffFailureEnd
        Component.onCompleted: fastProbeCycle.setupGCode = moveOverFirstTarget
        onEntered: {
            cycle.bracket.resetProbes()
            outcomes.failureMessage = ""
            moveOverFirstTarget.vars = cycle.xy(cycle.nextProbeTarget.start)
        }
        onSuccess: {
            var contact = probeCycle.coordinates
            cycle.probeHeight = contact.z + cycle.probeClearance
            var setup = Mill.millSetup
            Mill.setTool(cycle.probeTool, MachineRules.touchOffMpos(contact.z, setup.fixturingOffset.z,
                                                                    setup.spoilboard.size.z))
            cycle.bracket.setTool(cycle.probeTool)
        }
    }

    DSM.State {
        id: startNextEdgeProbeState
        onEntered: {
            var b = cycle.bracket
            if (b.sufficientlyProbed) {
                // A poor fit says first what went wrong: its length means little.
                cycle._decided(!(b.poorestFit <= b.maxAcceptableFit) ? "fitting"
                               : b.refusalReason(b.geometrySnapshot()) !== "" ? "refused" : "success")
                return
            }
            cycle.target = b.nextProbeTarget
            cycle._decided(cycle.target.longTraverseTo ? "traverse" : "probe")
        }
        DSM.SignalTransition { signal: cycle._decided; guard: next === "success"; targetState: successEnd }
        DSM.SignalTransition { signal: cycle._decided; guard: next === "fitting"; targetState: fittingFailureEnd }
        DSM.SignalTransition { signal: cycle._decided; guard: next === "refused"; targetState: refusedEnd }
        DSM.SignalTransition { signal: cycle._decided; guard: next === "traverse"; targetState: longTraverseToProbe }
        DSM.SignalTransition { signal: cycle._decided; guard: next === "probe"; targetState: probeEdgePoints }
    }

    // Far moves go above the bracket's top and come down where it is clear.
    DSM.State {
        id: longTraverseToProbe
        initialState: traverseAbove
        ORunGCodeStateMachine {
            id: traverseAbove
            gcode: "G53 G0 Z{{moveHeight}}\nG53 G0 X{{targetX}} Y{{targetY}}"
            suffix: ""
            vars: {
                var v = cycle.target ? cycle.xy(cycle.target.start) : {}
                v.moveHeight = MachineRules.gcodeNumber(cycle.moveHeight, 3)
                return v
            }
            runInModalSandbox: cycle.runInModalSandbox
            abortedTargetState: cycle.abortedState
            finishedTargetState: comeDown
        }
        OProbeStep {
            id: comeDown
            routine: outcomes
            kind: "protected"
            axisName: "Z"
            distance: -3
            feed: 300
            // Back up to the height it came down from.
            contactRetract: 3
            next: edgeHeight
        }
    }

    DSM.State {
        id: probeEdgePoints
        initialState: edgeHeight
        ORunGCodeStateMachine {
            id: edgeHeight
            gcode: cycle.target && cycle.target.longTraverseTo ? "G53 G0 Z{{probeHeight}}"
                                                               : "G53 G0 Z{{probeHeight}}\nG53 G0 X{{targetX}} Y{{targetY}}"
            suffix: ""
            vars: {
                var v = cycle.target ? cycle.xy(cycle.target.start) : {}
                v.probeHeight = MachineRules.gcodeNumber(cycle.probeHeight, 3)
                return v
            }
            runInModalSandbox: cycle.runInModalSandbox
            abortedTargetState: cycle.abortedState
            finishedTargetState: edgeTouch
        }
        OProbeStep {
            id: edgeTouch
            routine: outcomes
            axisName: cycle.target ? cycle._axisNames[cycle.target.axis] || "X" : "X"
            distance: cycle.target ? cycle.target.distance : NaN
            feed: 100
            retractBy: cycle.target ? cycle.target.retractDistance : 0
            next: addPoint
        }
        DSM.State {
            id: addPoint
            onEntered: {
                cycle.bracket.addProbe(cycle.target.segment, edgeTouch.contact)
                cycle._decided("added")
            }
            DSM.SignalTransition { signal: cycle._decided; guard: next === "added"; targetState: startNextEdgeProbeState }
        }
    }

    DSM.FinalState { id: successEnd; onEntered: cycle.success() }
    DSM.FinalState { id: fittingFailureEnd; onEntered: cycle.fittingFailure() }
    DSM.FinalState { id: refusedEnd; onEntered: cycle.refusal() }
    DSM.FinalState { id: probeFailureEnd; onEntered: cycle.probeFailure() }
    DSM.FinalState { id: touchOffFailureEnd; onEntered: cycle.probeTouchOffFailure() }
    DSM.FinalState { id: touchedOffEarlyEnd; onEntered: cycle.probeTouchedOffEarly() }
}
