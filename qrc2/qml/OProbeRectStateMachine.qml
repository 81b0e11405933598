import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import "ProbingRules.js" as ProbingRules

// The centre line, in X or Y, of a protruding web: its top, then each side
// from outside below the top; the plan's placement offset on that axis on
// Accept.
OProbeRoutine {
    id: routine
    property bool useXaxis: true
    property real inputProbeDistance: 25.4
    readonly property real insideDistanceXY: Number(inputProbeDistance)
    readonly property real outsideDistanceXY: ProbingRules.webOvershoot(insideDistanceXY)
    retract: 3.2
    readonly property real depthZ: 2.0
    readonly property real probeSpeed: 100
    readonly property real plungeSpeed: 200
    moveSpeed: 2500
    readonly property real o: insideDistanceXY + outsideDistanceXY
    readonly property string axisName: useXaxis ? "X" : "Y"

    readonly property var fixturingOffset: Mill.millSetup.fixturingOffset
    readonly property var stock: Document.stock
    property real startcoord: NaN
    property real startZ: NaN
    property real actualretract: NaN
    property real bedRelativeCoordinate: NaN
    property real probedZ: NaN
    property real probed1: NaN
    property real probed2: NaN
    property real center: NaN
    property real centerBed: NaN
    property real planOffset: NaN
    property real toolRadius: NaN

    firstState: conductivityPrompt
    jogPrompt: jogOverCenterPrompt
    exposedStates: ({
        conductivityPrompt: conductivityPrompt, chooseAxisPrompt: chooseAxisPrompt,
        jogOverCenterPrompt: jogOverCenterPrompt, probing1: probing1, probing2: probing2, probingZ: probingZ,
        finishZmoveto1: finishZmoveto1, finish1moveto2: finish1moveto2, finish2movetoEnd: finish2movetoEnd
    })
    onBindWizard: ui = machine ? machine.probeRectUI : null

    function axisValue(v) { return useXaxis ? v.x : v.y }
    function materialOrigin() {
        var placement = stock.placement
        return useXaxis
            ? ProbingRules.materialOrigin(placement.offset.x, placement.anchorRight, Mill.millSetup.leftRightFixturingSpan, stock.size.x)
            : ProbingRules.materialOrigin(placement.offset.y, placement.anchorBack, Mill.millSetup.frontBackFixturingSpan, stock.size.y)
    }

    onWriteResults: {
        var plan = ui ? ui.wizplan : null
        if (!plan) return
        var offset = plan.placement.offset
        if (useXaxis) offset.x = planOffset
        else offset.y = planOffset
        plan.placement.offset = offset
    }

    OProbePrompt { id: conductivityPrompt; routine: routine; next: chooseAxisPrompt }
    OProbePrompt { id: chooseAxisPrompt; routine: routine; next: jogOverCenterPrompt }
    OProbeJogPrompt { id: jogOverCenterPrompt; routine: routine; next: probingZ }
    OProbeStep {
        id: probingZ
        routine: routine; axisName: "Z"; distance: -120; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishZcheck
        onEntered: {
            routine.startcoord = routine.axisValue(ctx.gcode.mpos)
            routine.startZ = ctx.gcode.mpos.z
        }
    }
    OProbeCheck {
        id: finishZcheck
        passState: finishZmoveto1
        failState: routine.zCheckFailed
        onEntered: {
            routine.bedRelativeCoordinate = ctx.gcode.toolOffset.value + probingZ.contact.z
            routine.probedZ = routine.bedRelativeCoordinate - routine.stock.placement.offset.z
            decide(routine.probedZ > routine.depthZ)
        }
    }
    OProbeStep {
        id: finishZmoveto1
        routine: routine; kind: "protected"; axisName: routine.axisName; distance: -routine.o; feed: routine.moveSpeed
        next: moveDown1
    }
    OProbeStep {
        id: moveDown1
        routine: routine; kind: "plunge"; axisName: "Z"; distance: -(routine.retract + routine.depthZ)
        feed: routine.plungeSpeed; next: probing1
    }
    OProbeStep {
        id: probing1
        routine: routine; axisName: routine.axisName; distance: routine.o; feed: routine.probeSpeed
        retractBy: routine.retract; next: finish1moveto2
    }
    OProbeStep {
        id: finish1moveto2
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.retract + routine.depthZ
        feed: routine.moveSpeed; next: moveBack1
        onEntered: {
            routine.toolRadius = ctx.tool.shankRadius
            routine.probed1 = routine.axisValue(probing1.contact) - routine.axisValue(routine.fixturingOffset)
                              + routine.toolRadius
            routine.actualretract = routine.axisValue(ctx.gcode.mpos)
        }
    }
    OProbeStep {
        id: moveBack1
        routine: routine; kind: "protected"; axisName: routine.axisName
        distance: routine.startcoord - routine.actualretract; feed: routine.moveSpeed; next: moveTo2
    }
    OProbeStep {
        id: moveTo2
        routine: routine; kind: "protected"; axisName: routine.axisName; distance: routine.o; feed: routine.moveSpeed
        next: moveDown2
    }
    OProbeStep {
        id: moveDown2
        routine: routine; kind: "plunge"; axisName: "Z"; distance: -(routine.retract + routine.depthZ)
        feed: routine.plungeSpeed; next: probing2
    }
    OProbeStep {
        id: probing2
        routine: routine; axisName: routine.axisName; distance: -routine.o; feed: routine.probeSpeed
        retractBy: routine.retract; next: finish2movetoEnd
    }
    OProbeStep {
        id: finish2movetoEnd
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.retract + routine.depthZ
        feed: routine.moveSpeed; next: moveBack2
        onEntered: {
            routine.toolRadius = ctx.tool.shankRadius
            routine.probed2 = routine.axisValue(probing2.contact) - routine.axisValue(routine.fixturingOffset)
                              - routine.toolRadius
            routine.center = routine.probed1 + (routine.probed2 - routine.probed1) / 2
            routine.centerBed = routine.center + routine.axisValue(routine.fixturingOffset)
            routine.actualretract = routine.axisValue(ctx.gcode.mpos)
        }
    }
    OProbeStep {
        id: moveBack2
        routine: routine; kind: "protected"; axisName: routine.axisName
        distance: routine.centerBed - routine.actualretract; feed: routine.moveSpeed; next: routine.retractZandEnd
        onEntered: routine.planOffset = routine.center - routine.materialOrigin()
    }
}
