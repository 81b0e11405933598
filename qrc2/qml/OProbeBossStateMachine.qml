import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import "ProbingRules.js" as ProbingRules

// The centre and radius of a protruding cylinder: its top, two touch-offs
// along X from outside, then two along Y through the X centre; the plan's
// placement offset in X and Y on Accept.
OProbeRoutine {
    id: routine
    property real inputBossDiameter: 50.8
    readonly property real bossRadius: Number(inputBossDiameter) / 2
    readonly property real outsideDistanceXY: ProbingRules.bossOvershoot(Number(inputBossDiameter))
    retract: 3.2
    readonly property real depthZ: 2.0
    readonly property real probeSpeed: 100
    readonly property real plungeSpeed: 200
    moveSpeed: 2500
    readonly property real m: bossRadius + outsideDistanceXY
    readonly property real rise: retract + depthZ

    readonly property var fixturingOffset: Mill.millSetup.fixturingOffset
    readonly property var stock: Document.stock
    property real startX: NaN
    property real startY: NaN
    property real startZ: NaN
    property real actualXretract: NaN
    property real actualYretract: NaN
    property real bedRelativeCoordinate: NaN
    property real probedZ: NaN
    property real probedXA: NaN
    property real probedYA: NaN
    property real probedXD: NaN
    property real probedYD: NaN
    property real probedXB: NaN
    property real probedYB: NaN
    property real probedXC: NaN
    property real probedYC: NaN
    property real centerX: NaN
    property real centerY: NaN
    property real centerXbed: NaN
    property real centerYbed: NaN
    property real finalRadius: NaN
    property real planOffsetX: NaN
    property real planOffsetY: NaN
    property real toolRadius: NaN

    firstState: conductivityPrompt
    jogPrompt: jogOverCenterPrompt
    exposedStates: ({
        conductivityPrompt: conductivityPrompt, inputDiameterPrompt: inputDiameterPrompt,
        jogOverCenterPrompt: jogOverCenterPrompt, probingZ: probingZ, probingX: probingX, probingX2: probingX2,
        probingY: probingY, probingY2: probingY2, finishZmovetoX: finishZmovetoX, finishXmovetoX2: finishXmovetoX2,
        finishX2movetoY: finishX2movetoY, finishYmovetoY2: finishYmovetoY2, finishY2movetoEnd: finishY2movetoEnd
    })
    onBindWizard: ui = machine ? machine.probeBossUI : null

    function relative(contact) {
        return { x: contact.x - fixturingOffset.x, y: contact.y - fixturingOffset.y }
    }
    function materialOriginX() {
        return ProbingRules.materialOrigin(stock.placement.offset.x, stock.placement.anchorRight,
                                           Mill.millSetup.leftRightFixturingSpan, stock.size.x)
    }
    function materialOriginY() {
        return ProbingRules.materialOrigin(stock.placement.offset.y, stock.placement.anchorBack,
                                           Mill.millSetup.frontBackFixturingSpan, stock.size.y)
    }

    onWriteResults: {
        var plan = ui ? ui.wizplan : null
        if (!plan) return
        var offset = plan.placement.offset
        offset.x = planOffsetX
        offset.y = planOffsetY
        plan.placement.offset = offset
    }

    OProbePrompt { id: conductivityPrompt; routine: routine; next: inputDiameterPrompt }
    OProbePrompt { id: inputDiameterPrompt; routine: routine; next: jogOverCenterPrompt }
    OProbeJogPrompt { id: jogOverCenterPrompt; routine: routine; next: probingZ }
    OProbeStep {
        id: probingZ
        routine: routine; axisName: "Z"; distance: -120; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishZcheck
        onEntered: {
            var mpos = ctx.gcode.mpos
            routine.startX = mpos.x
            routine.startY = mpos.y
            routine.startZ = mpos.z
        }
    }
    OProbeCheck {
        id: finishZcheck
        passState: finishZmovetoX
        failState: routine.zCheckFailed
        onEntered: {
            routine.bedRelativeCoordinate = ctx.gcode.toolOffset.value + probingZ.contact.z
            routine.probedZ = routine.bedRelativeCoordinate - routine.stock.placement.offset.z
            decide(routine.probedZ > routine.depthZ)
        }
    }
    OProbeStep {
        id: finishZmovetoX
        routine: routine; kind: "protected"; axisName: "X"; distance: -routine.m; feed: routine.moveSpeed
        next: moveDownX
    }
    OProbeStep {
        id: moveDownX
        routine: routine; kind: "plunge"; axisName: "Z"; distance: -routine.rise; feed: routine.plungeSpeed
        next: probingX
    }
    OProbeStep {
        id: probingX
        routine: routine; axisName: "X"; distance: routine.m; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishXmovetoX2
    }
    OProbeStep {
        id: finishXmovetoX2
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.rise; feed: routine.moveSpeed
        next: moveBackX
        onEntered: {
            var a = routine.relative(probingX.contact)
            routine.probedXA = a.x
            routine.probedYA = a.y
            routine.actualXretract = ctx.gcode.mpos.x
        }
    }
    OProbeStep {
        id: moveBackX
        routine: routine; kind: "protected"; axisName: "X"; distance: routine.startX - routine.actualXretract
        feed: routine.moveSpeed; next: moveToX2
    }
    OProbeStep {
        id: moveToX2
        routine: routine; kind: "protected"; axisName: "X"; distance: routine.m; feed: routine.moveSpeed
        next: moveDownX2
    }
    OProbeStep {
        id: moveDownX2
        routine: routine; kind: "plunge"; axisName: "Z"; distance: -routine.rise; feed: routine.plungeSpeed
        next: probingX2
    }
    OProbeStep {
        id: probingX2
        routine: routine; axisName: "X"; distance: -routine.m; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishX2movetoY
    }
    OProbeStep {
        id: finishX2movetoY
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.rise; feed: routine.moveSpeed
        next: moveBackX2
        onEntered: {
            var d = routine.relative(probingX2.contact)
            routine.probedXD = d.x
            routine.probedYD = d.y
            routine.actualXretract = ctx.gcode.mpos.x
            routine.centerX = routine.probedXA + (routine.probedXD - routine.probedXA) / 2
            routine.centerXbed = routine.centerX + routine.fixturingOffset.x
        }
    }
    OProbeStep {
        id: moveBackX2
        routine: routine; kind: "protected"; axisName: "X"; distance: routine.centerXbed - routine.actualXretract
        feed: routine.moveSpeed; next: moveToY
    }
    OProbeStep {
        id: moveToY
        routine: routine; kind: "protected"; axisName: "Y"; distance: -routine.m; feed: routine.moveSpeed
        next: moveDownY
    }
    OProbeStep {
        id: moveDownY
        routine: routine; kind: "plunge"; axisName: "Z"; distance: -routine.rise; feed: routine.plungeSpeed
        next: probingY
    }
    OProbeStep {
        id: probingY
        routine: routine; axisName: "Y"; distance: routine.m; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishYmovetoY2
    }
    OProbeStep {
        id: finishYmovetoY2
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.rise; feed: routine.moveSpeed
        next: moveBackY
        onEntered: {
            var b = routine.relative(probingY.contact)
            routine.probedXB = b.x
            routine.probedYB = b.y
            routine.actualYretract = ctx.gcode.mpos.y
        }
    }
    OProbeStep {
        id: moveBackY
        routine: routine; kind: "protected"; axisName: "Y"; distance: routine.startY - routine.actualYretract
        feed: routine.moveSpeed; next: moveToY2
    }
    OProbeStep {
        id: moveToY2
        routine: routine; kind: "protected"; axisName: "Y"; distance: routine.m; feed: routine.moveSpeed
        next: moveDownY2
    }
    OProbeStep {
        id: moveDownY2
        routine: routine; kind: "plunge"; axisName: "Z"; distance: -routine.rise; feed: routine.plungeSpeed
        next: probingY2
    }
    OProbeStep {
        id: probingY2
        routine: routine; axisName: "Y"; distance: -routine.m; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishY2movetoEnd
    }
    OProbeStep {
        id: finishY2movetoEnd
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.rise; feed: routine.moveSpeed
        next: moveBackY2
        onEntered: {
            var c = routine.relative(probingY2.contact)
            routine.probedXC = c.x
            routine.probedYC = c.y
            routine.centerY = routine.probedYB + (routine.probedYC - routine.probedYB) / 2
            routine.centerYbed = routine.centerY + routine.fixturingOffset.y
            routine.actualYretract = ctx.gcode.mpos.y
        }
    }
    OProbeStep {
        id: moveBackY2
        routine: routine; kind: "protected"; axisName: "Y"; distance: routine.centerYbed - routine.actualYretract
        feed: routine.moveSpeed; next: routine.retractZandEnd
        onEntered: {
            routine.toolRadius = ctx.tool.shankRadius
            var c = (routine.probedYC - routine.probedYB) / 2
            routine.finalRadius = c - routine.toolRadius
            routine.planOffsetX = routine.centerX - routine.materialOriginX()
            routine.planOffsetY = routine.centerY - routine.materialOriginY()
        }
    }
}
