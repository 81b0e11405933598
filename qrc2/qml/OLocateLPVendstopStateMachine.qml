import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import "ProbingRules.js" as ProbingRules

// Finds where an end-stop of the installed vise holds the stock: one
// touch-off along the vise's axis onto the end of conductive stock that the
// stop holds, from beside that end in front of the stop. On Accept the
// stop's coordinate and the stock anchored to it; the tool then rises from
// beside the stock, where the user works next.
OProbeRoutine {
    id: routine
    liftAfterAccept: true
    readonly property bool installHorizontal: Mill.millSetup.lpv.horizontal
    // The left (X) or front (Y) stop; false: the right or back one.
    property bool firstStop: true
    readonly property real insideDistanceXY: 25.4
    retract: 3.17
    readonly property real probeSpeed: 100
    moveSpeed: 2500
    readonly property real loadingPositionY: Mill.posLimits.max.y - 42
    readonly property real loadingPositionX: Mill.posLimits.max.x / 2
    readonly property string axis: installHorizontal ? "X" : "Y"

    property real startX: NaN
    property real startY: NaN
    property real startZ: NaN
    property real actualretract: NaN
    property real probed: NaN
    property real finalCoord: NaN
    property real toolRadius: NaN

    canAccept: ProbingRules.allFinite([finalCoord])

    firstState: conductivityPrompt
    jogPrompt: jogBesideStockPrompt
    exposedStates: ({
        conductivityPrompt: conductivityPrompt, chooseWhichStopPrompt: chooseWhichStopPrompt,
        jogBesideStockPrompt: jogBesideStockPrompt, probing: probing
    })
    onBindWizard: ui = machine ? machine.locateLPVendstopUI : null
    onEntered: probed = finalCoord = NaN

    onWriteResults: {
        Mill.millSetup.lpv.updateEndstop(firstStop, finalCoord)
        var placement = Document.stock.placement
        if (installHorizontal) placement.anchorRight = !firstStop
        else placement.anchorBack = !firstStop
        var offset = placement.offset
        offset.x = 0
        offset.y = 0
        placement.offset = offset
        routine.log("vise end-stop " + (firstStop ? "1" : "2") + " at " + finalCoord)
    }

    OProbePrompt { id: conductivityPrompt; routine: routine; next: chooseWhichStopPrompt }
    ORapidStateMachine {
        id: chooseWhichStopPrompt
        objectName: "endstopRapidToLoading"
        name: "rapidToStartPosition"
        xpos: routine.loadingPositionX
        ypos: routine.loadingPositionY
        finishedTargetState: chooseWhichStopPrompt2
        abortedTargetState: routine.cancelled
    }
    OProbePrompt { id: chooseWhichStopPrompt2; routine: routine; next: jogBesideStockPrompt }
    OProbeJogPrompt { id: jogBesideStockPrompt; routine: routine; next: probing }
    OProbeStep {
        id: probing
        routine: routine; axisName: routine.axis
        distance: (routine.firstStop ? 1 : -1) * routine.insideDistanceXY; feed: routine.probeSpeed
        retractBy: routine.retract; next: finish1check
        onEntered: {
            var mpos = ctx.gcode.mpos
            routine.startX = mpos.x
            routine.startY = mpos.y
            routine.startZ = mpos.z
        }
    }
    OProbeCheck {
        id: finish1check
        passState: routine.retractZandEnd
        onEntered: {
            var a = routine.axis.toLowerCase()
            routine.toolRadius = (routine.firstStop ? 1 : -1) * ctx.tool.shankRadius
            routine.probed = probing.contact[a] + routine.toolRadius
            routine.finalCoord = routine.probed
            routine.actualretract = ctx.gcode.mpos[a]
            routine.log("vise end-stop: stock edge at " + routine.probed)
            decide(true)
        }
    }
}
