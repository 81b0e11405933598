import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM

// Automatic stock probing: the top from above, then the left and front
// faces from outside, each below the top; on Accept the stock's offsets (or,
// anchored at the far side, its size) and its thickness.
OProbeRoutine {
    id: routine
    readonly property bool show_z_only: !!machine && machine._z_only
    readonly property real insideDistanceXY: 25.4
    readonly property real outsideDistanceXY: 12.7
    retract: 6.35
    readonly property real depthZ: 3.0
    readonly property real probeSpeed: 100
    readonly property real plungeSpeed: 200
    moveSpeed: 2500
    readonly property real o: outsideDistanceXY + insideDistanceXY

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
    property real toolRadius: NaN

    firstState: conductivityPrompt
    jogPrompt: jogOverFrontLeftPrompt
    exposedStates: ({
        conductivityPrompt: conductivityPrompt, jogOverFrontLeftPrompt: jogOverFrontLeftPrompt,
        probingZ: probingZ, probingX: probingX, probingY: probingY, finishZmovetoX: finishZmovetoX,
        finishXmovetoY: finishXmovetoY, finishYmovetoEnd: finishYmovetoEnd
    })

    // The control screen has its own wizard while it is open.
    onBindWizard: {
        var control = !!machine && machine.controlOpen && !!machine.probeMaterialUIcontrol
        ui = machine ? (control ? machine.probeMaterialUIcontrol : machine.probeMaterialUI) : null
        var other = machine ? (control ? machine.probeMaterialUI : machine.probeMaterialUIcontrol) : null
        if (other) other.stateMachine = null
    }

    onWriteResults: {
        var setup = Mill.millSetup
        var placement = stock.placement
        if (!show_z_only) {
            var size = stock.size
            var offset = placement.offset
            if (placement.anchorRight) size.x = setup.leftRightFixturingSpan - offset.x - probedX
            else offset.x = probedX
            if (placement.anchorBack) size.y = setup.frontBackFixturingSpan - offset.y - probedY
            else offset.y = probedY
            placement.offset = offset
            stock.size = size
        }
        // As typed: a sheet measured at another thickness is a block.
        stock.thickness = probedZ
    }

    OProbePrompt { id: conductivityPrompt; routine: routine; next: jogOverFrontLeftPrompt }
    OProbeJogPrompt { id: jogOverFrontLeftPrompt; routine: routine; next: probingZ }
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
        passState: routine.show_z_only ? routine.retractZandEnd : finishZmovetoX
        failState: routine.zCheckFailed
        onEntered: {
            routine.bedRelativeCoordinate = ctx.gcode.toolOffset.value + probingZ.contact.z
            routine.probedZ = routine.bedRelativeCoordinate - routine.stock.placement.offset.z
            decide(routine.probedZ > (routine.show_z_only ? 0 : routine.depthZ))
        }
    }
    OProbeStep {
        id: finishZmovetoX
        routine: routine; kind: "protected"; axisName: "X"; distance: -routine.o; feed: routine.moveSpeed
        next: moveDownX
    }
    OProbeStep {
        id: moveDownX
        routine: routine; kind: "plunge"; axisName: "Z"; distance: -(routine.retract + routine.depthZ)
        feed: routine.plungeSpeed; next: probingX
    }
    OProbeStep {
        id: probingX
        routine: routine; axisName: "X"; distance: routine.o; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishXmovetoY
    }
    OProbeStep {
        id: finishXmovetoY
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.retract + routine.depthZ
        feed: routine.moveSpeed; next: moveBackX
        onEntered: {
            routine.toolRadius = ctx.tool.shankRadius
            routine.probedX = probingX.contact.x - routine.fixturingOffset.x + routine.toolRadius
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
        routine: routine; kind: "protected"; axisName: "Y"; distance: -routine.o; feed: routine.moveSpeed
        next: moveDownY
    }
    OProbeStep {
        id: moveDownY
        routine: routine; kind: "plunge"; axisName: "Z"; distance: -(routine.retract + routine.depthZ)
        feed: routine.plungeSpeed; next: probingY
    }
    OProbeStep {
        id: probingY
        routine: routine; axisName: "Y"; distance: routine.o; feed: routine.probeSpeed; retractBy: routine.retract
        next: finishYmovetoEnd
    }
    OProbeStep {
        id: finishYmovetoEnd
        routine: routine; kind: "protected"; axisName: "Z"; distance: routine.retract + routine.depthZ
        feed: routine.moveSpeed; next: moveBackY
        onEntered: {
            routine.toolRadius = ctx.tool.shankRadius
            routine.probedY = probingY.contact.y - routine.fixturingOffset.y + routine.toolRadius
            routine.actualYretract = ctx.gcode.mpos.y
        }
    }
    OProbeStep {
        id: moveBackY
        routine: routine; kind: "protected"; axisName: "Y"; distance: routine.startY - routine.actualYretract
        feed: routine.moveSpeed; next: routine.retractZandEnd
    }
}
