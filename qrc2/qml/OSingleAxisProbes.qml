import QtQuick 2.11
import Zentraloq 1.0
import "Components"
import "MaterialRules.js" as Rules

// The five touch-off buttons of the single-axis wizards, run through one
// one-off program. The direction flags change only when a run starts; a
// run that touched nothing clears them and marks its axis as missed, so
// that no edge is set from it.
Column {
    id: probes
    spacing: 8

    // The stock wizard abandons a run still going when a new probe is asked for.
    property bool abandonPrevious: false
    property bool toolOffsetValid: false
    readonly property bool running: job.running
    property bool probedXplus: false
    property bool probedXminus: false
    property bool probedYplus: false
    property bool probedYminus: false
    // The axis of the last run when it touched nothing ("X", "Y", "Z"), else "".
    property string missedAxis: ""
    property string runningAxis: ""
    readonly property alias job: job
    readonly property var flags: ({ xplus: probedXplus, xminus: probedXminus, yplus: probedYplus, yminus: probedYminus })

    // A sentence for the wizard: why nothing ran, or how the run ended.
    signal message(string text, bool problem)

    readonly property var mpos: ctx.gcode.mpos
    readonly property var limits: Mill.posLimits

    function distance(axis, positive) {
        var a = axis.toLowerCase()
        return Rules.probeDistance(mpos ? mpos[a] : NaN, limits ? limits.min[a] : NaN, limits ? limits.max[a] : NaN, positive)
    }
    function reset() {
        if (job.running) job.abort()
        setFlags("", false)
        missedAxis = ""
        runningAxis = ""
    }
    function setFlags(axis, positive) {
        probedXplus = axis === "X" && positive
        probedXminus = axis === "X" && !positive
        probedYplus = axis === "Y" && positive
        probedYminus = axis === "Y" && !positive
    }
    function run(axis, text) {
        if (job.running) {
            if (!abandonPrevious) {
                message(qsTr("A probe is still running; wait until it has stopped."), true)
                return false
            }
            job.abort()
        }
        job.gcode = text
        job.start()
        if (!job.running) {
            message(qsTr("The machine is not connected, so the probe did not start."), true)
            return false
        }
        runningAxis = axis
        missedAxis = ""
        message("", false)
        return true
    }
    function probe(axis, positive) {
        var d = distance(axis, positive)
        if (d === null) {
            message(qsTr("There is no room to probe that way, or the machine position is not known; nothing was sent."), true)
            return
        }
        if (run(axis, Rules.probeProgram(axis, positive, d))) setFlags(axis, positive)
    }
    function probeZ() {
        if (!toolOffsetValid) {
            message(qsTr("The tool length is not known, so the probe did not start. Install the tool first."), true)
            return
        }
        run("Z", Rules.kProbeZProgram)
    }

    ORunGCode {
        id: job
        machine: Mill
        onFinished: {
            var touched = Mill.gcodeState.probingState === OGCodeState.ProbingStateSucceeded
            if (!touched) {
                probes.missedAxis = probes.runningAxis
                probes.setFlags("", false)
                probes.message(qsTr("The probe touched nothing, so there is no edge to set. Move closer and probe again."), true)
            }
            probes.runningAxis = ""
        }
        onAbort: {
            if (probes.runningAxis === "") return
            probes.runningAxis = ""
            probes.setFlags("", false)
            probes.message(qsTr("The probe was stopped before it finished, so nothing was set."), true)
        }
    }

    component ProbeButton: ODialogButton {
        property string axis: ""
        property bool positive: true
        objectName: "probe" + axis + (positive ? "plus" : "minus")
        enabled: probes.distance(axis, positive) !== null
        onClicked: probes.probe(axis, positive)
    }
    Row {
        spacing: 8
        ProbeButton { axis: "X"; positive: true; text: qsTr("Probe X +") }
        ProbeButton { axis: "X"; positive: false; text: qsTr("Probe X -") }
    }
    Row {
        spacing: 8
        ProbeButton { axis: "Y"; positive: true; text: qsTr("Probe Y +") }
        ProbeButton { axis: "Y"; positive: false; text: qsTr("Probe Y -") }
    }
    ODialogButton {
        objectName: "probeZminus"
        text: qsTr("Probe Z -")
        enabled: probes.toolOffsetValid
        onClicked: probes.probeZ()
    }
}
