import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import Zentraloq 1.0

// One move of a probing routine, by kind: a touch-off (contact leads on, no
// contact fails) or a protected move or plunge (no contact leads on, contact
// is an early touch). After an early touch the tool backs off against the
// move by the routine's retract with a plain rapid, never further than it
// came, so that the failure page shows with the probe clear of the body. A
// contact where the move started backs off nowhere: the routine lifts the
// tool and says the probe already touches. A step whose distance or start
// position is not a finite number is never sent: it fails with a message.
OProbeCycleState {
    id: step
    property var routine: null
    property string kind: "touch"
    property string axisName: "Z"
    property real distance: 0
    property real feed: 100
    property real retractBy: 0
    // The back-off after an early touch (a touch-off has none).
    property real contactRetract: kind === "touch" || !routine ? 0 : routine.retract
    property var next: null

    readonly property var _axes: ({ X: OProbeCycle.X, Y: OProbeCycle.Y, Z: OProbeCycle.Z, A: OProbeCycle.A })
    function position() {
        var mpos = ctx.gcode.mpos
        return { X: mpos.x, Y: mpos.y, Z: mpos.z, A: mpos.a }[axisName]
    }
    readonly property var contact: probeCycle.coordinates

    probeCycle.axis: _axes[axisName]
    probeCycle.probeDistance: distance
    probeCycle.probeSpeed: feed
    probeCycle.retractDistance: retractBy
    probeCycle.contactRetractDistance: contactRetract
    runCondition: isFinite(distance) && isFinite(position())
    alreadyTouchingState: routine && routine.probeAlreadyTouching ? routine.probeAlreadyTouching : null

    successState: kind === "touch" ? next
                  : (kind === "plunge" ? routine.probeTouchedOffEarlyZ : routine.probeTouchedOffEarly)
    failureState: kind === "touch" ? routine.probeTouchoffFailed : next
    refusedState: routine.probeTouchoffFailed
    onRefused: routine.failureMessage = "The move was not sent because the machine position or a probing distance "
                                        + "is not known. Check the tool offset and the machine, then try again."
}
