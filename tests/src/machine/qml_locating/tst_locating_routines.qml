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

    function test_bracket_lines_and_stored_geometry() {
        prepare({ solids: [], start: { x: 45.4, y: 40.4, z: 35 } })
        var shift = expectedShift()
        var origin = { x: bracketOrigin.x + shift.x + 0.2505, y: bracketOrigin.y + shift.y - 0.1495 }
        Sim.stop()
        tryCompare(sm, "connected", false)
        prepare({ solids: [bracketSolid(origin, 0.5)], start: { x: 45.4, y: 40.4, z: 35 } })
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
    // The rows located and the rows refused are two test functions, so that
    // ctest runs them side by side.
    function test_bracket_located_geometry_data() {
        return locatedGeometryRows().filter(function(row) { return !row.refusal })
    }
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
              refusal: "The bracket was found 131.26 mm long, 3.50 mm longer than it is made (127.76 mm).\n\n" },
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
        tryVerify(function() { return Math.abs(Mill.gcodeState.mpos.z) < 0.001 }, 10000)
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

    function test_stopped_mid_probe_data() {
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
        routines.forEach(function(r) {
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
        tryCompare(data.routine.wizard, "opened", false, 10000)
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
}
