import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import "ProbingRules.js" as ProbingRules

// One outer corner of a rectangular part and its top: the plan's placement
// offset on Accept, relative to the material origin.
OProbeRoutine {
    id: routine
    // 1 front left, 2 back left, 3 back right, 4 front right.
    property int whichCorner: 1
    readonly property bool leftSide: whichCorner === 1 || whichCorner === 2
    readonly property bool bottomSide: whichCorner === 1 || whichCorner === 4
    property real inputInsideDistance: 25.4
    readonly property real insideDistanceXY: Number(inputInsideDistance)
    readonly property real outsideDistanceXY: 12.7
    retract: 6.35
    readonly property real depthZ: 3.0
    readonly property real probeSpeed: 100
    readonly property real plungeSpeed: 200
    moveSpeed: 2500
    readonly property real o: insideDistanceXY + outsideDistanceXY
    readonly property int sX: leftSide ? -1 : 1
    readonly property int sY: bottomSide ? -1 : 1

    readonly property var fixturingOffset: Mill.millSetup.fixturingOffset
    readonly property var stock: Document.stock
    property real startX: NaN
    property real startY: NaN
    property real startZ: NaN
    property real actualXretract: NaN
    property real actualYretract: NaN
    property real bedRelativeCoordinate: NaN
    property real probedX: NaN
    property real probedY: NaN
    property real probedZ: NaN
    property real planOffsetX: NaN
    property real planOffsetY: NaN
    property real planOffsetZ: NaN
    property real toolRadius: NaN

    firstState: conductivityPrompt
    jogPrompt: jogOverCornerPrompt
    exposedStates: ({
        conductivityPrompt: conductivityPrompt, chooseCornerPrompt: chooseCornerPrompt,
        jogOverCornerPrompt: jogOverCornerPrompt, probingZ: probingZ, probingX: probingX, probingY: probingY,
        finishZmovetoX: finishZmovetoX, finishXmovetoY: finishXmovetoY, finishYmovetoEnd: finishYmovetoEnd
    })
    onBindWizard: ui = machine ? machine.probeCornerUI : null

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
        offset.z = planOffsetZ
        plan.placement.offset = offset
    }

    OProbePrompt { id: conductivityPrompt; routine: routine; next: chooseCornerPrompt }
    OProbePrompt { id: chooseCornerPrompt; routine: routine; next: jogOverCornerPrompt }
    OProbeJogPrompt { id: jogOverCornerPrompt; routine: routine; next: probingZ }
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
            routine.planOffsetZ = routine.probedZ - routine.stock.size.z
            decide(routine.probedZ > routine.depthZ)
        }
    }
    OProbeStep {
        id: finishZmovetoX
        routine: routine; kind: "protected"; axisName: "X"; distance: routine.sX * routine.o; feed: routine.moveSpeed
        next: moveDownX
    }
    OProbeStep {
        id: moveDownX
        routine: routine; kind: "plunge"; axisName: "Z"; distance: -(routine.retract + routine.depthZ)
        feed: routine.plungeSpeed; next: probingX
    }
    OProbeStep {
        id: probingX
        routine: routine; axisName: "X"; distance: -routine.sX * routine.o; feed: routine.probeSpeed
        retractBy: routine.retract; next: finishXmovetoY
    }
    OProbeStep {
        id: finishXmovetoY
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.retract + routine.depthZ
        feed: routine.moveSpeed; next: moveBackX
        onEntered: {
            routine.toolRadius = ctx.tool.shankRadius
            routine.probedX = probingX.contact.x - routine.fixturingOffset.x - routine.sX * routine.toolRadius
            routine.planOffsetX = routine.probedX - routine.materialOriginX()
            routine.actualXretract = ctx.gcode.mpos.x
        }
    }
    OProbeStep {
        id: moveBackX
        routine: routine; kind: "protected"; axisName: "X"; distance: routine.startX - routine.actualXretract
        feed: routine.moveSpeed; next: moveToY
    }
    OProbeStep {
        id: moveToY
        routine: routine; kind: "protected"; axisName: "Y"; distance: routine.sY * routine.o; feed: routine.moveSpeed
        next: moveDownY
    }
    OProbeStep {
        id: moveDownY
        routine: routine; kind: "plunge"; axisName: "Z"; distance: -(routine.retract + routine.depthZ)
        feed: routine.plungeSpeed; next: probingY
    }
    OProbeStep {
        id: probingY
        routine: routine; axisName: "Y"; distance: -routine.sY * routine.o; feed: routine.probeSpeed
        retractBy: routine.retract; next: finishYmovetoEnd
    }
    OProbeStep {
        id: finishYmovetoEnd
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.retract + routine.depthZ
        feed: routine.moveSpeed; next: moveBackY
        onEntered: {
            routine.toolRadius = ctx.tool.shankRadius
            routine.probedY = probingY.contact.y - routine.fixturingOffset.y - routine.sY * routine.toolRadius
            routine.planOffsetY = routine.probedY - routine.materialOriginY()
            routine.actualYretract = ctx.gcode.mpos.y
        }
    }
    OProbeStep {
        id: moveBackY
        routine: routine; kind: "protected"; axisName: "Y"; distance: routine.startY - routine.actualYretract
        feed: routine.moveSpeed; next: routine.retractZandEnd
    }
}
