import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM

// The L-bracket: from inside its corner two touch-offs toward each wall, the
// second 10 mm along it, so that a turned bracket shows; on
// Accept the main window's bracket position and the stock placement against
// it (front-left, or back-right anchored to the far walls).
OProbeRoutine {
    id: routine
    // Keeps cncBracketInUse, cncBracketX and cncBracketY (the main window).
    readonly property var bracketHolder: machine ? machine.cncBracketHolder : null
    property bool installBack: true
    readonly property real insideDistanceXY: 25.4
    retract: 3.17
    readonly property real probeSpeed: 100
    moveSpeed: 2500
    readonly property var posLimits: Mill.posLimits
    readonly property real loadingPositionY: posLimits.max.y - 42
    readonly property var spoilboardSize: Mill.millSetup.spoilboard.size
    readonly property var fixturingOffset: Mill.millSetup.fixturingOffset
    // Toward the bracket's right and back walls, or its left and front ones.
    readonly property real towardWalls: installBack ? 1 : -1

    property real startX: NaN
    property real startY: NaN
    property real startZ: NaN
    property real actualXretract: NaN
    property real actualYretract: NaN
    property real probedX: NaN
    property real probedY: NaN
    property real toolRadius: NaN
    // Each wall is touched a second time this far along it, away from the
    // other wall, which shows whether the bracket is turned; the offsets
    // stay those of the first touches.
    readonly property real secondTouchSpacing: 10
    property real probedX2: NaN
    property real probedY2: NaN
    // Turn of each wall from square, in degrees, counter-clockwise positive.
    readonly property real xWallDegrees: Math.atan2(towardWalls * (probedX2 - probedX), secondTouchSpacing) * 180 / Math.PI
    readonly property real yWallDegrees: Math.atan2(-towardWalls * (probedY2 - probedY), secondTouchSpacing) * 180 / Math.PI
    readonly property real turnDegrees: Math.max(Math.abs(xWallDegrees), Math.abs(yWallDegrees))
    // Well above what a touch repeats to over the spacing (hundredths of a
    // millimetre); over the bracket's 100 mm legs it is under half a millimetre.
    readonly property real maxTurnDegrees: 0.25
    property real actualX2retract: NaN
    property real actualY2retract: NaN

    // The inside corner must lie on the bed the bracket is fastened to: a
    // corner found elsewhere was not the bracket's, and is never taken.
    readonly property bool cornerOnBed: probedX >= 0 && probedX <= spoilboardSize.x
                                        && probedY >= 0 && probedY <= spoilboardSize.y
    readonly property bool square: turnDegrees <= maxTurnDegrees
    canAccept: cornerOnBed && square
    // The probe stands low inside the corner, where the stock goes next.
    liftAfterAccept: true

    firstState: conductivityPrompt
    jogPrompt: jogInsidePrompt
    exposedStates: ({
        conductivityPrompt: conductivityPrompt, chooseOrientationPrompt: chooseOrientationPrompt,
        chooseOrientationPrompt2: chooseOrientationPrompt2, jogInsidePrompt: jogInsidePrompt,
        probingX: probingX, probingY: probingY, finishXmovetoY: finishXmovetoY, finishYmovetoEnd: finishYmovetoEnd,
        probingX2: probingX2, probingY2: probingY2, finishX2movetoY: backFromXwall, finishY2movetoEnd: backFromYwall
    })

    onBindWizard: {
        var control = !!machine && machine.controlOpen && !!machine.locateBracketCNCUIcontrol
        ui = machine ? (control ? machine.locateBracketCNCUIcontrol : machine.locateBracketCNCUI) : null
        var other = machine ? (control ? machine.locateBracketCNCUI : machine.locateBracketCNCUIcontrol) : null
        if (other) other.stateMachine = null
    }

    onWriteResults: {
        var x = installBack ? spoilboardSize.x - probedX : probedX
        var y = installBack ? spoilboardSize.y - probedY : probedY
        if (bracketHolder) {
            bracketHolder.cncBracketInUse = true
            bracketHolder.cncBracketX = x
            bracketHolder.cncBracketY = y
        }
        var placement = Document.stock.placement
        var offset = placement.offset
        offset.x = x
        offset.y = y
        placement.offset = offset
        placement.anchorRight = installBack
        placement.anchorBack = installBack
    }

    OProbePrompt { id: conductivityPrompt; routine: routine; next: chooseOrientationPrompt }
    // The page of the choice shows from the start of the move; Next acts
    // once the move has ended.
    ORapidStateMachine {
        id: chooseOrientationPrompt
        name: "rapidToStartPosition"
        xpos: routine.posLimits.max.x / 2
        ypos: routine.loadingPositionY
        abortedTargetState: routine.cancelled
        finishedTargetState: chooseOrientationPrompt2
    }
    OProbePrompt { id: chooseOrientationPrompt2; objectName: "chooseOrientationPrompt2"; routine: routine; next: jogInsidePrompt }
    OProbeJogPrompt { id: jogInsidePrompt; routine: routine; next: probingX }
    OProbeStep {
        id: probingX
        routine: routine; axisName: "X"; distance: routine.towardWalls * routine.insideDistanceXY
        feed: routine.probeSpeed; retractBy: routine.retract
        next: finishXcheck
        onEntered: {
            var mpos = ctx.gcode.mpos
            routine.startX = mpos.x
            routine.startY = mpos.y
            routine.startZ = mpos.z
        }
    }
    OProbeCheck {
        id: finishXcheck
        passState: finishXmovetoY
        onEntered: {
            routine.toolRadius = -routine.towardWalls * ctx.tool.shankRadius
            routine.probedX = probingX.contact.x - routine.fixturingOffset.x - routine.toolRadius
            routine.actualXretract = ctx.gcode.mpos.x
            decide(true)
        }
    }
    OProbeStep {
        id: finishXmovetoY
        routine: routine; kind: "protected"; axisName: "X"; distance: routine.startX - routine.actualXretract
        feed: routine.moveSpeed; next: alongXwall
    }
    OProbeStep {
        id: alongXwall
        routine: routine; kind: "protected"; axisName: "Y"; distance: -routine.towardWalls * routine.secondTouchSpacing
        feed: routine.moveSpeed; next: probingX2
    }
    OProbeStep {
        id: probingX2
        routine: routine; axisName: "X"; distance: routine.towardWalls * routine.insideDistanceXY
        feed: routine.probeSpeed; retractBy: routine.retract
        next: finishX2check
    }
    OProbeCheck {
        id: finishX2check
        passState: backFromXwall
        onEntered: {
            routine.probedX2 = probingX2.contact.x - routine.fixturingOffset.x - routine.toolRadius
            routine.actualX2retract = ctx.gcode.mpos.x
            decide(true)
        }
    }
    OProbeStep {
        id: backFromXwall
        routine: routine; kind: "protected"; axisName: "X"; distance: routine.startX - routine.actualX2retract
        feed: routine.moveSpeed; next: backToCorner
    }
    OProbeStep {
        id: backToCorner
        routine: routine; kind: "protected"; axisName: "Y"; distance: routine.towardWalls * routine.secondTouchSpacing
        feed: routine.moveSpeed; next: probingY
    }
    OProbeStep {
        id: probingY
        routine: routine; axisName: "Y"; distance: routine.towardWalls * routine.insideDistanceXY
        feed: routine.probeSpeed; retractBy: routine.retract
        next: finishYcheck
    }
    OProbeCheck {
        id: finishYcheck
        passState: finishYmovetoEnd
        onEntered: {
            routine.probedY = probingY.contact.y - routine.fixturingOffset.y - routine.toolRadius
            routine.actualYretract = ctx.gcode.mpos.y
            decide(true)
        }
    }
    OProbeStep {
        id: finishYmovetoEnd
        routine: routine; kind: "protected"; axisName: "Y"; distance: routine.startY - routine.actualYretract
        feed: routine.moveSpeed; next: alongYwall
    }
    OProbeStep {
        id: alongYwall
        routine: routine; kind: "protected"; axisName: "X"; distance: -routine.towardWalls * routine.secondTouchSpacing
        feed: routine.moveSpeed; next: probingY2
    }
    OProbeStep {
        id: probingY2
        routine: routine; axisName: "Y"; distance: routine.towardWalls * routine.insideDistanceXY
        feed: routine.probeSpeed; retractBy: routine.retract
        next: finishY2check
    }
    OProbeCheck {
        id: finishY2check
        passState: backFromYwall
        onEntered: {
            routine.probedY2 = probingY2.contact.y - routine.fixturingOffset.y - routine.toolRadius
            routine.actualY2retract = ctx.gcode.mpos.y
            decide(true)
        }
    }
    OProbeStep {
        id: backFromYwall
        routine: routine; kind: "protected"; axisName: "Y"; distance: routine.startY - routine.actualY2retract
        feed: routine.moveSpeed; next: backToStart
    }
    OProbeStep {
        id: backToStart
        routine: routine; kind: "protected"; axisName: "X"; distance: routine.towardWalls * routine.secondTouchSpacing
        feed: routine.moveSpeed; next: routine.retractZandEnd
    }
}
