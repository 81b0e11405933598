import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import "ProbingRules.js" as ProbingRules

// Calibrates the rotary axis with a gauge pin in its jaws: the back of the
// pin, its front at two angles half a turn apart and its top at both, then
// the axis face. Each side measured at both angles cancels the pin's
// run-out. On Accept the axis centre moves by what was found; retries go
// through the loading position so that the pin can be re-seated.
OProbeRoutine {
    id: routine
    readonly property real firstXpos: 60.0
    readonly property real firstYpos: 150.0
    // The gauge pin's own radius, and the machine Z from which the tip lies
    // level with its underside (the tool's length refers to the present
    // centre line): the shank meets the pin's widest line wherever the
    // mount lets the centre lie, whatever the tool's length.
    readonly property real gaugePinRadius: Mill.millSetup.aaxis.gaugePinRadius
    readonly property real firstZpos: -gaugePinRadius - ctx.gcode.toolOffset.value
    readonly property real ynominalCenter: 119.0
    readonly property real yprobeDist: (firstYpos - ynominalCenter) + 10
    readonly property real zUpDistance: 45
    retract: 6.35
    readonly property real probeSpeed: 100
    moveSpeed: 2500
    readonly property real loadingPositionY: Mill.posLimits.max.y - 42
    readonly property real loadingPositionX: Mill.posLimits.max.x / 2
    readonly property real faceProbeDistance: 60
    // The axis turns only with the tool lifted to machine Z 0: each turn
    // comes back down to the height it left, a protected move.
    property real turnZ: NaN
    liftAfterAccept: true

    readonly property var fixturingOffset: Mill.millSetup.fixturingOffset
    property real startX: NaN
    property real startY: NaN
    property real startZ: NaN
    property real probedYminus1: NaN
    property real probedYminusAvg: NaN
    property real probedYplus: NaN
    property real probedYplus2: NaN
    property real probedZ: NaN
    property real probedZ2: NaN
    property real probedZAvg: NaN
    property real probedX: NaN
    property real toolRadius: NaN
    property real pinRadius: NaN
    property real pinYcenter: NaN
    property real pinZcenter: NaN
    property real pinXleft: NaN

    // The centre these results move the axis to, and the first axis (0 x,
    // 1 y, 2 z) in which it lies farther from nominal than the mount allows
    // (-1: none).
    readonly property var aaxis: Mill.millSetup.aaxis
    readonly property var foundCenter: {
        // Accept attaches a detached axis where the mount holds it first.
        var c = aaxis.attached ? aaxis.geometry.centerOrigin : aaxis.nominalCenter
        return { x: c.x + pinXleft, y: c.y + pinYcenter, z: c.z + pinZcenter }
    }
    readonly property int axisBeyondTolerance: aaxis.axisBeyondTolerance(foundCenter.x, foundCenter.y, foundCenter.z)
    readonly property bool resultsUsable: ProbingRules.allFinite([pinRadius, pinYcenter, pinZcenter, pinXleft]) && pinRadius > 0
    // A pin of another radius was not measured across its middle (or is
    // another pin): its centre would be off by as much.
    readonly property bool pinIsGauge: aaxis.isGaugePinRadius(pinRadius)
    // Only values that can be stored: every result finite, the gauge pin
    // measured across its middle, and an axis where the mount can hold it.
    canAccept: resultsUsable && pinIsGauge && axisBeyondTolerance < 0

    firstState: conductivityPrompt
    jogPrompt: jogAaxisPrompt
    retryState: resetToLoadingPosition
    exposedStates: ({
        conductivityPrompt: conductivityPrompt, installationPosition2: installationPosition2,
        movingToStart: movingToStart, probingYminus: probingYminus, probingYplus: probingYplus,
        probingYplus2: probingYplus2, probingZ: probingZ, probingZ2: probingZ2, probingX: probingX,
        jogAaxisPrompt: jogAaxisPrompt, finishYminusmovetoYplus: finishYminusmovetoYplus,
        finishYplusmovetoZ: finishYplusmovetoZ, finishZmovetoZ2: finishZmovetoZ2
    })
    onBindWizard: ui = machine ? machine.locateAaxisUI : null
    onEntered: {
        // A new run shows nothing of the last one.
        probedYminus1 = probedYminusAvg = probedYplus = probedYplus2 = NaN
        probedZ = probedZ2 = probedZAvg = probedX = toolRadius = NaN
        pinRadius = pinYcenter = pinZcenter = pinXleft = NaN
    }

    onWriteResults: {
        var setup = Mill.millSetup
        setup.aaxis.attached = true
        setup.aaxis.updateCenterOriginRelative(pinXleft, pinYcenter, pinZcenter)
        // The tool's length was measured from the centre as it was: it now
        // refers to the centre found, as the readout, stock probing and job
        // origins take it.
        Mill.moveToolOffsetReference(pinZcenter)
        var placement = Document.stock.placement
        placement.anchorRight = false
        placement.anchorBack = false
        placement.anchorCenterYZ = true
        var offset = placement.offset
        offset.x = 0
        offset.y = 0
        placement.offset = offset
        setup.isUsingCylindricalStock = true
        var cylinder = Document.cylindricalStock
        var size = cylinder.size
        size.x = pinRadius
        cylinder.size = size
        routine.log("rotary axis centre moved by " + pinXleft + ", " + pinYcenter + ", " + pinZcenter
                    + "; pin radius " + pinRadius)
    }

    // Why a touch-off found nothing, as far as what was measured before
    // tells: shown on the failure page.
    function shownMM(mm) { return ProbingRules.displayValue(mm, Settings.unitsInMM) + ProbingRules.unit(Settings.unitsInMM) }
    function frontMissedCause() {
        var centre = probedYminusAvg - gaugePinRadius
        var allowed = aaxis.centerTolerance.y
        if (!(Math.abs(centre) > allowed))
            return "The probe passed the front of the pin without touching it: the pin in the jaws is likely not the "
                   + "included gauge pin, or it is not straight."
        return "The back of the pin was found " + shownMM(probedYminusAvg) + " behind the centre line, so its centre lies "
               + shownMM(Math.abs(centre)) + (centre > 0 ? " behind" : " in front of") + " where the mount holds the axis, more than the "
               + shownMM(allowed) + " it allows, and the probe passed " + (centre > 0 ? "in front of" : "behind")
               + " the pin. The mount is likely not fastened in its place: check it and its screws, then try again."
    }

    // The contact on the probed axis relative to the fixturing origin, one
    // shank radius beyond the tool centre in the direction of travel.
    function edge(step, axis, direction) {
        return step.contact[axis] - fixturingOffset[axis] + direction * ctx.tool.shankRadius
    }

    OProbePrompt { id: conductivityPrompt; routine: routine; next: installationPosition }
    ORapidStateMachine {
        id: installationPosition
        name: "rapidToInstallPosition"
        xpos: routine.loadingPositionX
        ypos: routine.loadingPositionY
        finishedTargetState: installationPosition2
        abortedTargetState: routine.cancelled
    }
    OProbePrompt { id: installationPosition2; routine: routine; next: movingToStart }
    ORapidStateMachine {
        id: movingToStart
        name: "movingToStart"
        xpos: routine.firstXpos
        ypos: routine.firstYpos
        finishedTargetState: movingToStart2
        abortedTargetState: routine.cancelled
    }
    OProbeStep {
        id: movingToStart2
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.firstZpos; feed: routine.moveSpeed
        next: probingYminus
    }
    OProbeStep {
        id: probingYminus
        routine: routine; axisName: "Y"; distance: -routine.yprobeDist; feed: routine.probeSpeed
        retractBy: routine.retract; next: finishYMcheck
        onEntered: {
            var mpos = ctx.gcode.mpos
            routine.startX = mpos.x
            routine.startY = mpos.y
            routine.startZ = mpos.z
        }
    }
    OProbeCheck {
        id: finishYMcheck
        passState: finishYminusmovetoYplus
        onEntered: {
            routine.toolRadius = ctx.tool.shankRadius
            routine.probedYminus1 = routine.edge(probingYminus, "y", -1)
            routine.probedYminusAvg = routine.probedYminus1
            routine.log("rotary axis: back of the pin at " + routine.probedYminus1)
            decide(true)
        }
    }
    OProbeStep {
        id: finishYminusmovetoYplus
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.zUpDistance; feed: routine.moveSpeed
        next: moveToYplus2
    }
    // In front of the pin: 10 mm beyond the mirror image of the retracted
    // position about the present centre line.
    OProbeStep {
        id: moveToYplus2
        routine: routine; kind: "protected"; axisName: "Y"
        distance: -((routine.retract + routine.probedYminusAvg + routine.toolRadius) * 2 + 10); feed: routine.moveSpeed
        next: moveToYplus3
    }
    OProbeStep {
        id: moveToYplus3
        routine: routine; kind: "protected"; axisName: "Z"; distance: -routine.zUpDistance; feed: routine.moveSpeed
        next: probingYplus
    }
    OProbeStep {
        id: probingYplus
        routine: routine; axisName: "Y"; distance: routine.retract + routine.probedYminusAvg + 10; feed: routine.probeSpeed
        retractBy: routine.retract; next: finishYplusCheck
        onFailure: routine.failureMessage = routine.frontMissedCause()
    }
    OProbeCheck {
        id: finishYplusCheck
        passState: rotate180
        onEntered: {
            routine.probedYplus = routine.edge(probingYplus, "y", 1)
            routine.pinRadius = (routine.probedYminusAvg - routine.probedYplus) / 2
            routine.log("rotary axis: front of the pin at " + routine.probedYplus + ", pin radius " + routine.pinRadius)
            decide(true)
        }
    }
    OProbeStep {
        id: rotate180
        routine: routine; kind: "protected"; axisName: "A"; distance: 180; feed: routine.moveSpeed
        next: backDownAfterTurn
        onEntered: routine.turnZ = ctx.gcode.mpos.z
    }
    OProbeStep {
        id: backDownAfterTurn
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.turnZ; feed: routine.moveSpeed
        next: probingYplus2
    }
    OProbeStep {
        id: probingYplus2
        routine: routine; axisName: "Y"; distance: routine.retract + routine.probedYminusAvg + 10; feed: routine.probeSpeed
        retractBy: routine.retract; next: finishYplus2Check
        onFailure: routine.failureMessage = routine.frontMissedCause()
    }
    OProbeCheck {
        id: finishYplus2Check
        passState: finishYplusmovetoZ
        onEntered: {
            routine.probedYplus2 = routine.edge(probingYplus2, "y", 1)
            routine.pinYcenter = (routine.probedYplus2 + routine.probedYminusAvg) / 2
            routine.log("rotary axis: front of the pin turned at " + routine.probedYplus2 + ", centre Y "
                        + routine.pinYcenter)
            decide(true)
        }
    }
    OProbeStep {
        id: finishYplusmovetoZ
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.zUpDistance; feed: routine.moveSpeed
        next: movetoZ
    }
    // Over the pin.
    OProbeStep {
        id: movetoZ
        routine: routine; kind: "protected"; axisName: "Y"
        distance: routine.retract + routine.pinRadius + routine.toolRadius; feed: routine.moveSpeed
        next: probingZ
    }
    OProbeStep {
        id: probingZ
        routine: routine; axisName: "Z"; distance: -routine.zUpDistance; feed: routine.probeSpeed
        retractBy: routine.retract; next: finishZcheck
    }
    OProbeCheck {
        id: finishZcheck
        passState: finishZmovetoZ2
        onEntered: {
            routine.probedZ = ctx.gcode.toolOffset.value + probingZ.contact.z
            routine.log("rotary axis: top of the pin turned at " + routine.probedZ)
            decide(true)
        }
    }
    OProbeStep {
        id: finishZmovetoZ2
        routine: routine; kind: "protected"; axisName: "A"; distance: -180; feed: routine.moveSpeed
        next: backDownAfterTurnBack
        onEntered: routine.turnZ = ctx.gcode.mpos.z
    }
    OProbeStep {
        id: backDownAfterTurnBack
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.turnZ; feed: routine.moveSpeed
        next: probingZ2
    }
    // Twice the retract, ready for the face probe.
    OProbeStep {
        id: probingZ2
        routine: routine; axisName: "Z"; distance: -routine.zUpDistance; feed: routine.probeSpeed
        retractBy: 2 * routine.retract; next: finishZ2check
    }
    OProbeCheck {
        id: finishZ2check
        passState: jogAaxisPrompt
        onEntered: {
            routine.probedZ2 = ctx.gcode.toolOffset.value + probingZ2.contact.z
            routine.probedZAvg = (routine.probedZ + routine.probedZ2) / 2
            routine.pinZcenter = routine.probedZAvg - routine.pinRadius
            routine.log("rotary axis: top of the pin at " + routine.probedZ2 + ", centre Z " + routine.pinZcenter)
            decide(true)
        }
    }
    OProbeJogPrompt { id: jogAaxisPrompt; routine: routine; next: probingX }
    OProbeStep {
        id: probingX
        routine: routine; axisName: "X"; distance: -routine.faceProbeDistance; feed: routine.probeSpeed
        retractBy: routine.retract; next: finishXcheck
    }
    OProbeCheck {
        id: finishXcheck
        passState: routine.retractZandEnd
        onEntered: {
            routine.probedX = routine.edge(probingX, "x", -1)
            routine.pinXleft = routine.probedX
            routine.log("rotary axis: face at " + routine.pinXleft)
            decide(true)
        }
    }
    ORapidStateMachine {
        id: resetToLoadingPosition
        name: "rapidToStartPosition"
        // A retry starts without the last failure's cause.
        onEntered: routine.failureMessage = ""
        xpos: routine.loadingPositionX
        ypos: routine.loadingPositionY
        finishedTargetState: installationPosition2
        abortedTargetState: routine.cancelled
    }
}
