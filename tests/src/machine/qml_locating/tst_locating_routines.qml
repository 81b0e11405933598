import QtQuick 2.11
import QtTest 1.2
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "../qml_probing"
import "../qml_probing/ProbePath.js" as ProbePath
import "../qml/MachineSteps.js" as Steps

// Locating the circuit-board bracket, the L-bracket and the pin board's
// raised spoilboard against the simulator, through the wizards' buttons:
// the lines the controller received, the values stored and the pages shown.
ProbingTestCase {
    id: testCase
    name: "LocatingRoutines"

    OTheme { id: theme }
    OLocateBracketWizard { id: bracketWizard }
    OLocateBracketCNCWizard { id: lBracketWizard; machineControl: controlPanel }
    OLocateDuvePCBWizard { id: pinsWizard; machineControl: controlPanel }
    OLocateBracketCNCWizard { id: lBracketWizardControl; controlScreen: true }
    OLocateLPVWizard { id: viseWizard; machineControl: controlPanel }
    OLocateLPVendstopWizard { id: endstopWizard; machineControl: controlPanel }
    QtObject {
        id: holder
        property bool cncBracketInUse: false
        property real cncBracketX: 0
        property real cncBracketY: 0
    }

    // The bracket's inner corner as attached by default, its length, and
    // its outline: walls 5 thick, arms 20 long, open toward +Y.
    readonly property var bracketOrigin: ({ x: 7.969, y: 11.877 })
    readonly property real bracketLength: 127.762
    function bracketOutline(length) {
        return [[-5, -5], [length + 5, -5], [length + 5, 20], [length, 20], [length, 0], [0, 0], [0, 20], [-5, 20]]
    }
    // A prism placed in machine X and Y, heights above the bed.
    function machinePrism(x, y, degrees, z0, z1, corners) {
        return scene.prism(x - scene.fix.x, y - scene.fix.y, degrees, z0, z1, corners)
    }
    function bracketSolid(origin, degrees, length) {
        return machinePrism(origin.x, origin.y, degrees, -1, 6, bracketOutline(length || bracketLength))
    }
    // The probe targets' shift for the connected model.
    function expectedShift() {
        var t = Mill.millSetup.bracket.nextProbeTarget
        return { x: t.start.x - 14.955, y: t.start.y - 25.7955 }
    }

    function initTestCase() {
        sm.locateBracketUI = bracketWizard
        sm.locateBracketCNCUI = lBracketWizard
        sm.locateBracketCNCUIcontrol = lBracketWizardControl
        sm.locateDuvePCBUI = pinsWizard
        sm.locateLPVUI = viseWizard
        sm.locateLPVendstopUI = endstopWizard
        sm.cncBracketHolder = holder
        ;[lBracketWizard, pinsWizard].forEach(function(w) {
            w.currentIndexChanged.connect(function() { testCase.recordPage(w.currentIndex) })
        })
        bracketWizard.currentIndexChanged.connect(function() { testCase.recordPage(bracketWizard.pageNumber) })
    }
    function init() {
        resetSetup()
        holder.cncBracketInUse = false
        holder.cncBracketX = 0
        holder.cncBracketY = 0
    }

    // What cancel and a failure must leave alone.
    function setupState() {
        var setup = Mill.millSetup
        return JSON.stringify([setup.bracket.geometry, setup.minipcb.geometry, setup.minipcb.rotationDegrees,
                               Document.stock.placement.offset, Document.stock.placement.anchorRight,
                               Document.stock.placement.anchorBack, Document.stock.size,
                               holder.cncBracketInUse, holder.cncBracketX, holder.cncBracketY])
    }
    function linesMatching(from, pattern) { return Sim.linesSince(from).filter(function(l) { return pattern.test(l) }) }

    // ---- The circuit-board bracket ----------------------------------------

    function bracketGeometryNear(origin, degrees, length) {
        var g = Mill.millSetup.bracket.geometry
        verify(g.isSet, "bracket geometry set")
        near(g.origin.x, origin.x, "bracket origin X")
        near(g.origin.y, origin.y, "bracket origin Y")
        near(g.length, length, "bracket length")
        near(g.cosine, Math.cos(degrees * Math.PI / 180), "bracket cosine")
        near(g.sine, Math.sin(degrees * Math.PI / 180), "bracket sine")
    }
    // Through the rapid and the attach page to probing.
    function startBracket(from) {
        sm.setupFixturing()
        tryCompare(bracketWizard, "opened", true)
        compare(bracketWizard.pageNumber, 1)
        recordPage(1)
        resumeUntil(function() { return bracketWizard.pageNumber === 2 })
        click(bracketWizard, "nextButton")
    }

    function test_bracket_to_success_data() {
        return [{ tag: "square", degrees: 0, shift: { x: 0.3005, y: -0.1995 } }, { tag: "turned 0.5 degrees", degrees: 0.5, shift: { x: 0.2, y: 0.4 } }]
    }
    function test_bracket_to_success(data) {
        prepare({ solids: [], start: { x: 45.4, y: 40.4, z: 35 } })
        var expected = expectedShift()
        var origin = { x: bracketOrigin.x + expected.x + data.shift.x, y: bracketOrigin.y + expected.y + data.shift.y }
        Sim.stop()
        tryCompare(sm, "connected", false)
        prepare({ solids: [bracketSolid(origin, data.degrees)], start: { x: 45.4, y: 40.4, z: 35 } })
        var before = JSON.stringify(Document.stock.size)
        var from = Sim.mark()
        startBracket(from)
        resumeUntil(function() { return bracketWizard.pageNumber === 5 })
        resumeUntil(function() { return !bracketWizard.opened })
        tryCompare(sm, "idle", true)
        compare(pages, [1, 2, 4, 5])
        bracketGeometryNear(origin, data.degrees, bracketLength)
        verify(Mill.millSetup.bracket.attached)
        verify(Mill.millSetup.bracket.poorestFit <= 0.01, "poorest fit " + Mill.millSetup.bracket.poorestFit)
        compare(ctx.stock, Document.stock)
        compare(JSON.stringify(Document.stock.size), before)
    }

    // The G53 lines of a run that probes the nine targets from the bed
    // touch-off at height `bed` (machine Z), targets shifted by `shift`.
    readonly property var bracketTargets: [
        [false, 14.955, 25.7955], [false, 14.955, 19.05], [false, 14.955, 17.625], [false, 14.955, 17.625],
        [true, 65.85, 17.625], [true, 128.745, 17.625], [false, 128.745, 17.625], [false, 128.745, 19.05],
        [false, 128.745, 25.7955]]
    function f3(v) { return v.toFixed(3) }
    function bracketG53Lines(shift, bed, loadingY) {
        var xy = function(t) { return "G53G0X" + f3(t[1] + shift.x) + "Y" + f3(t[2] + shift.y) }
        var lines = ["G53G00Z0", "G53G00X" + f3(Mill.posLimits.max.x / 2) + "Y" + f3(loadingY), "G53G0Z0", xy(bracketTargets[0])]
        var height = bed + 0.4
        bracketTargets.forEach(function(t) {
            if (t[0]) lines.push("G53G0Z" + f3(height + 3), xy(t), "G53G0Z" + f3(height))
            else lines.push("G53G0Z" + f3(height), xy(t))
        })
        return lines.concat(["G53G00Z0", "G53G00Y" + f3(loadingY)])
    }
    function storedBracket(from) {
        var stored = {}
        Sim.linesSince(from).forEach(function(l) {
            if (/^\{"g5[78]":\{/.test(l)) { var o = JSON.parse(l); for (var k in o) stored[k] = o[k] }
        })
        return stored
    }

    // The located run at the firmware's own status interval.
    function test_bracket_lines_and_stored_geometry() {
        prepare({ solids: [], start: { x: 45.4, y: 40.4, z: 35 } })
        var shift = expectedShift()
        var origin = { x: bracketOrigin.x + shift.x + 0.2505, y: bracketOrigin.y + shift.y - 0.1495 }
        Sim.stop()
        tryCompare(sm, "connected", false)
        prepare({ solids: [bracketSolid(origin, 0.5)], start: { x: 45.4, y: 40.4, z: 35 },
                  statusInterval: firmwareStatusInterval })
        var from = Sim.mark()
        startBracket(from)
        resumeUntil(function() { return !bracketWizard.opened })
        tryCompare(sm, "idle", true)
        compare(linesMatching(from, /^G53/), bracketG53Lines(shift, scene.mz(0), Mill.posLimits.max.y - 5))
        // Only the two named rapids stop for cycle start; the loop runs on.
        compare(linesMatching(from, /^M0$/).length, 2)
        // The bed touch-off (its fast pass finds nothing above the bed),
        // the edge probes at 100 along their axes and the protected
        // descents of the two long traverses at 300.
        compare(ProbePath.sentMoves(Sim.linesSince(from)).map(function(m) { return m.axis + m.feed }),
                ["Z1500", "Z300", "X100", "X100", "X100", "Y100", "Z300", "Y100", "Z300", "Y100", "X100", "X100", "X100"])
        var g = Mill.millSetup.bracket.geometry
        var stored = storedBracket(from)
        near(stored.g57.x, g.origin.x, "stored bottom left X")
        near(stored.g57.y, g.origin.y, "stored bottom left Y")
        near(stored.g58.x, g.origin.x + g.length * g.cosine, "stored bottom right X")
        near(stored.g58.y, g.origin.y + g.length * g.sine, "stored bottom right Y")
        bracketGeometryNear(origin, 0.5, bracketLength)
        // The probe is the installed tool, with the length the bed gave it.
        compare(Mill.gcodeState.tool.name, "1/8\" Diameter Probe")
        compare(ctx.gcode.errorMessage, "")
    }

    // The tool stands where no page asks the user to reach past it: up at
    // machine Z 0 over the loading position.
    function verifyToolClear() {
        var m = Mill.gcodeState.mpos
        verify(Math.abs(m.z) < 0.001 && Math.abs(m.y - (Mill.posLimits.max.y - 5)) < 0.001
               && Math.abs(m.x - Mill.posLimits.max.x / 2) < 0.001, "tool clear: " + m.x + ", " + m.y + ", " + m.z)
    }

    // Failures end the loop, take the tool clear of the bracket and then
    // show their page, keeping the bed setup as it was; Next starts again
    // from the attach page.
    function test_bracket_failures_data() {
        var o = bracketOrigin
        var screw = machinePrism(9.5, 18.5, 0, -1, 3, [[0, 0], [1, 0], [1, 1.1], [0, 1.1]])
        var block = machinePrism(64, 16.5, 0, -1, 2, [[0, 0], [4, 0], [4, 2.5], [0, 2.5]])
        return [
            { tag: "a screw in the way: unusual shape", solids: [bracketSolid(o, 0), screw], page: 7 },
            { tag: "bracket in the wrong place: edge not found", solids: [bracketSolid({ x: o.x - 5, y: o.y }, 0)], page: 9 },
            { tag: "something under a long traverse: early contact", solids: [bracketSolid(o, 0), block], page: 8 },
            { tag: "no bed under the probe: touch-off failed", solids: [bracketSolid(o, 0)], noBed: true, page: 10 }
        ]
    }
    function test_bracket_failures(data) {
        prepare({ solids: data.solids, noBed: data.noBed, start: { x: 45.4, y: 40.4, z: 35 } })
        var before = setupState()
        var from = Sim.mark()
        startBracket(from)
        resumeUntil(function() { return bracketWizard.pageNumber === data.page })
        verify(bracketWizard.currentPage.visible)
        compare(pages, [1, 2, 4, 1, data.page])
        verifyToolClear()
        var rapids = linesMatching(from, /^G53G00/)
        compare(rapids.slice(-2), ["G53G00Z0", "G53G00X" + f3(Mill.posLimits.max.x / 2) + "Y" + f3(Mill.posLimits.max.y - 5)])
        compare(setupState(), before)
        compare(Mill.millSetup.bracket.attached, false)
        compare(linesMatching(from, /^\{"g5[78]":\{/), [])
        click(bracketWizard, "nextButton")
        tryCompare(bracketWizard, "pageNumber", 2)
        click(bracketWizard, "cancelButton")
        tryCompare(bracketWizard, "opened", false)
        tryCompare(sm, "idle", true)
        compare(setupState(), before)
        // The user's own cancel: a notice, no error of the machine.
        verify(ctx.gcode.notice.indexOf("left as it was") >= 0, ctx.gcode.notice)
        compare(ctx.gcode.errorMessage, "")
    }

    // A bracket located where it can be is stored and attached; one that
    // cannot be is refused on the last page, once the tool is clear, which
    // says what was found and what to check, and LOCATE AGAIN starts over.
    // A probe of another size than the 1/8" probe chosen shows its whole
    // diameter error in the length: one standard size (1/32") off is caught,
    // as is the 1/16" end mill left in the spindle.
    // Two halves of the rows located and the rows refused are three test
    // functions, so that ctest runs them side by side.
    function test_bracket_located_geometry_data() {
        return locatedGeometryRows().filter(function(row) { return !row.refusal }).slice(0, 2)
    }
    function test_bracket_located_shorter_or_moved_geometry_data() {
        return locatedGeometryRows().filter(function(row) { return !row.refusal }).slice(2)
    }
    function test_bracket_located_shorter_or_moved_geometry(data) { test_bracket_located_geometry(data) }
    function test_bracket_refused_geometry_data() {
        return locatedGeometryRows().filter(function(row) { return !!row.refusal })
    }
    function test_bracket_refused_geometry(data) { test_bracket_located_geometry(data) }
    function locatedGeometryRows() {
        var L = bracketLength
        var wrongTool = " the tool in the spindle is likely not the one chosen."
        return [
            { tag: "nominal", offset: { x: 0, y: 0 }, length: L },
            { tag: "length +0.3", offset: { x: 0, y: 0 }, length: L + 0.3 },
            { tag: "length -0.3", offset: { x: 0, y: 0 }, length: L - 0.3 },
            { tag: "origin 5 mm to the front", offset: { x: 0, y: -5 }, length: L },
            { tag: "length +3.5", offset: { x: 0, y: 0 }, length: L + 3.5,
              refusal: "The bracket was found 131.26 mm long, 3.50 mm longer than it is made (127.76 mm). No tool that probes "
                       + "finds it so: the probe likely touched something other than the bracket's end faces.\n\n" },
            { tag: "a 3/32\" tool in the spindle", offset: { x: 0, y: 0 }, length: L, toolRadius: 1.190625,
              refusal: "The bracket was found 128.56 mm long, 0.79 mm longer than it is made (127.76 mm). "
                       + "A tool 2.381 mm across, in place of the 3.175 mm tool chosen, finds it so:" + wrongTool },
            { tag: "the 1/16\" end mill left in the spindle", offset: { x: 0, y: 0 }, length: L, toolRadius: 0.79375,
              refusal: "The bracket was found 129.35 mm long, 1.59 mm longer than it is made (127.76 mm). "
                       + "A tool 1.587 mm across, in place of the 3.175 mm tool chosen, finds it so:" + wrongTool }
        ]
    }
    // The connected model's shift, the same for every row: found once.
    property var locatedShift: null
    function test_bracket_located_geometry(data) {
        if (!locatedShift) {
            prepare({ solids: [], start: { x: 45.4, y: 40.4, z: 35 } })
            locatedShift = expectedShift()
        }
        var shift = locatedShift
        // Faces where contacts fall on whole thousandths.
        var origin = { x: bracketOrigin.x + shift.x + data.offset.x + 0.0005,
                       y: bracketOrigin.y + shift.y + data.offset.y + 0.0005 }
        Sim.stop()
        tryCompare(sm, "connected", false)
        prepare({ solids: [bracketSolid(origin, 0, data.length)], toolRadius: data.toolRadius,
                  start: { x: 45.4, y: 40.4, z: 35 } })
        var before = setupState()
        var from = Sim.mark()
        startBracket(from)
        if (!data.refusal) {
            resumeUntil(function() { return !bracketWizard.opened })
            tryCompare(sm, "idle", true)
            compare(pages, [1, 2, 4, 5])
            var g = Mill.millSetup.bracket.geometry
            near(g.origin.x, origin.x, "bracket origin X")
            near(g.origin.y, origin.y, "bracket origin Y")
            // Contacts come back in thousandths.
            verify(Math.abs(g.length - data.length) <= 0.002, "bracket length " + g.length)
            verify(Mill.millSetup.bracket.attached)
            verify(storedBracket(from).g57 !== undefined, "stored in the controller")
            return
        }
        resumeUntil(function() { return bracketWizard.pageNumber === 11 })
        compare(pages, [1, 2, 4, 1, 11])
        verifyToolClear()
        var text = findChild(bracketWizard.contentItem, "refusalText").text
        verify(text.indexOf("refused") >= 0 && text.indexOf(data.refusal) >= 0, text)
        verify(text.indexOf("1/8\" Diameter Probe, shank 3.175 mm") >= 0 && text.indexOf("screws") >= 0, text)
        compare(button(bracketWizard, "acceptButton").text, "LOCATE AGAIN")
        compare(setupState(), before)
        compare(Mill.millSetup.bracket.attached, false)
        compare(linesMatching(from, /^\{"g5[78]":\{/), [])
        click(bracketWizard, "acceptButton")
        tryCompare(bracketWizard, "pageNumber", 2)
        click(bracketWizard, "cancelButton")
        tryCompare(bracketWizard, "opened", false)
        tryCompare(sm, "idle", true)
        compare(setupState(), before)
    }

    // Back on the unusual shape keeps it, stored and attached, where its
    // length is the bracket's (a shim on the long side); a shape whose
    // length cannot be (a screw beside a short side) is refused instead.
    function test_bracket_unusual_shape_kept_with_back_data() {
        return [
            { tag: "shim on the long side: kept",
              solid: machinePrism(60, 11, 0, -1, 3, [[0, 0], [16, 0], [16, 1.477], [0, 1.477]]) },
            { tag: "screw beside a short side: refused",
              solid: machinePrism(9.5, 18.5, 0, -1, 3, [[0, 0], [1, 0], [1, 1.1], [0, 1.1]]),
              refusal: "shorter than it is made" }
        ]
    }
    function test_bracket_unusual_shape_kept_with_back(data) {
        prepare({ solids: [bracketSolid(bracketOrigin, 0), data.solid], start: { x: 45.4, y: 40.4, z: 35 } })
        var before = setupState()
        var from = Sim.mark()
        startBracket(from)
        resumeUntil(function() { return bracketWizard.pageNumber === 7 })
        verify(Mill.millSetup.bracket.poorestFit > Mill.millSetup.bracket.maxAcceptableFit)
        click(bracketWizard, "backButton")
        if (data.refusal) {
            tryCompare(bracketWizard, "pageNumber", 11)
            var text = findChild(bracketWizard.contentItem, "refusalText").text
            verify(text.indexOf(data.refusal) >= 0, text)
            compare(setupState(), before)
            compare(linesMatching(from, /^\{"g5[78]":\{/), [])
            click(bracketWizard, "cancelButton")
            tryCompare(sm, "idle", true)
            compare(setupState(), before)
            return
        }
        // Back there, the tool is already clear: the bracket is stored as
        // the wizard closes.
        resumeUntil(function() { return !bracketWizard.opened && storedBracket(from).g57 !== undefined })
        tryCompare(sm, "idle", true)
        verify(Mill.millSetup.bracket.attached)
    }

    // Without the probe installed the user is asked to insert one first.
    function test_bracket_without_the_probe_asks_for_it() {
        // Faces where contacts fall on whole thousandths.
        var origin = { x: bracketOrigin.x + 0.0005, y: bracketOrigin.y + 0.0005 }
        prepare({ solids: [bracketSolid(origin, 0)], start: { x: 45.4, y: 40.4, z: 35 } })
        Mill.setTool(null, 0)
        tryVerify(function() { return !Mill.gcodeState.tool })
        sm.setupFixturing()
        tryCompare(bracketWizard, "opened", true)
        resumeUntil(function() { return bracketWizard.pageNumber === 2 })
        click(bracketWizard, "nextButton")
        tryCompare(bracketWizard, "pageNumber", 3)
        var text = findChild(bracketWizard.contentItem, "insertProbeText").text
        verify(text.indexOf("Unknown") >= 0 && text.indexOf("1/32") >= 0, text)
        click(bracketWizard, "startButton")
        resumeUntil(function() { return !bracketWizard.opened })
        tryCompare(sm, "idle", true)
        bracketGeometryNear(origin, 0, bracketLength)
        compare(Mill.gcodeState.tool.name, "1/8\" Diameter Probe")
    }

    // ---- The L-bracket ------------------------------------------------------

    readonly property var lOutline: [[-5, -5], [100, -5], [100, 0], [0, 0], [0, 100], [-5, 100]]
    function test_l_bracket_to_accept_data() {
        return [
            { tag: "front-left", back: false, corner: { x: 20, y: 15 }, start: { x: 32, y: 27, z: 4 },
              inUse: [20, 20], offset: [20, 15], anchored: false,
              confirm: "Your bracket's X offset is 20.00 mm\nYour bracket's Y offset is 15.00 mm\n\nYour material origin will be aligned to these values. "
                       + "The bracket sits square within 0.00 degrees. To accept" },
            { tag: "back-right", back: true, corner: { x: 120, y: 100 }, start: { x: 108, y: 88, z: 4 }, anchored: true,
              confirm: "Your bracket's X offset is 120.00 mm\nYour bracket's Y offset is 100.00 mm\n\nYour material origin will be aligned to these values and be set to BACK/RIGHT alignment. "
                       + "The bracket sits square within 0.00 degrees. To accept" }
        ]
    }
    function test_l_bracket_to_accept(data) {
        var S = scene
        prepare({ solids: [S.prism(data.corner.x, data.corner.y, data.back ? 180 : 0, -1, 8, lOutline)],
                  start: { x: 45.4, y: 40.4, z: 35 }, stock: { offset: { x: 3, y: 4, z: 0 } } })
        var board = Mill.millSetup.spoilboard.size
        var x = data.back ? board.x - data.corner.x : data.corner.x
        var y = data.back ? board.y - data.corner.y : data.corner.y
        var from = Sim.mark()
        sm.setupFixturingCNC()
        tryCompare(lBracketWizard, "opened", true)
        recordPage(0)
        click(lBracketWizard, "nextButton")
        tryCompare(lBracketWizard, "currentIndex", 9)
        pick(lBracketWizard, data.back ? "orientationBack" : "orientationFront")
        compare(lBracketWizard.stateMachine.installBack, data.back)
        resumeUntil(function() { return lBracketWizard.stateMachine.exposedStates.chooseOrientationPrompt2.active })
        click(lBracketWizard, "nextButton")
        tryCompare(lBracketWizard, "currentIndex", 1)
        compare(controlPanel.forceOpen, true)
        var start = S.machine(data.start)
        moveTo(start)
        var probesFrom = Sim.mark()
        click(lBracketWizard, "startButton")
        tryCompare(lBracketWizard, "currentIndex", 4, 30000)
        var s = data.back ? 1 : -1
        var P = new ProbePath.Path(start, Mill.posLimits)
        // Each wall twice, the second time 10 mm along it, away from the other.
        var wallX = S.mx(data.corner.x) - s * scene.shank, wallY = S.my(data.corner.y) - s * scene.shank
        P.move("X", s * 25.4, 100, 3.17, wallX).to("X", start.x, 2500)
         .move("Y", -s * 10, 2500).move("X", s * 25.4, 100, 3.17, wallX).to("X", start.x, 2500).move("Y", s * 10, 2500)
         .move("Y", s * 25.4, 100, 3.17, wallY).to("Y", start.y, 2500)
         .move("X", -s * 10, 2500).move("Y", s * 25.4, 100, 3.17, wallY).to("Y", start.y, 2500).move("X", s * 10, 2500)
        compareMoves(probesFrom, P)
        compare(linesMatching(from, /^G53G00/), ["G53G00Z0", "G53G00X" + f3(Mill.posLimits.max.x / 2) + "Y" + f3(Mill.posLimits.max.y - 42)])
        var confirmation = findChild(lBracketWizard.contentItem, "confirmText").text
        verify(confirmation.indexOf(data.confirm) >= 0, confirmation)
        var accepted = Sim.mark()
        click(lBracketWizard, "acceptButton")
        resumeUntil(function() { return !lBracketWizard.opened })
        tryCompare(sm, "idle", true)
        compare(pages, [0, 9, 1, 2, 3, 2, 3, 2, 3, 2, 3, 4, 8])
        // The tool rises out of the corner where the stock goes next.
        compare(linesMatching(accepted, /^G53/), ["G53G00Z0"])
        tryVerify(function() { return Math.abs(Mill.gcodeState.mpos.z) < 0.001 }, Steps.waitLimit)
        verify(holder.cncBracketInUse)
        near(holder.cncBracketX, x, "bracket X")
        near(holder.cncBracketY, y, "bracket Y")
        var placement = Document.stock.placement
        near(placement.offset.x, x, "stock offset X")
        near(placement.offset.y, y, "stock offset Y")
        compare(placement.anchorRight, data.anchored)
        compare(placement.anchorBack, data.anchored)
        compare(ctx.gcode.errorMessage, "")
    }

    // ---- The pin board ------------------------------------------------------

    // The raised spoilboard: its front-left corner near machine (10, 9),
    // about 125 by 71, its top at the bed surface, turned by `degrees`
    // (edges placed so that square contacts fall on whole thousandths).
    readonly property var board: ({ left: 9.9995, front: 9.0005, width: 125.001, depth: 71 })
    function pinBoard(degrees) {
        var b = board
        return machinePrism(b.left, b.front, degrees, -10, 0, [[0, 0], [b.width, 0], [b.width, b.depth], [0, b.depth]])
    }
    function test_pins_to_accept_data() {
        return [{ tag: "square", degrees: 0, angle: "0.000" },
                { tag: "turned", degrees: Math.atan(0.3 / 30) * 180 / Math.PI, angle: "0.573" }]
    }
    function test_pins_to_accept(data) {
        prepare({ solids: [pinBoard(data.degrees)], bed: -20, stock: { offset: { x: 3, y: 4, z: 0 } } })
        var r = scene.shank
        var t = Math.tan(data.degrees * Math.PI / 180), c = Math.cos(data.degrees * Math.PI / 180)
        // The edges where the probes cross them (the tool's own offset on a
        // turned edge, r (1/cos - 1), stays below 0.0001).
        var b = board
        var leftAt = function(y) { return b.left - (y - b.front) * t }
        var frontAt = function(x) { return b.front + (x - b.left) * t }
        var rightAt = function(y) { return b.left + b.width * c - (y - b.front - b.width * Math.sin(data.degrees * Math.PI / 180)) * t }
        var x1 = leftAt(44), x2 = leftAt(14)
        var y1x = x2 - r + 10, y2x = y1x + 55
        var y1 = frontAt(y1x), y2 = frontAt(y2x)
        var xr = rightAt(y2 - r + 5)
        var from = Sim.mark()
        sm.setupDuvePCB()
        tryCompare(pinsWizard, "opened", true)
        recordPage(0)
        var intro = findChild(pinsWizard.contentItem, "introText").text
        verify(intro.indexOf("https://" + Settings.supportHost + "/hc/en-us/articles/4403558953107-Installing-Fixturing-with-the-Bench-CNC-Low-Profile-Vise") >= 0, intro)
        click(pinsWizard, "nextButton")
        resumeUntil(function() { return pinsWizard.currentIndex === 1 })
        compare(controlPanel.forceOpen, false)
        var probesFrom = Sim.mark()
        click(pinsWizard, "startButton")
        resumeUntil(function() { return pinsWizard.currentIndex === 4 })
        var start = { x: 0, y: 44, z: -scene.toolOffset + 10 }
        var P = new ProbePath.Path(start, Mill.posLimits)
        P.move("Z", -14, 1000).move("X", 20, 100, 3.17, x1 - r).move("Z", 14, 2500)
         .move("Y", -30, 2500).move("Z", -14, 1000).move("X", 20, 100, 3.17, x2 - r).move("Z", 14, 2500)
         .move("Y", -15, 2500).move("X", 13.17, 2500).move("Z", -14, 1000).move("Y", 20, 100, 3.17, y1 - r).move("Z", 14, 2500)
         .move("X", 55, 2500).move("Z", -14, 1000).move("Y", 20, 100, 3.17, y2 - r).move("Z", 14, 2500)
         .move("X", 120, 2500).move("Y", 8.17, 2500).move("Z", -14, 1000).move("X", -20, 100, 3.17, xr + r).move("Z", 14, 2500)
        compareMoves(probesFrom, P)
        compare(linesMatching(from, /^G53/), ["G53G00Z0", "G53G00X" + f3(Mill.posLimits.min.x) + "Y" + f3(Mill.posLimits.max.y - 5),
                                             "G53G00Z0", "G53G00X0.000Y44.000", "G53G00Z" + f3(-scene.toolOffset + 10)])
        compare(linesMatching(from, /^M0$/).length, 2)
        var sm2 = pinsWizard.stateMachine
        near(sm2.finalX, x2 - 1.5, "finalX")
        near(sm2.finalY, y1 - 1.5, "finalY")
        near(sm2.finalXright, xr + 1.5, "finalXright")
        var confirmation = findChild(pinsWizard.contentItem, "confirmText").text
        verify(confirmation.indexOf("Your bed has an angle correction of " + data.angle + " degrees.") >= 0, confirmation)
        click(pinsWizard, "acceptButton")
        tryCompare(pinsWizard, "opened", false)
        tryCompare(sm, "idle", true)
        compare(pages, [0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 2, 4, 8])
        var pins = Mill.millSetup.minipcb
        verify(pins.attached)
        near(pins.geometry.origin.x, x2 - 1.5, "pin origin X")
        near(pins.geometry.origin.y, y1 - 1.5, "pin origin Y")
        near(pins.geometry.length, xr - x2 + 3, "pin span")
        compare(pins.rotationDegrees.toFixed(3), data.angle)
        compare(Document.stock.placement.offset.x, 0)
        compare(Document.stock.placement.offset.y, 0)
        compare(ctx.gcode.errorMessage, "")
    }

    // Without a valid offset the start height is unknown: refused, nothing sent.
    function test_pins_without_a_valid_offset_are_refused() {
        prepare({ solids: [pinBoard(0)], bed: -20, noOffset: true })
        var before = setupState()
        fence()
        var from = Sim.mark()
        sm.setupDuvePCB()
        tryCompare(toolDialog, "opened", true)
        compare(pinsWizard.opened, false)
        tryCompare(sm, "idle", true)
        fence()
        compare(Sim.linesSince(from).filter(function(l) { return l.charAt(0) !== "{" }), [])
        compare(setupState(), before)
    }

    // What the routine can tell is wrong is refused on the confirmation page
    // with the reason: a corner where the bracket cannot sit on this bed
    // (left of the spoilboard's edge), a bracket turned 4 degrees (its
    // second touch on each wall shows it). Accept does nothing, nothing is
    // stored, Back probes again.
    function test_l_bracket_refusals_data() {
        return [
            { tag: "corner off the bed", corner: { x: -3, y: 15 }, degrees: 0, start: { x: 9, y: 27, z: 4 },
              says: /Your bracket's X offset is -3\.00 mm\nYour bracket's Y offset is 15\.00 mm\n\nThese values cannot be used: the inside corner found lies outside the spoilboard \(139\.70 mm by 114\.40 mm\), where the bracket cannot sit\./ },
            { tag: "turned 4 degrees", corner: { x: 20, y: 15 }, degrees: 4, start: { x: 32, y: 27, z: 4 },
              says: /These values cannot be used: the bracket was found turned (3\.99|4\.00|4\.01) degrees from square, more than 0\.25 degrees: stock laid against it would lie turned\. Set the bracket square against the edge of the spoilboard and tighten it\./ }
        ]
    }
    function test_l_bracket_refusals(data) {
        prepare({ solids: [scene.prism(data.corner.x, data.corner.y, data.degrees, -1, 8, lOutline)],
                  start: { x: 45.4, y: 40.4, z: 35 } })
        var before = setupState()
        sm.setupFixturingCNC()
        tryCompare(lBracketWizard, "opened", true)
        click(lBracketWizard, "nextButton")
        pick(lBracketWizard, "orientationFront")
        resumeUntil(function() { return lBracketWizard.stateMachine.exposedStates.chooseOrientationPrompt2.active })
        click(lBracketWizard, "nextButton")
        tryCompare(lBracketWizard, "currentIndex", 1)
        moveTo(scene.machine(data.start))
        click(lBracketWizard, "startButton")
        tryCompare(lBracketWizard, "currentIndex", 4, 30000)
        var confirmation = findChild(lBracketWizard.contentItem, "confirmText").text
        verify(data.says.test(confirmation), confirmation)
        compare(button(lBracketWizard, "acceptButton").enabled, false)
        lBracketWizard.stateMachine.nextButtonPressed()
        compare(lBracketWizard.currentIndex, 4)
        click(lBracketWizard, "backButton")
        tryCompare(lBracketWizard, "currentIndex", 1)
        click(lBracketWizard, "cancelButton")
        tryCompare(lBracketWizard, "opened", false)
        tryCompare(sm, "idle", true)
        compare(setupState(), before)
    }

    // With the control screen open the L-bracket runs in its wizard there,
    // whose jog page leaves out the advice to install another tool.
    function test_l_bracket_on_the_control_screen() {
        prepare({ solids: [], start: { x: 45.4, y: 40.4, z: 35 } })
        sm.controlOpen = true
        sm.setupFixturingCNC()
        tryCompare(lBracketWizardControl, "opened", true)
        compare(lBracketWizard.opened, false)
        click(lBracketWizardControl, "nextButton")
        resumeUntil(function() { return lBracketWizardControl.stateMachine.exposedStates.chooseOrientationPrompt2.active })
        click(lBracketWizardControl, "nextButton")
        tryCompare(lBracketWizardControl, "currentIndex", 1)
        var text = findChild(lBracketWizardControl.contentItem, "jogText").text
        verify(text.indexOf("diameter: 3.18 mm).\n\nTo begin, jog the probe inside the inner corner") >= 0, text)
        click(lBracketWizardControl, "cancelButton")
        tryCompare(lBracketWizardControl, "opened", false)
        tryCompare(sm, "idle", true)
        sm.controlOpen = false
        compare(holder.cncBracketInUse, false)
    }

    // The L-bracket or the pin board not where the probe looks: the failure
    // page, Next retries (the pins from the loading position), nothing stored.
    function test_l_bracket_and_pins_failures_data() {
        return [
            { tag: "L-bracket not touched", wizard: lBracketWizard, solids: [], page: 5, retryPage: 1,
              start: function() {
                  sm.setupFixturingCNC()
                  tryCompare(lBracketWizard, "opened", true)
                  click(lBracketWizard, "nextButton")
                  resumeUntil(function() { return lBracketWizard.stateMachine.exposedStates.chooseOrientationPrompt2.active })
                  click(lBracketWizard, "nextButton")
                  tryCompare(lBracketWizard, "currentIndex", 1)
                  click(lBracketWizard, "startButton")
              } },
            { tag: "a pin under the start: early contact", wizard: pinsWizard, bed: -20, page: 6, retryPage: 1,
              solids: [pinBoard(0), machinePrism(-2, 42, 0, -10, 2, [[0, 0], [4, 0], [4, 4], [0, 4]])],
              start: function() {
                  sm.setupDuvePCB()
                  tryCompare(pinsWizard, "opened", true)
                  click(pinsWizard, "nextButton")
                  resumeUntil(function() { return pinsWizard.currentIndex === 1 })
                  click(pinsWizard, "startButton")
              } },
            { tag: "pin board missing: edge not found", wizard: pinsWizard, bed: -20, page: 5, retryPage: 1, solids: [],
              start: function() {
                  sm.setupDuvePCB()
                  tryCompare(pinsWizard, "opened", true)
                  click(pinsWizard, "nextButton")
                  resumeUntil(function() { return pinsWizard.currentIndex === 1 })
                  click(pinsWizard, "startButton")
              } }
        ]
    }
    function test_l_bracket_and_pins_failures(data) {
        prepare({ solids: data.solids, bed: data.bed, start: { x: 45.4, y: 40.4, z: 35 } })
        var before = setupState()
        data.start()
        resumeUntil(function() { return data.wizard.currentIndex === data.page })
        compare(setupState(), before)
        click(data.wizard, "nextButton")
        resumeUntil(function() { return data.wizard.currentIndex === data.retryPage })
        click(data.wizard, "cancelButton")
        tryCompare(data.wizard, "opened", false)
        tryCompare(sm, "idle", true)
        compare(setupState(), before)
    }

    // Asked for while the machine is not homed: a message, nothing opens.
    function test_locating_unhomed_is_refused_with_a_message_data() {
        return [{ tag: "bracket", request: function() { sm.setupFixturing() }, wizard: bracketWizard },
                { tag: "L-bracket", request: function() { sm.setupFixturingCNC() }, wizard: lBracketWizard },
                { tag: "pins", request: function() { sm.setupDuvePCB() }, wizard: pinsWizard }]
    }
    function test_locating_unhomed_is_refused_with_a_message(data) {
        verify(Sim.start({ solids: [], toolRadius: scene.shank }))
        tryCompare(sm, "unhomed", true, 30000)
        Steps.waitForSetUpEnd(testCase)
        var before = setupState()
        var from = Sim.mark()
        data.request()
        verify(ctx.gcode.errorMessage.indexOf("not homed") >= 0, ctx.gcode.errorMessage)
        compare(data.wizard.opened, false)
        fence()
        compare(linesMatching(from, /^G/), [])
        compare(setupState(), before)
    }

    // ---- Cancel, emergency stop, unplug mid-probe ---------------------------

    // One test function per fixture, so that ctest runs them side by side.
    function test_stopped_mid_probe_data() { return stoppedMidProbeRows("bracket") }
    function test_l_bracket_stopped_mid_probe_data() { return stoppedMidProbeRows("L-bracket") }
    function test_l_bracket_stopped_mid_probe(data) { test_stopped_mid_probe(data) }
    function test_pins_stopped_mid_probe_data() { return stoppedMidProbeRows("pins") }
    function test_pins_stopped_mid_probe(data) { test_stopped_mid_probe(data) }
    function stoppedMidProbeRows(fixture) {
        var rows = []
        var acts = [
            { name: "cancel button", act: function(w) { click(w, "cancelButton") }, userCancel: true },
            { name: "emergency stop", act: function() { verify(Sim.command("estop pressed")) } },
            { name: "unplugged", act: function() { verify(Sim.command("unplug")) }, gone: true }
        ]
        var routines = [
            { name: "bracket", wizard: bracketWizard, solids: [bracketSolid(bracketOrigin, 0)],
              start: function() { startBracket() }, probes: 4 },
            { name: "L-bracket", wizard: lBracketWizard, solids: [scene.prism(20, 15, 0, -1, 8, lOutline)],
              start: function() {
                  sm.setupFixturingCNC()
                  tryCompare(lBracketWizard, "opened", true)
                  click(lBracketWizard, "nextButton")
                  pick(lBracketWizard, "orientationFront")
                  resumeUntil(function() { return lBracketWizard.stateMachine.exposedStates.chooseOrientationPrompt2.active })
                  click(lBracketWizard, "nextButton")
                  tryCompare(lBracketWizard, "currentIndex", 1)
                  moveTo(scene.machine({ x: 32, y: 27, z: 4 }))
                  click(lBracketWizard, "startButton")
              }, probes: 1 },
            { name: "pins", wizard: pinsWizard, solids: [pinBoard(0)], bed: -20,
              start: function() {
                  sm.setupDuvePCB()
                  tryCompare(pinsWizard, "opened", true)
                  click(pinsWizard, "nextButton")
                  resumeUntil(function() { return pinsWizard.currentIndex === 1 })
                  click(pinsWizard, "startButton")
              }, probes: 3 }
        ]
        routines.filter(function(r) { return r.name === fixture }).forEach(function(r) {
            acts.forEach(function(a) {
                rows.push({ tag: r.name + ", " + a.name, routine: r, act: a.act, gone: a.gone, userCancel: !!a.userCancel })
            })
        })
        return rows
    }
    function test_stopped_mid_probe(data) {
        prepare({ solids: data.routine.solids, bed: data.routine.bed, start: { x: 45.4, y: 40.4, z: 35 } })
        var before = setupState()
        var from = Sim.mark()
        data.routine.start()
        // Slow motion, so that the act lands while a probe move runs.
        resumeUntil(function() { return probeLines(from).length >= data.routine.probes })
        verify(Sim.command("speed 0.05"))
        data.act(data.routine.wizard)
        tryCompare(data.routine.wizard, "opened", false, Steps.waitLimit)
        // The user's own cancel is a notice; a stopped machine an error.
        var said = data.userCancel ? ctx.gcode.notice : ctx.gcode.errorMessage
        verify(said !== "", "a message for the user")
        if (data.userCancel) compare(ctx.gcode.errorMessage, "")
        compare(setupState(), before)
        if (data.gone) {
            tryCompare(sm, "connected", false)
            return
        }
        var after = Sim.mark()
        verify(Sim.command("speed 1"))
        fence()
        compare(linesMatching(after, /^G38|^G53G0[0]?[XY]/), [])
        verify(/nothing was changed|left as it was/.test(said), said)
    }

    // ---- What a fixture's touches can and cannot tell ----------------------

    // One table for the fixtures located by touching their faces, with
    // another tool in the spindle than the one chosen, or the fixture
    // turned: what the routine can tell is wrong is refused with the reason
    // and nothing is stored; what one-sided touches cannot tell (the tool's
    // size) is accepted, off by half the difference, and the result page
    // names the tool diameter its figures assume. One entry per fixture.
    readonly property var viseBenchCNC: ({ "9": 1 })
    // The vise's fixed clamp, 150 long and 25 deep, its tall end's inner
    // corner at machine (x, y), turned `degrees` about it: at the back along
    // X, or on the left along Y.
    function viseClamp(along, x, y, degrees) {
        return along === "X" ? machinePrism(x, y, degrees, 0, 25, [[0, 0], [150, 0], [150, 25], [0, 25]])
                             : machinePrism(x, y, degrees, 0, 25, [[-25, 0], [0, 0], [0, 150], [-25, 150]])
    }
    function fixtureCheckRows(fixture, along) {
        var L = bracketLength
        var rows = [
            { tag: "PCB bracket, a 6.38 mm tool for the 1/8\" probe", fixture: "pcb", toolRadius: 3.19,
              refused: /The bracket was found 124\.5\d mm long, 3\.[12]\d mm shorter than it is made \(127\.76 mm\)\. A tool 6\.3[78]\d mm across, in place of the 3\.175 mm tool chosen, finds it so: the tool in the spindle is likely not the one chosen\./ },
            { tag: "L-bracket, a 1/16\" tool for the 1/8\" probe", fixture: "lbracket", toolRadius: 0.79375, degrees: 0,
              accepted: [19.206, 14.206],
              says: /Your bracket's X offset is 19\.21 mm\nYour bracket's Y offset is 14\.21 mm\n\nYour material origin will be aligned/,
              assumes: "These figures assume a tool 3.18 mm across (1/8\" Diameter Probe) in the spindle: check that it is the tool there." },
            { tag: "L-bracket turned 1 degree", fixture: "lbracket", degrees: 1,
              refused: /These values cannot be used: the bracket was found turned (0\.99|1\.00|1\.01) degrees from square, more than 0\.25 degrees/,
              assumes: "These figures assume a tool 3.18 mm across (1/8\" Diameter Probe) in the spindle" }
        ]
        ;["X", "Y"].forEach(function(along) {
            var isX = along === "X"
            // The clamp's tall end 50 from the start's side, its face at 150 (X) or 60 (Y).
            var corner = isX ? { x: 50 + scene.shank, y: 150 } : { x: 60, y: 50 + scene.shank }
            rows.push({ tag: "vise along " + along + ", a 1/8\" shank for the 1/4\" probe", fixture: "vise", along: along,
                        corner: corner, degrees: 0, chosen: quarterInchProbe, toolRadius: scene.shank,
                        // The end and the face found 1/16" beyond where they are.
                        accepted: isX ? [50 + 3.175 - 19.5, 150 - scene.shank + 3.175]
                                      : [60 + scene.shank - 3.175, 50 + 3.175 - 19.5],
                        says: /axis alignment has a variance of 0\.00 over a run of 90\.00\nTo accept these values click ACCEPT/,
                        assumes: "These figures assume a tool 6.35 mm across (1/4\" Diameter Probe) in the spindle: check that it is the tool there." })
            rows.push({ tag: "vise along " + along + " turned 1 degree", fixture: "vise", along: along, corner: corner,
                        degrees: isX ? 1 : -1,
                        refused: /axis alignment has a variance of 1\.57 over a run of 90\.00\n\nThese values cannot be used: the clamp's face was found turned 1\.00 degrees from the axis, more than 0\.25 degrees: stock clamped against it would lie turned\./,
                        assumes: "These figures assume a tool 3.18 mm across (1/8\" Diameter Probe) in the spindle" })
        })
        return rows.filter(function(row) { return row.fixture === fixture && (!along || row.along === along) })
    }
    function test_pcb_bracket_wrong_tool_is_refused_with_its_cause_data() { return fixtureCheckRows("pcb") }
    function test_pcb_bracket_wrong_tool_is_refused_with_its_cause(data) { fixtureCheck(data) }
    function test_l_bracket_wrong_tool_and_turn_data() { return fixtureCheckRows("lbracket") }
    function test_l_bracket_wrong_tool_and_turn(data) { fixtureCheck(data) }
    function test_vise_along_x_wrong_tool_and_turn_data() { return fixtureCheckRows("vise", "X") }
    function test_vise_along_x_wrong_tool_and_turn(data) { fixtureCheck(data) }
    function test_vise_along_y_wrong_tool_and_turn_data() { return fixtureCheckRows("vise", "Y") }
    function test_vise_along_y_wrong_tool_and_turn(data) { fixtureCheck(data) }

    function fixtureState() {
        var lpv = Mill.millSetup.lpv
        return setupState() + JSON.stringify([lpv.attached, lpv.horizontal, lpv.geometry.origin])
    }
    function fixtureCheck(data) {
        var wizard = { pcb: bracketWizard, lbracket: lBracketWizard, vise: viseWizard }[data.fixture]
        // The vise connects as the Bench CNC: its spoilboard's corner.
        if (data.fixture === "vise") scene.fix = { x: 4.69, y: 3.67 }
        var solids = []
        if (data.fixture === "pcb") {
            prepare({ solids: [], start: { x: 45.4, y: 40.4, z: 35 } })
            var shift = expectedShift()
            Sim.stop()
            tryCompare(sm, "connected", false)
            solids = [bracketSolid({ x: bracketOrigin.x + shift.x + 0.0005, y: bracketOrigin.y + shift.y + 0.0005 }, 0)]
        } else if (data.fixture === "lbracket") {
            solids = [scene.prism(20, 15, data.degrees, -1, 8, lOutline)]
        } else {
            solids = [viseClamp(data.along, data.corner.x, data.corner.y, data.degrees)]
        }
        prepare({ solids: solids, toolRadius: data.toolRadius, chosenTool: data.chosen, start: { x: 45.4, y: 40.4, z: 35 },
                  inputs: data.fixture === "vise" ? viseBenchCNC : undefined })
        var before = fixtureState()
        var from = Sim.mark()
        var text = ""
        if (data.fixture === "pcb") {
            startBracket(from)
            resumeUntil(function() { return bracketWizard.pageNumber === 11 })
            text = findChild(bracketWizard.contentItem, "refusalText").text
        } else {
            if (data.fixture === "lbracket") {
                sm.setupFixturingCNC()
                tryCompare(wizard, "opened", true)
                click(wizard, "nextButton")
                pick(wizard, "orientationFront")
                resumeUntil(function() { return wizard.stateMachine.exposedStates.chooseOrientationPrompt2.active })
            } else {
                sm.setupLPV()
                tryCompare(wizard, "opened", true)
                click(wizard, "nextButton")
                tryCompare(wizard, "currentIndex", 9)
                resumeUntil(function() { return !wizard.stateMachine.exposedStates.chooseOrientationPrompt.active })
                pick(wizard, data.along === "X" ? "configurationX" : "configurationY")
            }
            click(wizard, "nextButton")
            tryCompare(wizard, "currentIndex", 1)
            var at = data.fixture === "lbracket" ? scene.machine({ x: 32, y: 27, z: 4 })
                     : { x: data.along === "X" ? 40 : 50, y: data.along === "X" ? 160 : 40, z: scene.mz(10) }
            moveTo(at)
            click(wizard, "startButton")
            tryCompare(wizard, "currentIndex", 4, 30000)
            text = findChild(wizard.contentItem, "confirmText").text
            verify(text.indexOf(data.assumes) >= 0, text)
            compare(button(wizard, "acceptButton").enabled, !data.refused)
        }
        if (data.refused) {
            verify(data.refused.test(text), text)
            if (data.fixture !== "pcb") {
                // A refusal says so first, never that probing finished.
                verify(text.indexOf(data.fixture === "vise" ? "Vise location refused!" : "Bracket location refused!") === 0, text)
                verify(text.indexOf("Probing finished") < 0, text)
                // Accept takes nothing; Back probes again.
                wizard.stateMachine.nextButtonPressed()
                compare(wizard.currentIndex, 4)
                click(wizard, "backButton")
                resumeUntil(function() { return wizard.currentIndex === 1 })
            }
            click(wizard, "cancelButton")
            tryCompare(wizard, "opened", false)
            tryCompare(sm, "idle", true)
            compare(fixtureState(), before)
            compare(linesMatching(from, /^\{"g5[78]":\{/), [])
            return
        }
        verify(data.says.test(text), text)
        verify(text.indexOf("Probing finished!") === 0, text)
        click(wizard, "acceptButton")
        resumeUntil(function() { return !wizard.opened })
        tryCompare(sm, "idle", true)
        if (data.fixture === "lbracket") {
            near(Document.stock.placement.offset.x, data.accepted[0], "stock offset X")
            near(Document.stock.placement.offset.y, data.accepted[1], "stock offset Y")
        } else {
            near(Mill.millSetup.lpv.geometry.origin.x, data.accepted[0], "vise origin X")
            near(Mill.millSetup.lpv.geometry.origin.y, data.accepted[1], "vise origin Y")
        }
    }

    // The end-stop's jog page draws where to put the probe: moved the way
    // its routine probes, a probe put there meets the stock first, on the
    // end that the stop holds, whichever stop of either configuration.
    function test_end_stop_drawing_and_routine_agree_data() {
        return [{ tag: "X-axis, left stop", horizontal: true, choice: "firstStop" },
                { tag: "X-axis, right stop", horizontal: true, choice: "secondStop" },
                { tag: "Y-axis, front stop", horizontal: false, choice: "firstStop" },
                { tag: "Y-axis, back stop", horizontal: false, choice: "secondStop" }]
    }
    function test_end_stop_drawing_and_routine_agree(data) {
        var lpv = Mill.millSetup.lpv
        lpv.attached = true
        lpv.horizontal = data.horizontal
        var fix = Mill.millSetup.fixturingOffset
        scene.fix = { x: fix.x, y: fix.y }
        prepare({ inputs: viseBenchCNC, solids: [] })
        sm.setupLPVendstop()
        tryCompare(endstopWizard, "opened", true)
        click(endstopWizard, "nextButton")
        tryCompare(endstopWizard, "currentIndex", 9)
        resumeUntil(function() { return !endstopWizard.stateMachine.exposedStates.chooseWhichStopPrompt.active })
        pick(endstopWizard, data.choice)
        click(endstopWizard, "nextButton")
        tryCompare(endstopWizard, "currentIndex", 1)
        // The routine's touch-off: its axis and which way along it.
        var probing = endstopWizard.stateMachine.exposedStates.probing
        compare(probing.axisName, data.horizontal ? "X" : "Y")
        var sign = probing.distance > 0 ? 1 : -1
        // The drawing, seen from above with the front at the bottom: travel
        // as a coordinate `a` growing along the move, `b` across it.
        function part(name) {
            var item = findChild(endstopWizard.contentItem, name)
            verify(item && item.visible, name)
            return item
        }
        var probe = part("stopDiagramProbe"), stock = part("stopDiagramStock"), stop = part("stopDiagramStop")
        function span(item) {
            var x = [item.x, item.x + item.width], y = [item.y, item.y + item.height]
            var along = probing.axisName === "X" ? x.map(function(v) { return sign * v })
                                                 : y.map(function(v) { return -sign * v })
            along.sort(function(p, q) { return p - q })
            return { a0: along[0], a1: along[1], b: probing.axisName === "X" ? y : x }
        }
        var p = span(probe)
        var centre = { a: (p.a0 + p.a1) / 2, b: (p.b[0] + p.b[1]) / 2 }
        var ahead = [{ name: "stock", s: span(stock) }, { name: "stop", s: span(stop) }].filter(function(o) {
            return o.s.b[0] < centre.b && centre.b < o.s.b[1] && o.s.a0 > centre.a
        }).sort(function(m, n) { return m.s.a0 - n.s.a0 })
        verify(ahead.length > 0 && ahead[0].name === "stock",
               "moved " + (sign > 0 ? "+" : "-") + probing.axisName + " the drawn probe meets " + (ahead.length ? ahead[0].name : "nothing"))
        // The face it meets is the one the stop holds: the stop ends there,
        // on the probe's side of it.
        var face = ahead[0].s.a0, s = span(stop)
        verify(Math.abs(s.a1 - face) < 0.5, "the stop holds the face the probe meets: " + s.a1 + " against " + face)
        // The page's text takes the page's width, not the drawing's.
        fuzzyCompare(findChild(endstopWizard.contentItem, "jogText").width, endstopWizard.availableWidth, 1)
        seenAsDrawn(probing.axisName, sign, "end_stop_jog_page_" + data.tag.replace(/[^A-Za-z]+/g, "_") + ".png")
        click(endstopWizard, "cancelButton")
        tryCompare(sm, "idle", true)
    }

    // The drawing as the window shows it (kept as a picture in the build):
    // the probe whole and clear of the stock on the side it moves from,
    // its way to the stock free, and the stop's metal at the face it meets.
    function seenAsDrawn(axisName, sign, pictureName) {
        var drawing = findChild(endstopWizard.contentItem, "stopDiagram")
        var diagram = drawing.parent
        waitForRendering(drawing)
        var image = grabImage(testCase)
        image.save(ScreenshotFolder + "/" + pictureName)
        var at = drawing.mapToItem(null, 0, 0)
        function isColour(c, target) {
            return Math.abs(c.r - target.r) < 0.02 && Math.abs(c.g - target.g) < 0.02 && Math.abs(c.b - target.b) < 0.02
        }
        // Along the move (a) and across it (b), in pixels of the drawing.
        function frame(x, y) { return axisName === "X" ? { a: sign * x, b: y } : { a: -sign * y, b: x } }
        var seen = { probe: [], stock: [], metal: [] }
        for (var y = 0; y < Math.floor(drawing.height); ++y) {
            for (var x = 0; x < Math.floor(drawing.width); ++x) {
                var c = image.pixel(Math.round(at.x) + x, Math.round(at.y) + y)
                for (var kind in seen)
                    if (isColour(c, diagram[kind])) seen[kind].push(frame(x, y))
            }
        }
        function extent(points) {
            var e = { a0: Infinity, a1: -Infinity, b0: Infinity, b1: -Infinity }
            points.forEach(function(p) {
                e.a0 = Math.min(e.a0, p.a); e.a1 = Math.max(e.a1, p.a)
                e.b0 = Math.min(e.b0, p.b); e.b1 = Math.max(e.b1, p.b)
            })
            return e
        }
        var probeSize = 1.2 * diagram.u
        verify(seen.probe.length > 0.6 * Math.PI * probeSize * probeSize / 4,
               pictureName + ": the probe shows whole: " + seen.probe.length + " pixels")
        var stock = extent(seen.stock), probe = extent(seen.probe)
        verify(seen.stock.length > 0.9 * (stock.a1 - stock.a0 + 1) * (stock.b1 - stock.b0 + 1),
               pictureName + ": the stock shows as one block")
        verify(probe.a1 < stock.a0 - 1, pictureName + ": the probe lies clear of the stock, on the side it moves from: "
               + JSON.stringify(probe) + " against " + JSON.stringify(stock))
        var across = (probe.b0 + probe.b1) / 2
        verify(stock.b0 < across && across < stock.b1, pictureName + ": moving, the probe meets the stock")
        var inTheWay = seen.metal.filter(function(p) { return p.a > probe.a1 && p.a < stock.a0 && p.b >= probe.b0 && p.b <= probe.b1 })
        compare(inTheWay.length, 0, pictureName + ": nothing lies between the probe and the stock")
        var stop = seen.metal.filter(function(p) { return p.a >= stock.a0 - 2 && p.a < stock.a0 && p.b > stock.b0 && p.b < stock.b1 })
        verify(stop.length > 0, pictureName + ": the stop holds the face the probe meets")
    }
}
