import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import "ProbingRules.js" as ProbingRules

// The centre line, in X or Y, of a rectangular pocket, probed from inside
// below its top; the plan's placement offset on that axis on Accept. A
// back-off never reaches past the centre the typed distance puts the
// pocket's; a distance that leaves the probe no room to back off is refused
// on its page. Accepted, the tool rises out of the pocket.
OProbeRoutine {
    id: routine
    property bool useXaxis: true
    property real inputProbeDistance: 25.4
    readonly property real insideDistanceXY: Number(inputProbeDistance)
    readonly property real outsideDistanceXY: 12.7
    readonly property real probeRadius: ctx.tool ? ctx.tool.shankRadius : 0
    retract: ProbingRules.insideRetract(ProbingRules.pocketRetract(insideDistanceXY), insideDistanceXY, probeRadius)
    liftAfterAccept: true
    // Why a typed distance (mm) cannot be probed with the tool in place, or "".
    function sizeRefusal(distance, unitsInMM) {
        return ProbingRules.insideSizeRefusal("A distance", distance, distance, probeRadius, unitsInMM)
    }
    readonly property real probeSpeed: 100
    moveSpeed: 2500
    readonly property real m: insideDistanceXY + outsideDistanceXY
    readonly property string axisName: useXaxis ? "X" : "Y"

    readonly property var fixturingOffset: Mill.millSetup.fixturingOffset
    readonly property var stock: Document.stock
    property real startcoord: NaN
    property real startZ: NaN
    property real actualretract: NaN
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
        jogOverCenterPrompt: jogOverCenterPrompt, probing1: probing1, probing2: probing2,
        finish1moveto2: finish1moveto2, finish2movetoEnd: finish2movetoEnd
    })
    onBindWizard: ui = machine ? machine.probePocketUI : null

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
    OProbeJogPrompt { id: jogOverCenterPrompt; routine: routine; next: probing1 }
    OProbeStep {
        id: probing1
        routine: routine; axisName: routine.axisName; distance: -routine.m; feed: routine.probeSpeed
        retractBy: routine.retract; next: finish1check
        onEntered: {
            routine.startcoord = routine.axisValue(ctx.gcode.mpos)
            routine.startZ = ctx.gcode.mpos.z
        }
    }
    OProbeCheck {
        id: finish1check
        passState: finish1moveto2
        onEntered: {
            routine.toolRadius = ctx.tool.shankRadius
            routine.probed1 = routine.axisValue(probing1.contact) - routine.axisValue(routine.fixturingOffset)
                              - routine.toolRadius
            routine.actualretract = routine.axisValue(ctx.gcode.mpos)
            decide(true)
        }
    }
    OProbeStep {
        id: finish1moveto2
        routine: routine; kind: "protected"; axisName: routine.axisName
        distance: routine.startcoord - routine.actualretract; feed: routine.moveSpeed; next: probing2
    }
    OProbeStep {
        id: probing2
        routine: routine; axisName: routine.axisName; distance: routine.m; feed: routine.probeSpeed
        retractBy: routine.retract; next: finish2check
    }
    OProbeCheck {
        id: finish2check
        passState: finish2movetoEnd
        onEntered: {
            routine.probed2 = routine.axisValue(probing2.contact) - routine.axisValue(routine.fixturingOffset)
                              + routine.toolRadius
            routine.center = routine.probed1 + (routine.probed2 - routine.probed1) / 2
            routine.centerBed = routine.center + routine.axisValue(routine.fixturingOffset)
            routine.actualretract = routine.axisValue(ctx.gcode.mpos)
            decide(true)
        }
    }
    OProbeStep {
        id: finish2movetoEnd
        routine: routine; kind: "protected"; axisName: routine.axisName
        distance: routine.centerBed - routine.actualretract; feed: routine.moveSpeed; next: routine.retractZandEnd
        onEntered: routine.planOffset = routine.center - routine.materialOrigin()
    }
}
