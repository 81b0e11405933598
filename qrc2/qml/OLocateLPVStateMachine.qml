import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import "ProbingRules.js" as ProbingRules

// Finds the vise's fixed clamp: its tall end along the clamp's axis P, then
// its inner face across it (Q) at two places 90 mm apart, whose difference
// says how far the clamp departs from the axis. In the X-axis configuration
// (clamp at the back) P is X and Q is Y; in the Y-axis one (clamp on the
// left) P is Y and Q is X. All in machine coordinates; on Accept the vise
// is installed there and the stock placed against it. Retries go through
// the loading position. Accepted, the tool leaves the clamp's face, where the
// user clamps the stock next.
OProbeRoutine {
    id: routine
    liftAfterAccept: true
    property bool installHorizontal: true
    readonly property real insideDistanceXY: 30.0
    readonly property real toFrontDistance: 30.0
    readonly property real toFirstFrontStopDistance: 10.
    readonly property real toSecondFrontStopDistance: 90.
    // The tall end stands this far beyond the edge of the vise hardware.
    readonly property real tallEndOverhang: 19.5
    retract: 3.17
    readonly property real probeSpeed: 100
    moveSpeed: 2500
    readonly property real loadingPositionY: Mill.posLimits.max.y - 42
    readonly property real loadingPositionX: Mill.posLimits.max.x / 2

    readonly property string p: installHorizontal ? "X" : "Y"
    readonly property string q: installHorizontal ? "Y" : "X"
    readonly property real qSign: installHorizontal ? -1 : 1

    property real startX: NaN
    property real startY: NaN
    property real startZ: NaN
    property real actual1retract: NaN
    property real actual2retract: NaN
    property real probed1: NaN
    property real probed2: NaN
    property real probed2B: NaN
    property real toolRadius: NaN
    property real finalX: NaN
    property real finalY: NaN
    property real frontVariance: NaN
    property real frontRun: NaN

    // The clamp face's turn from the axis over the run between its probes;
    // stock clamped against a face turned further would lie turned (the
    // L-bracket holds the same limit).
    readonly property real turnDegrees: ProbingRules.turnDegrees(frontVariance, frontRun)
    readonly property real maxTurnDegrees: 0.25
    readonly property bool square: turnDegrees <= maxTurnDegrees
    canAccept: ProbingRules.allFinite([finalX, finalY, frontVariance]) && square

    firstState: conductivityPrompt
    jogPrompt: jogOverFrontCornerPrompt
    retryState: resetToLoadingPosition
    exposedStates: ({
        conductivityPrompt: conductivityPrompt, chooseOrientationPrompt: chooseOrientationPrompt,
        jogOverFrontCornerPrompt: jogOverFrontCornerPrompt, probing1: probing1, probing2: probing2,
        probing2B: probing2B, finish1moveto2: finish1moveto2, finish2moveto2B: finish2moveto2B,
        finish2BmovetoEnd: finish2BmovetoEnd
    })
    onBindWizard: ui = machine ? machine.locateLPVUI : null
    onEntered: probed1 = probed2 = probed2B = finalX = finalY = frontVariance = frontRun = NaN

    onWriteResults: {
        var lpv = Mill.millSetup.lpv
        lpv.attached = true
        lpv.horizontal = installHorizontal
        lpv.updateOrigin(finalX, finalY)
        var placement = Document.stock.placement
        if (installHorizontal) placement.anchorBack = true
        else placement.anchorRight = false
        var offset = placement.offset
        offset.x = 0
        offset.y = 0
        placement.offset = offset
        routine.log("vise located at " + finalX + ", " + finalY + (installHorizontal ? " along X" : " along Y")
                    + ", face variance " + frontVariance + " over " + frontRun)
    }

    function position(axis) { return ctx.gcode.mpos[axis.toLowerCase()] }
    // The face on the probed axis: one shank radius beyond the contact in
    // the direction of travel.
    function edge(step, axis, direction) {
        return step.contact[axis.toLowerCase()] + direction * ctx.tool.shankRadius
    }

    OProbePrompt { id: conductivityPrompt; routine: routine; next: chooseOrientationPrompt }
    ORapidStateMachine {
        id: chooseOrientationPrompt
        objectName: "viseRapidToLoading"
        name: "rapidToStartPosition"
        xpos: routine.loadingPositionX
        ypos: routine.loadingPositionY
        finishedTargetState: chooseOrientationPrompt2
        abortedTargetState: routine.cancelled
    }
    OProbePrompt { id: chooseOrientationPrompt2; routine: routine; next: jogOverFrontCornerPrompt }
    OProbeJogPrompt { id: jogOverFrontCornerPrompt; routine: routine; next: probing1 }
    OProbeStep {
        id: probing1
        routine: routine; axisName: routine.p; distance: routine.insideDistanceXY; feed: routine.probeSpeed
        retractBy: routine.retract; next: finish1check
        onEntered: {
            var mpos = ctx.gcode.mpos
            routine.startX = mpos.x
            routine.startY = mpos.y
            routine.startZ = mpos.z
        }
    }
    OProbeCheck {
        id: finish1check
        passState: finish1moveto2
        onEntered: {
            routine.toolRadius = ctx.tool.shankRadius
            routine.probed1 = routine.edge(probing1, routine.p, 1)
            routine.actual1retract = routine.position(routine.p)
            routine.log("vise: clamp end at " + routine.probed1)
            decide(true)
        }
    }
    OProbeStep {
        id: finish1moveto2
        routine: routine; kind: "protected"; axisName: routine.q; distance: routine.qSign * routine.toFrontDistance
        feed: routine.moveSpeed; next: continueMoveto2
    }
    OProbeStep {
        id: continueMoveto2
        routine: routine; kind: "protected"; axisName: routine.p; distance: routine.toFirstFrontStopDistance
        feed: routine.moveSpeed; next: probing2
    }
    OProbeStep {
        id: probing2
        routine: routine; axisName: routine.q; distance: -routine.qSign * routine.insideDistanceXY
        feed: routine.probeSpeed; retractBy: routine.retract; next: finish2check
    }
    OProbeCheck {
        id: finish2check
        passState: finish2moveto2B
        onEntered: {
            routine.probed2 = routine.edge(probing2, routine.q, -routine.qSign)
            routine.actual2retract = routine.position(routine.q)
            routine.log("vise: clamp face at " + routine.probed2)
            decide(true)
        }
    }
    OProbeStep {
        id: finish2moveto2B
        routine: routine; kind: "protected"; axisName: routine.p; distance: routine.toSecondFrontStopDistance
        feed: routine.moveSpeed; next: probing2B
    }
    OProbeStep {
        id: probing2B
        routine: routine; axisName: routine.q; distance: -routine.qSign * routine.insideDistanceXY
        feed: routine.probeSpeed; retractBy: routine.retract; next: finish2Bcheck
    }
    OProbeCheck {
        id: finish2Bcheck
        passState: finish2BmovetoEnd
        onEntered: {
            routine.probed2B = routine.edge(probing2B, routine.q, -routine.qSign)
            routine.log("vise: clamp face " + routine.toSecondFrontStopDistance + " further at " + routine.probed2B)
            decide(true)
        }
    }
    OProbeStep {
        id: finish2BmovetoEnd
        routine: routine; kind: "protected"; axisName: routine.p
        distance: -(routine.toSecondFrontStopDistance + routine.toFirstFrontStopDistance)
        feed: routine.moveSpeed; next: routine.retractZandEnd
        onEntered: {
            var end = routine.probed1 - routine.tallEndOverhang
            routine.finalX = routine.installHorizontal ? end : routine.probed2
            routine.finalY = routine.installHorizontal ? routine.probed2 : end
            routine.frontVariance = Math.abs(routine.probed2B - routine.probed2)
            routine.frontRun = routine.toSecondFrontStopDistance
            routine.log("vise: anchor " + routine.finalX + ", " + routine.finalY + ", variance "
                        + routine.frontVariance + " over " + routine.frontRun)
        }
    }
    ORapidStateMachine {
        id: resetToLoadingPosition
        name: "rapidToStartPosition"
        xpos: routine.loadingPositionX
        ypos: routine.loadingPositionY
        finishedTargetState: jogOverFrontCornerPrompt
        abortedTargetState: routine.cancelled
    }
}
