import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM

// The length of the stock in the rotary axis: one touch-off toward the
// jaws onto its free end; on Accept the cylindrical stock's length, and the
// rectangular stock's width with offset 0.
OProbeRoutine {
    id: routine
    readonly property real probeDist: 38.0
    retract: 3.16
    readonly property real probeSpeed: 100

    readonly property var fixturingOffset: Mill.millSetup.fixturingOffset
    property real startX: NaN
    property real startY: NaN
    property real startZ: NaN
    property real probedX: NaN
    property real toolRadius: NaN

    firstState: conductivityPrompt
    jogPrompt: jogPastLeftPrompt
    exposedStates: ({ conductivityPrompt: conductivityPrompt, jogPastLeftPrompt: jogPastLeftPrompt, probingX: probingX })
    onBindWizard: ui = machine ? machine.probeMaterial4AlengthUI : null

    onWriteResults: {
        var cylinder = Document.cylindricalStock
        var cylinderSize = cylinder.size
        cylinderSize.y = probedX
        cylinder.size = cylinderSize
        var stock = Document.stock
        var size = stock.size
        size.x = probedX
        stock.size = size
        var offset = stock.placement.offset
        offset.x = 0
        stock.placement.offset = offset
    }

    OProbePrompt { id: conductivityPrompt; routine: routine; next: jogPastLeftPrompt }
    OProbeJogPrompt { id: jogPastLeftPrompt; routine: routine; next: probingX }
    OProbeStep {
        id: probingX
        routine: routine; axisName: "X"; distance: -routine.probeDist; feed: routine.probeSpeed
        retractBy: routine.retract; next: finishXcheck
        onEntered: {
            var mpos = ctx.gcode.mpos
            routine.startX = mpos.x
            routine.startY = mpos.y
            routine.startZ = mpos.z
        }
    }
    OProbeCheck {
        id: finishXcheck
        passState: routine.retractZandEnd
        onEntered: {
            routine.toolRadius = ctx.tool.shankRadius
            routine.probedX = probingX.contact.x - routine.fixturingOffset.x - routine.toolRadius
            decide(true)
        }
    }
}
