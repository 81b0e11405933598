import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import "ProbingRules.js" as ProbingRules

// The centre and radius of a round hole, probed from inside below its top:
// two touch-offs along X, then two along Y through the X centre; the plan's
// placement offset in X and Y on Accept. A back-off never reaches past the
// centre the typed diameter puts the bore's; a diameter that leaves the
// probe no room to back off is refused on its page. Accepted, the tool
// rises out of the bore.
OProbeRoutine {
    id: routine
    property real inputBossDiameter: 50.8
    readonly property real bossRadius: Number(inputBossDiameter) / 2
    readonly property real outsideDistanceXY: 12.7
    readonly property real probeRadius: ctx.tool ? ctx.tool.shankRadius : 0
    retract: ProbingRules.insideRetract(ProbingRules.boreRetract(Number(inputBossDiameter)), bossRadius, probeRadius)
    liftAfterAccept: true
    // Why a typed diameter (mm) cannot be probed with the tool in place, or "".
    function sizeRefusal(diameter, unitsInMM) {
        return ProbingRules.insideSizeRefusal("A diameter", diameter, diameter / 2, probeRadius, unitsInMM)
    }
    readonly property real probeSpeed: 100
    moveSpeed: 2500
    readonly property real m: bossRadius + outsideDistanceXY

    readonly property var fixturingOffset: Mill.millSetup.fixturingOffset
    readonly property var stock: Document.stock
    property real startX: NaN
    property real startY: NaN
    property real startZ: NaN
    property real actualXretract: NaN
    property real actualYretract: NaN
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
        jogOverCenterPrompt: jogOverCenterPrompt, probingX: probingX, probingX2: probingX2, probingY: probingY,
        probingY2: probingY2, finishXmovetoX2: finishXmovetoX2, finishX2movetoY: finishX2movetoY,
        finishYmovetoY2: finishYmovetoY2, finishY2movetoEnd: finishY2movetoEnd
    })
    onBindWizard: ui = machine ? machine.probeBoreUI : null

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
    OProbeJogPrompt { id: jogOverCenterPrompt; routine: routine; next: probingX }
    OProbeStep {
        id: probingX
        routine: routine; axisName: "X"; distance: -routine.m; feed: routine.probeSpeed; retractBy: routine.retract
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
        passState: finishXmovetoX2
        onEntered: {
            var a = routine.relative(probingX.contact)
            routine.probedXA = a.x
            routine.probedYA = a.y
            routine.actualXretract = ctx.gcode.mpos.x
            decide(true)
        }
    }
    OProbeStep {
        id: finishXmovetoX2
        routine: routine; kind: "protected"; axisName: "X"; distance: routine.startX - routine.actualXretract
        feed: routine.moveSpeed; next: probingX2
    }
    OProbeStep {
        id: probingX2
        routine: routine; axisName: "X"; distance: routine.m; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishX2check
    }
    OProbeCheck {
        id: finishX2check
        passState: finishX2movetoY
        onEntered: {
            var d = routine.relative(probingX2.contact)
            routine.probedXD = d.x
            routine.probedYD = d.y
            routine.centerX = routine.probedXA + (routine.probedXD - routine.probedXA) / 2
            routine.centerXbed = routine.centerX + routine.fixturingOffset.x
            routine.actualXretract = ctx.gcode.mpos.x
            decide(true)
        }
    }
    OProbeStep {
        id: finishX2movetoY
        routine: routine; kind: "protected"; axisName: "X"; distance: routine.centerXbed - routine.actualXretract
        feed: routine.moveSpeed; next: probingY
    }
    OProbeStep {
        id: probingY
        routine: routine; axisName: "Y"; distance: -routine.m; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishYcheck
    }
    OProbeCheck {
        id: finishYcheck
        passState: finishYmovetoY2
        onEntered: {
            var b = routine.relative(probingY.contact)
            routine.probedXB = b.x
            routine.probedYB = b.y
            routine.actualYretract = ctx.gcode.mpos.y
            decide(true)
        }
    }
    OProbeStep {
        id: finishYmovetoY2
        routine: routine; kind: "protected"; axisName: "Y"; distance: routine.startY - routine.actualYretract
        feed: routine.moveSpeed; next: probingY2
    }
    OProbeStep {
        id: probingY2
        routine: routine; axisName: "Y"; distance: routine.m; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishY2check
    }
    OProbeCheck {
        id: finishY2check
        passState: finishY2movetoEnd
        onEntered: {
            var c = routine.relative(probingY2.contact)
            routine.probedXC = c.x
            routine.probedYC = c.y
            routine.centerY = routine.probedYB + (routine.probedYC - routine.probedYB) / 2
            routine.centerYbed = routine.centerY + routine.fixturingOffset.y
            routine.actualYretract = ctx.gcode.mpos.y
            decide(true)
        }
    }
    OProbeStep {
        id: finishY2movetoEnd
        routine: routine; kind: "protected"; axisName: "Y"; distance: routine.centerYbed - routine.actualYretract
        feed: routine.moveSpeed; next: routine.retractZandEnd
        onEntered: {
            routine.toolRadius = ctx.tool.shankRadius
            var c = (routine.probedYC - routine.probedYB) / 2
            routine.finalRadius = c + routine.toolRadius
            routine.planOffsetX = routine.centerX - routine.materialOriginX()
            routine.planOffsetY = routine.centerY - routine.materialOriginY()
        }
    }
}
