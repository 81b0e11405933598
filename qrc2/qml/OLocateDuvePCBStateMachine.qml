import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import "MachineRules.js" as MachineRules
import "ProbingRules.js" as ProbingRules

// The circuit-board pins: a fixed path from a fixed start probes the raised
// spoilboard's left edge twice, its front edge twice and its right edge
// once; on Accept the pin origins and the angle of the board on the bed.
// The start height comes from the tool offset, so the routine needs a valid
// one (the tool check refuses to start without).
OProbeRoutine {
    id: routine
    readonly property real zoffset: 0
    readonly property real outsideDist: 10.0
    readonly property real zupDist: 10.0
    readonly property real zdownDist: 4.0
    readonly property real firstXpos: 0.0
    readonly property real firstYpos: 44.0
    readonly property real y1toY2dist: 30.0
    readonly property real y2toZerodist: 5.0
    readonly property real xzerotoX1dist: 10.0
    readonly property real x1toX2dist: 55.0
    readonly property real x2toX3dist: 100.0
    readonly property real x3toRightdist: 10.0
    retract: 3.17
    readonly property real probeSpeed: 100
    moveSpeed: 2500
    readonly property real moveDownSpeed: 1000
    readonly property real descent: -(zupDist + zdownDist)
    readonly property real touchDistance: 2 * outsideDist
    readonly property var setup: Mill.millSetup
    readonly property var posLimits: Mill.posLimits
    // From the bed setup's model, so that it holds while disconnected.
    readonly property bool setupIsCNC: setup.millVersionString.indexOf("Bench CNC") >= 0
    readonly property bool setupIsCompact: setup.millVersionString.indexOf("Ardentyl") >= 0
    readonly property real loadingPositionY: posLimits.max.y - (setupIsCNC && !setupIsCompact ? 42 : 5)

    property real startX: NaN
    property real startY: NaN
    property real startZ: NaN
    property real probedX1: NaN
    property real probedX2: NaN
    property real probedY1: NaN
    property real probedY2: NaN
    property real probedXminus: NaN
    property real toolRadius: NaN
    property real finalX: NaN
    property real finalY: NaN
    property real finalXright: NaN
    property real angle: NaN

    firstState: conductivityPrompt
    // Retries start again at the loading position.
    jogPrompt: resetToLoadingPosition
    exposedStates: ({
        conductivityPrompt: conductivityPrompt, installationPosition2: installationPosition2,
        probingX1: probingX1, probingX2: probingX2, probingY1: probingY1, probingY2: probingY2,
        probingXminus: probingXminus, finishX1movetoX2: finishX1movetoX2, finishX2movetoY1: finishX2movetoY1,
        finishY1movetoY2: finishY1movetoY2, finishY2movetoY3: finishY2movetoY3
    })

    onBindWizard: ui = machine ? machine.locateDuvePCBUI : null

    onWriteResults: {
        var pins = setup.minipcb
        pins.attached = true
        pins.updateOrigins(finalX, finalY, finalXright)
        pins.updateAngle(angle)
        var placement = Document.stock.placement
        var offset = placement.offset
        offset.x = 0
        offset.y = 0
        placement.offset = offset
    }

    // The edge a touch-off found, on the side of the tool it moved toward.
    function edge(contact, towardPositive) { return contact + (towardPositive ? 1 : -1) * ctx.tool.shankRadius }

    OProbePrompt { id: conductivityPrompt; routine: routine; next: installationPosition }
    // While the machine moves, the page showing stays and Next does nothing.
    ORapidStateMachine {
        id: installationPosition
        name: "rapidToInstallPosition"
        xpos: routine.posLimits.min.x
        ypos: routine.loadingPositionY
        abortedTargetState: routine.cancelled
        finishedTargetState: installationPosition2
    }
    ORapidStateMachine {
        id: resetToLoadingPosition
        readonly property bool canJog: false
        readonly property bool jogging: false
        name: "rapidToInstallPosition"
        xpos: routine.posLimits.min.x
        ypos: routine.loadingPositionY
        abortedTargetState: routine.cancelled
        finishedTargetState: installationPosition2
    }
    OProbePrompt { id: installationPosition2; routine: routine; next: movingToStart }
    ORapidStateMachine {
        id: movingToStart
        name: "movingToStart"
        xpos: routine.firstXpos
        ypos: routine.firstYpos
        abortedTargetState: routine.cancelled
        finishedTargetState: movingToStart2
    }
    // The tip 10 mm above the bed surface; no program pause, the path
    // goes on from there.
    ORunGCodeStateMachine {
        id: movingToStart2
        gcode: "G53 G00 {{zpos}}"
        suffix: ""
        vars: ({ zpos: MachineRules.axisWord("Z", -ctx.gcode.toolOffset.value + routine.zupDist + routine.zoffset) })
        abortedTargetState: routine.cancelled
        finishedTargetState: movingToStart3
    }
    OProbeStep {
        id: movingToStart3
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.descent; feed: routine.moveDownSpeed
        next: probingX1
    }
    OProbeStep {
        id: probingX1
        routine: routine; axisName: "X"; distance: routine.touchDistance; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishX1movetoX2
        onEntered: {
            var mpos = ctx.gcode.mpos
            routine.startX = mpos.x
            routine.startY = mpos.y
            routine.startZ = mpos.z
        }
    }
    OProbeStep {
        id: finishX1movetoX2
        routine: routine; kind: "protected"; axisName: "Z"; distance: -routine.descent; feed: routine.moveSpeed
        next: movetoX2b
        onEntered: {
            routine.toolRadius = ctx.tool.shankRadius
            routine.probedX1 = routine.edge(probingX1.contact.x, true)
        }
    }
    OProbeStep {
        id: movetoX2b
        routine: routine; kind: "protected"; axisName: "Y"; distance: -routine.y1toY2dist; feed: routine.moveSpeed
        next: movetoX2c
    }
    OProbeStep {
        id: movetoX2c
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.descent; feed: routine.moveDownSpeed
        next: probingX2
    }
    OProbeStep {
        id: probingX2
        routine: routine; axisName: "X"; distance: routine.touchDistance; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishX2movetoY1
    }
    OProbeStep {
        id: finishX2movetoY1
        routine: routine; kind: "protected"; axisName: "Z"; distance: -routine.descent; feed: routine.moveSpeed
        next: movetoY1b
        onEntered: routine.probedX2 = routine.edge(probingX2.contact.x, true)
    }
    OProbeStep {
        id: movetoY1b
        routine: routine; kind: "protected"; axisName: "Y"; distance: -(routine.y2toZerodist + routine.outsideDist)
        feed: routine.moveSpeed; next: movetoY1c
    }
    OProbeStep {
        id: movetoY1c
        routine: routine; kind: "protected"; axisName: "X"; distance: routine.retract + routine.xzerotoX1dist
        feed: routine.moveSpeed; next: movetoY1d
    }
    OProbeStep {
        id: movetoY1d
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.descent; feed: routine.moveDownSpeed
        next: probingY1
    }
    OProbeStep {
        id: probingY1
        routine: routine; axisName: "Y"; distance: routine.touchDistance; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishY1movetoY2
    }
    OProbeStep {
        id: finishY1movetoY2
        routine: routine; kind: "protected"; axisName: "Z"; distance: -routine.descent; feed: routine.moveSpeed
        next: movetoY2b
        onEntered: routine.probedY1 = routine.edge(probingY1.contact.y, true)
    }
    OProbeStep {
        id: movetoY2b
        routine: routine; kind: "protected"; axisName: "X"; distance: routine.x1toX2dist; feed: routine.moveSpeed
        next: movetoY2c
    }
    OProbeStep {
        id: movetoY2c
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.descent; feed: routine.moveDownSpeed
        next: probingY2
    }
    OProbeStep {
        id: probingY2
        routine: routine; axisName: "Y"; distance: routine.touchDistance; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishY2movetoY3
    }
    OProbeStep {
        id: finishY2movetoY3
        routine: routine; kind: "protected"; axisName: "Z"; distance: -routine.descent; feed: routine.moveSpeed
        next: movetoY3b
        onEntered: routine.probedY2 = routine.edge(probingY2.contact.y, true)
    }
    OProbeStep {
        id: movetoY3b
        routine: routine; kind: "protected"; axisName: "X"
        distance: routine.x2toX3dist + routine.x3toRightdist + routine.outsideDist; feed: routine.moveSpeed
        next: movetoXrightb
    }
    OProbeStep {
        id: movetoXrightb
        routine: routine; kind: "protected"; axisName: "Y"; distance: routine.retract + routine.y2toZerodist
        feed: routine.moveSpeed; next: movetoXrightc
    }
    OProbeStep {
        id: movetoXrightc
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.descent; feed: routine.moveDownSpeed
        next: probingXminus
    }
    OProbeStep {
        id: probingXminus
        routine: routine; axisName: "X"; distance: -routine.touchDistance; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishXminusmovetoEnd
    }
    OProbeStep {
        id: finishXminusmovetoEnd
        routine: routine; kind: "protected"; axisName: "Z"; distance: -routine.descent; feed: routine.moveSpeed
        next: routine.retractZandEnd
        onEntered: {
            routine.probedXminus = routine.edge(probingXminus.contact.x, false)
            routine.finalX = routine.probedX2 - 1.5
            routine.finalY = routine.probedY1 - 1.5
            routine.finalXright = routine.probedXminus + 1.5
            var a1 = Math.atan((routine.probedX2 - routine.probedX1) / routine.y1toY2dist)
            var a2 = Math.atan((routine.probedY2 - routine.probedY1) / routine.x1toX2dist)
            routine.angle = ProbingRules.pinBoardAngleDegrees(a1, a2)
            routine.log("pin board edge angles (rad): " + a1 + " " + a2)
        }
    }
}
