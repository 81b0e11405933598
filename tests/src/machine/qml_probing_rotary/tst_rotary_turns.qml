import QtQuick 2.11
import QtQuick.Controls 2.4
import QtTest 1.2
import Zentraloq 1.0
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "../qml_probing"
import "../qml/MachineSteps.js" as Steps

// The rotary axis turns only with the tool lifted. Wherever a routine or a
// job left the tool and whatever angle the axis stands at, a job on round
// stock has the tool at machine Z 0 before its first A word, no move takes
// the tool into the chuck's jaw (a bar that turns with A) or anything else,
// and a job declined at its first tool install, or at its start prompt,
// moves nothing of its own.
ProbingTestCase {
    id: testCase
    name: "RotaryTurns"

    OTheme { id: theme }
    OLocateAaxisWizard { id: aaxisWizard; machineControl: controlPanel }
    OToolInstallWizard { id: toolWizard }
    OMessageDialog {
        id: confirmDialog
        title: "Start milling?"
        standardButtons: Dialog.Ok | Dialog.Cancel
    }
    OMillingJobStatusDialog { id: statusDialog; stateMachine: sm }
    OJobConfirmationDialog { id: confirmation; stateMachine: sm; wanted: sm.verifyingJob }

    // The straps of a Bench CNC, the model that takes the rotary axis.
    readonly property var benchCNC: ({ "9": 1 })
    readonly property real pinR: 3.175
    readonly property real stockR: 12.7
    readonly property real stockLength: 67
    readonly property string notStarted: "The job did not start: the installation of its first tool was cancelled, so nothing was cut."

    function initTestCase() {
        sm.locateAaxisUI = aaxisWizard
        sm.toolChangeUI = toolWizard
        sm.confirmDialog = confirmDialog
        sm.jobStatusDialog = statusDialog
        sm.confirmJobUI = confirmation
    }
    function init() {
        resetSetup()
        scene.fix = { x: 4.69, y: 3.67 }
        Mill.gcodeState.notice = ""
    }

    // Every place the tool is left × the angle the axis stands at × the
    // job answered or declined.
    function table() {
        var rows = []
        ;[0, 60, 109].forEach(function(a) {
            rows.push({ tag: "A " + a + ", answered", a: a, answered: true })
            rows.push({ tag: "A " + a + ", declined", a: a, answered: false })
        })
        return rows
    }

    // The rotary axis attached, its chuck body left of the face (relative X
    // 0) and one jaw: an 8 mm bar standing 12 mm out of the face, 8 to 16 mm
    // from the axis, pointing up at A 0, where it stands in the way of the
    // calibration's face probe.
    // `stock` gives the stock's solid once the scene is placed on the axis.
    function rotaryScene(stock) {
        Mill.millSetup.aaxis.attached = true
        var fix = Mill.millSetup.fixturingOffset
        scene.fix = { x: fix.x, y: fix.y }
        return [scene.rod(-40, 0, 0, 0, 30), stock(),
                scene.text("jaw", [scene.mx(0), scene.mx(12), scene.my(0), scene.mz(0), 8, 16, 8, 90])]
    }
    function roundStock() {
        Mill.millSetup.isUsingCylindricalStock = true
        Document.stock.placement.anchorCenterYZ = true
        var cylinder = Document.cylindricalStock.size
        cylinder.x = stockR
        cylinder.y = stockLength
        Document.cylindricalStock.size = cylinder
    }

    // The calibration to its end: on the face page the user turns A to 60
    // degrees so that the jaw clears the probe; ACCEPT.
    function calibrate() {
        sm.setupAaxis()
        tryCompare(aaxisWizard, "opened", true)
        click(aaxisWizard, "nextButton")
        resumeUntil(function() { return aaxisWizard.currentIndex === 1 })
        click(aaxisWizard, "startButton")
        resumeUntil(function() { return aaxisWizard.currentIndex !== 1 })
        tryCompare(aaxisWizard, "currentIndex", 7, 60000)
        Mill.startJogIncremental("a", 60)
        tryVerify(function() { return Math.abs(ctx.gcode.mpos.a - 60) < 0.001 }, Steps.waitLimit)
        click(aaxisWizard, "nextButton")
        tryCompare(aaxisWizard, "currentIndex", 4, 30000)
        click(aaxisWizard, "acceptButton")
        resumeUntil(function() { return !aaxisWizard.opened })
        tryCompare(sm, "idle", true)
        compare(ctx.gcode.errorMessage, "")
    }

    function wrappedPlan(tool) {
        if (!plan) {
            plan = Document.importFile(Qt.resolvedUrl("wrapped_pass.nc"))
            verify(plan)
            var offset = plan.placement.offset
            offset.x = 0
            offset.y = 0
            offset.z = 0
            plan.placement.offset = offset
        }
        plan.tools.setMapping(1, tool)
        return plan
    }
    // A tool of the library other than the one in the spindle.
    function otherTool() {
        var model = OMillToolLibrary.noNullModel
        var tool = model.get(0) === Mill.gcodeState.tool ? model.get(1) : model.get(0)
        verify(tool && tool !== Mill.gcodeState.tool)
        return tool
    }

    // Runs the wrapped pass from the start prompt on: answered, with the tool
    // in the spindle, to its end; declined, with another tool, at the
    // install the job asks for. The lines it sent, and the machine Z at its start.
    function runJob(answered) {
        var job = wrappedPlan(answered ? Mill.gcodeState.tool : otherTool())
        var from = Sim.mark()
        var startZ = ctx.gcode.mpos.z
        sm.cut([job])
        tryCompare(confirmDialog, "visible", true)
        confirmDialog.accept()
        if (answered) {
            Steps.waitFor(testCase, sm, function() {
                if (sm.verifyingJob) sm.provideUserVerification()
                return sm.idle
            }, Steps.waitLimit)
        } else {
            Steps.waitFor(testCase, sm, function() { return sm.changingTool && toolWizard.currentIndex === 7 }, Steps.waitLimit)
            toolWizard.cancelClicked()
            Steps.waitFor(testCase, sm, function() { return sm.idle }, Steps.waitLimit)
        }
        return { lines: Steps.linesUpToFence(testCase, from), startZ: startZ }
    }

    // G-code lines that move an axis: not the ones that set offsets or
    // positions, nor console JSON or comments.
    function isMove(line) {
        return !/^[{(]/.test(line) && /^[^(]*[XYZA]-?[\d.]/.test(line) && !/^(G10|G28\.3|G92)/.test(line)
    }
    function turns(line) { return isMove(line) && /^[^(]*A-?[\d.]/.test(line) }
    // Whether the tool stands at machine Z 0 when line `index` goes: the last
    // move of Z before it lifted it there, or none came and it stood there.
    function liftedBefore(lines, index, startZ) {
        for (var i = index - 1; i >= 0; --i)
            if (isMove(lines[i]) && /^[^(]*Z-?[\d.]/.test(lines[i])) return /^G53G0+Z0+(\.0+)?$/.test(lines[i])
        return Math.abs(startZ) < 0.001
    }

    // The job's zero, as its work-origin question would set it: the stock's
    // free end on the axis's centre line (this harness has no document
    // controller to place plans on the bed setup).
    function setWorkZero() {
        Mill.commandLog.sourceModel.requestSendLine('{"g55":{"x":' + scene.mx(stockLength) + ',"y":' + scene.my(0)
                                                    + ',"z":' + scene.mz(0) + '}}')
        fence()
    }

    function checkJob(data) {
        setWorkZero()
        Steps.setA(testCase, data.a)
        var from = Sim.mark()
        if (!data.answered) {
            // Declined at the start prompt: nothing at all.
            sm.cut([wrappedPlan(otherTool())])
            tryCompare(confirmDialog, "visible", true)
            confirmDialog.reject()
            tryCompare(sm, "idle", true)
            compare(Steps.linesUpToFence(testCase, from).filter(isMove), [])
        }
        var run = runJob(data.answered)
        var lines = run.lines
        var first = -1
        for (var i = 0; i < lines.length && first < 0; ++i) if (turns(lines[i])) first = i
        if (data.answered) {
            verify(first >= 0, "the job turns the axis to A0:\n" + lines.join("\n"))
            compare(lines[first], "G90G55G0A0")
            verify(liftedBefore(lines, first, run.startZ), "the tool at machine Z 0 before the turn:\n" + lines.join("\n"))
            verify(lines.some(function(l) { return /^N\d+ /.test(l) }), lines.join("\n"))
            return
        }
        // Declined at the install: only the install's own rapids and the
        // cancel's lift, in machine coordinates, and nothing of the job.
        compare(first, -1, "no turn:\n" + lines.join("\n"))
        compare(lines.filter(function(l) { return isMove(l) && !/^G53G0+[XYZ]/.test(l) }), [], lines.join("\n"))
        compare(Mill.gcodeState.notice, notStarted)
        compare(ctx.gcode.errorMessage, "")
    }

    // The calibration left the tool beside the face, the axis at 60 degrees:
    // its ACCEPT lifts the tool, and the job's turn to A0 sweeps the jaw
    // through nothing.
    function test_after_the_calibration_data() { return table() }
    function test_after_the_calibration(data) {
        // The gauge pin a little off the centre line, as a real one sits.
        var solids = rotaryScene(function() { return scene.pin(0, 80, 0.25, -0.15, pinR, 0.2, 30) })
        prepare({ inputs: benchCNC, solids: solids, noBed: true, start: { x: 60, y: -20, z: 35 } })
        calibrate()
        verify(Math.abs(ctx.gcode.mpos.z) < 0.001, "ACCEPT lifts the tool")
        roundStock()
        checkJob(data)
    }

    // The stock's length probe left the tool beside its free end, at the
    // height of the axis.
    function test_after_a_stock_probe_data() { return table() }
    function test_after_a_stock_probe(data) {
        var solids = rotaryScene(function() { return scene.rod(0, stockLength, 0, 0, stockR) })
        roundStock()
        prepare({ inputs: benchCNC, solids: solids, noBed: true, start: { x: 80, y: 0, z: 0 } })
        sm.probeMaterial4Alength()
        startThrough(lengthWizard)
        tryCompare(lengthWizard, "currentIndex", 4, 30000)
        click(lengthWizard, "acceptButton")
        tryCompare(sm, "idle", true)
        verify(ctx.gcode.mpos.z < -1, "left low: " + ctx.gcode.mpos.z)
        checkJob(data)
    }

    // A wrapped job left the tool above the stock and the axis at 109 degrees.
    function test_after_a_wrapped_job_data() { return table() }
    function test_after_a_wrapped_job(data) {
        var solids = rotaryScene(function() { return scene.rod(0, stockLength, 0, 0, stockR) })
        roundStock()
        prepare({ inputs: benchCNC, solids: solids, noBed: true, start: { x: 40, y: 0, z: 30 } })
        setWorkZero()
        var first = runJob(true)
        verify(first.lines.some(function(l) { return /^N\d+ /.test(l) }), first.lines.join("\n"))
        verify(Math.abs(ctx.gcode.mpos.a - 109) < 0.001, "the pass ends at A " + ctx.gcode.mpos.a)
        verify(ctx.gcode.mpos.z < -1, "left low: " + ctx.gcode.mpos.z)
        checkJob(data)
    }
}
