import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import "ProbingRules.js" as ProbingRules

// The diameter of the stock in the rotary axis: a touch-off on top over the
// axis centre line, then one on the back and one on the front below the
// centre line; on Accept the cylindrical stock's radius.
OProbeRoutine {
    id: routine
    retract: 6.35
    readonly property real bufferDistY: 12.7
    readonly property real bufferDistZ: retract + 6.35
    readonly property real probeSpeed: 100
    readonly property real plungeSpeed: 400
    moveSpeed: 2500
    readonly property real h: probedZ
    readonly property real side: h + bufferDistY

    readonly property var fixturingOffset: Mill.millSetup.fixturingOffset
    property real startX: NaN
    property real startY: NaN
    property real startZ: NaN
    property real initRelativeY: NaN
    property real actualYretract: NaN
    property real axisRelativeCoordinate: NaN
    property real probedZ: NaN
    property real probedY1: NaN
    property real probedY2: NaN
    property real diameterFromY: NaN
    property real diameterFromZ: NaN
    property real diameterAvg: NaN
    property real toolRadius: NaN

    firstState: conductivityPrompt
    jogPrompt: jogSetXPrompt
    exposedStates: ({
        conductivityPrompt: conductivityPrompt, jogSetXPrompt: jogSetXPrompt, probingZ: probingZ,
        probingY1: probingY1, probingY2: probingY2, movetoZ: movetoZ, finishZmovetoY1: finishZmovetoY1,
        finishY1movetoY2: finishY1movetoY2, finishY2movetoEnd: finishY2movetoEnd
    })
    onBindWizard: ui = machine ? machine.probeMaterial4AradiusUI : null

    onWriteResults: {
        var cylinder = Document.cylindricalStock
        var size = cylinder.size
        size.x = diameterAvg / 2
        cylinder.size = size
    }

    OProbePrompt { id: conductivityPrompt; routine: routine; next: jogSetXPrompt }
    OProbeJogPrompt { id: jogSetXPrompt; routine: routine; next: prepareForZ }
    OProbeCheck {
        id: prepareForZ
        passState: movetoZ
        onEntered: {
            var mpos = ctx.gcode.mpos
            routine.startX = mpos.x
            routine.startY = mpos.y
            routine.startZ = mpos.z
            routine.initRelativeY = mpos.y - routine.fixturingOffset.y
            decide(true)
        }
    }
    OProbeStep {
        id: movetoZ
        routine: routine; kind: "protected"; axisName: "Y"; distance: -routine.initRelativeY; feed: routine.moveSpeed
        next: probingZ
    }
    OProbeStep {
        id: probingZ
        routine: routine; axisName: "Z"; distance: -120; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishZcheck
    }
    OProbeCheck {
        id: finishZcheck
        passState: finishZmovetoY1
        failState: routine.zCheckFailed
        onEntered: {
            routine.axisRelativeCoordinate = ctx.gcode.toolOffset.value + probingZ.contact.z
            routine.probedZ = routine.axisRelativeCoordinate
            decide(routine.probedZ > 0.01)
        }
    }
    OProbeStep {
        id: finishZmovetoY1
        routine: routine; kind: "protected"; axisName: "Y"; distance: routine.side; feed: routine.moveSpeed
        next: moveDownY1
    }
    OProbeStep {
        id: moveDownY1
        routine: routine; kind: "plunge"; axisName: "Z"; distance: -routine.side; feed: routine.plungeSpeed
        next: probingY1
    }
    OProbeStep {
        id: probingY1
        routine: routine; axisName: "Y"; distance: -routine.side; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishY1movetoY2
    }
    OProbeStep {
        id: finishY1movetoY2
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.side; feed: routine.moveSpeed
        next: moveBackY
        onEntered: {
            routine.toolRadius = ctx.tool.shankRadius
            routine.probedY1 = probingY1.contact.y - routine.fixturingOffset.y - routine.toolRadius
            routine.actualYretract = ctx.gcode.mpos.y
        }
    }
    OProbeStep {
        id: moveBackY
        routine: routine; kind: "protected"; axisName: "Y"
        distance: -(2 * routine.h + routine.retract + routine.bufferDistY); feed: routine.moveSpeed
        next: moveDownY2
    }
    OProbeStep {
        id: moveDownY2
        routine: routine; kind: "plunge"; axisName: "Z"; distance: -routine.side; feed: routine.plungeSpeed
        next: probingY2
    }
    OProbeStep {
        id: probingY2
        routine: routine; axisName: "Y"; distance: routine.side; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishY2movetoEnd
    }
    OProbeStep {
        id: finishY2movetoEnd
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.side; feed: routine.moveSpeed
        next: moveBackY2
        onEntered: {
            routine.toolRadius = ctx.tool.shankRadius
            routine.probedY2 = probingY2.contact.y - routine.fixturingOffset.y + routine.toolRadius
            routine.diameterFromY = routine.probedY1 - routine.probedY2
            routine.diameterFromZ = 2 * routine.probedZ
            routine.diameterAvg = ProbingRules.diameterAvg(routine.diameterFromY, routine.diameterFromZ)
            routine.actualYretract = ctx.gcode.mpos.y
            console.log("rotary stock diameter from Y", routine.diameterFromY, "from Z", routine.diameterFromZ,
                        "average", routine.diameterAvg)
        }
    }
    // Parks the probe near the centre line (the nominal retract and then
    // retract - probedY2), from where the retract really left it.
    OProbeStep {
        id: moveBackY2
        routine: routine; kind: "protected"; axisName: "Y"
        distance: probingY2.contact.y - routine.probedY2 - routine.actualYretract
        feed: routine.moveSpeed; next: routine.retractZandEnd
    }
}
