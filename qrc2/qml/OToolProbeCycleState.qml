import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import Zentraloq 1.0
import "MachineRules.js" as MachineRules

// The three-pass touch-off: down at 1500 mm/min to the fast stop, then at
// 300 to the medium stop, then at 100 to the lowest Z, until the tool
// touches. Success leaves the touching pass in probeCycle; no contact, a
// contact at Z exactly 0 or unknown stops are a failure.
DSM.State {
    id: touchOff
    // Circuit-board and small models hold shorter tools.
    property bool shortToolModel: false
    readonly property var stops: MachineRules.touchOffStops(Mill.posLimits.min.z, Mill.colletOffset, shortToolModel)
    readonly property real slowStop: stops ? stops.slow : NaN
    readonly property real mediumStop: stops ? stops.medium : NaN
    readonly property real fastStop: stops ? stops.fast : NaN
    readonly property real fastDistance: fastStop - ctx.gcode.mpos.z
    readonly property real mediumDistance: mediumStop - fastStop
    readonly property real slowDistance: slowStop - mediumStop
    property var successState: null
    property var failureState: null
    property var probeCycle: fastPass.probeCycle
    readonly property var fastProbeCycle: fastPass.probeCycle

    signal success()
    signal failure()
    signal checked(bool known)

    initialState: checkStops

    DSM.SignalTransition { signal: touchOff.success; targetState: touchOff.successState }
    DSM.SignalTransition { signal: touchOff.failure; targetState: touchOff.failureState }

    DSM.State {
        id: checkStops
        onEntered: {
            if (!touchOff.stops)
                Mill.gcodeState.errorMessage = "The machine's travel limits or collet offset are not known, so the tool cannot be touched off."
            touchOff.checked(touchOff.stops !== null)
        }
        DSM.SignalTransition { signal: touchOff.checked; guard: known; targetState: fastPass }
        DSM.SignalTransition { signal: touchOff.checked; guard: !known; targetState: noContact }
    }
    OProbeCycleState {
        id: fastPass
        probeCycle: OProbeCycle { axis: OProbeCycle.Z; probeSpeed: 1500; probeDistance: touchOff.fastDistance }
        successState: contact
        failureState: mediumPass
        onEntered: touchOff.probeCycle = probeCycle
    }
    OProbeCycleState {
        id: mediumPass
        probeCycle: OProbeCycle { axis: OProbeCycle.Z; probeSpeed: 300; probeDistance: touchOff.mediumDistance }
        successState: contact
        failureState: slowPass
        onEntered: touchOff.probeCycle = probeCycle
    }
    OProbeCycleState {
        id: slowPass
        probeCycle: OProbeCycle { axis: OProbeCycle.Z; probeSpeed: 100; probeDistance: touchOff.slowDistance }
        successState: contact
        failureState: noContact
        onEntered: touchOff.probeCycle = probeCycle
    }
    // A contact at exactly 0 is the controller's empty report, not a touch.
    DSM.State {
        id: contact
        onEntered: touchOff.probeCycle.coordinates.z === 0 ? touchOff.failure() : touchOff.success()
    }
    DSM.State {
        id: noContact
        onEntered: touchOff.failure()
    }
}
