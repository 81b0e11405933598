import QtQuick 2.11
import QtTest 1.2
import "../../../../../qrc2/qml"
import "../../../../../qrc2/qml/Components"
import "ProbePath.js" as ProbePath

// The probing routines against the simulator, each with a scene of its own
// and a tool of shank radius 1.5875 mm: driven from the start request
// through the wizard's buttons to Accept, checking the probe moves the
// controller received, the values written and the pages shown.
TestCase {
    id: testCase
    name: "ProbingRoutines"
    when: windowShown
    width: 1400
    height: 1000

    OTheme { id: theme }
    OStateMachine {
        id: sm
        probeMaterialUI: materialWizard
        probeCornerUI: cornerWizard
        probeRectUI: rectWizard
        probePocketUI: pocketWizard
        probeBossUI: bossWizard
        probeBoreUI: boreWizard
        probeMaterial4AlengthUI: lengthWizard
        probeMaterial4AradiusUI: radiusWizard
        cantProbeWithoutTool: toolDialog
    }
    QtObject { id: controlPanel; property bool forceOpen: false }
    OProbeMaterialWizard { id: materialWizard; machineControl: controlPanel }
    OProbeCornerWizard { id: cornerWizard; machineControl: controlPanel }
    OProbeRectWizard { id: rectWizard; machineControl: controlPanel }
    OProbePocketWizard { id: pocketWizard; machineControl: controlPanel }
    OProbeBossWizard { id: bossWizard; machineControl: controlPanel }
    OProbeBoreWizard { id: boreWizard; machineControl: controlPanel }
    OProbeMaterial4AlengthWizard { id: lengthWizard; machineControl: controlPanel }
    OProbeMaterial4AradiusWizard { id: radiusWizard; machineControl: controlPanel }
    OMessageDialog { id: toolDialog; title: "Tool needed before probing" }
    ProbingScene { id: scene }

    readonly property real s: scene.shank
    // The controller of type 5 keeps a tool length relative to 127 mm.
    readonly property real storedToolOffset: scene.toolOffset - 127
    property var plan: null
    property var pages: []

    function recordPage(index) { if (pages[pages.length - 1] !== index) pages.push(index) }
    readonly property var wizards: [materialWizard, cornerWizard, rectWizard, pocketWizard, bossWizard, boreWizard,
                                    lengthWizard, radiusWizard]
    function initTestCase() {
        wizards.forEach(function(w) { w.currentIndexChanged.connect(function() { testCase.recordPage(w.currentIndex) }) })
    }
    function init() {
        pages = []
        scene.fix = { x: 4.69, y: 3.67 }
        Mill.clearError()
        Mill.millSetup.aaxis.attached = false
    }
    function cleanup() {
        Sim.stop()
        tryCompare(sm, "connected", false)
        if (plan) Document.removePlan(plan)
        plan = null
        toolDialog.close()
    }

    // Connects to a simulator with the scene, homes, installs the tool and
    // moves to `start` (relative to the fixturing origin); the stock gets
    // the given placement and size.
    function prepare(options) {
        var start = { bed: scene.mz(options.bed || 0), solids: options.solids, toolRadius: s }
        if (options.noBed) delete start.bed
        if (options.speed) start.speed = options.speed
        verify(Sim.start(start))
        tryCompare(sm, "unhomed", true, 30000)
        var from = Sim.mark()
        sm.home()
        tryVerify(function() { return Sim.linesSince(from).indexOf("M00") >= 0 }, 30000)
        Mill.resume()
        tryCompare(sm, "idle", true, 30000)
        if (options.speed) verify(Sim.command("speed 1"))
        if (!options.noTool) installTool(options.noOffset)
        var fix = Mill.millSetup.fixturingOffset
        fuzzyCompare(fix.x, scene.fix.x, 1e-9)
        fuzzyCompare(fix.y, scene.fix.y, 1e-9)
        setStock(options.stock || {})
        if (options.start) moveTo(scene.machine(options.start))
    }
    function installTool(noOffset) {
        var log = Mill.commandLog.sourceModel
        // The 1/8" probe: shank radius 1.5875 mm.
        log.requestSendLine('{"uda":{"0":"0x4F159146","1":"0x00284E45","2":"0xA0F80C2C","3":"0x34ED2C48"}}')
        log.requestSendLine('{"g55":{"c":' + (noOffset ? 0 : storedToolOffset) + '}}')
        if (noOffset) {
            // A tool recorded without its length counts as no tool.
            fence()
            verify(!ctx.gcode.toolOffset.valid)
            return
        }
        tryVerify(function() { return !!Mill.gcodeState.tool }, 10000)
        tryVerify(function() { return ctx.gcode.toolOffset.valid }, 10000)
        fuzzyCompare(ctx.gcode.toolOffset.value, scene.toolOffset, 1e-9)
        fuzzyCompare(ctx.tool.shankRadius, s, 1e-9)
    }
    function setStock(stock) {
        var placement = Document.stock.placement
        placement.anchorRight = !!stock.anchorRight
        placement.anchorBack = !!stock.anchorBack
        setVec(placement, "offset", stock.offset || { x: 10, y: 10, z: 0 })
        setVec(Document.stock, "size", stock.size || { x: 100, y: 90, z: 20 })
    }
    // Vectors are values: read, change, write back.
    function setVec(object, name, value) {
        var v = object[name]
        v.x = value.x
        v.y = value.y
        v.z = value.z
        object[name] = v
    }
    function moveTo(p) {
        Mill.commandLog.sourceModel.requestSendLine("G53 G0 X" + p.x.toFixed(4) + " Y" + p.y.toFixed(4) + " Z" + p.z.toFixed(4))
        tryVerify(function() {
            var m = ctx.gcode.mpos
            return Math.abs(m.x - p.x) < 0.001 && Math.abs(m.y - p.y) < 0.001 && Math.abs(m.z - p.z) < 0.001
        }, 10000)
    }
    function importPlan() {
        plan = Document.importFile(Qt.resolvedUrl("probe_plan.gcode"))
        verify(plan)
        setVec(plan.placement, "offset", { x: 1, y: 2, z: 3 })
        return plan
    }

    function button(wizard, name) {
        var found = findChild(wizard.footer, name) || findChild(wizard.header, name)
        verify(found, name)
        return found
    }
    function click(wizard, name) {
        var b = button(wizard, name)
        tryCompare(b, "visible", true)
        // The footer row places its buttons on the next polish.
        b.parent.forceLayout()
        mouseClick(b)
    }
    function pick(wizard, name) {
        var choice = findChild(wizard.contentItem, name)
        verify(choice, name)
        tryCompare(choice, "visible", true)
        mouseClick(choice)
    }
    // From the introduction through the choice page (when there is one)
    // and the jog prompt's Start.
    function startThrough(wizard, choice) {
        tryCompare(wizard, "opened", true)
        compare(wizard.currentIndex, 0)
        recordPage(0)
        click(wizard, "nextButton")
        if (choice !== undefined) {
            tryCompare(wizard, "currentIndex", 9)
            if (choice) pick(wizard, choice)
            click(wizard, "nextButton")
        }
        tryCompare(wizard, "currentIndex", 1)
        compare(controlPanel.forceOpen, true)
        click(wizard, "startButton")
    }
    function compareMoves(from, path) {
        var sent = ProbePath.sentMoves(Sim.linesSince(from))
        verify(ProbePath.sameMoves(sent, path.moves, 0.002),
               "sent:\n" + ProbePath.describe(sent) + "\nexpected:\n" + ProbePath.describe(path.moves))
    }
    function near(actual, expected, what) {
        verify(Math.abs(actual - expected) <= 0.001, what + ": " + actual + " instead of " + expected)
    }

    // One row per routine and variant. `path` builds the expected moves from
    // the start (machine coordinates); `written` lists [what, read, value].
    function test_routine_to_accept_data() {
        var S = scene
        var o = 38.1
        function materialPath(P, start) {
            return P.move("Z", -120, 100, 6.35, S.mz(20))
                .move("X", -o, 2500).move("Z", -9.35, 200).move("X", o, 100, 6.35, S.mx(20) - s)
                .move("Z", 9.35, 2500).to("X", start.x, 2500)
                .move("Y", -o, 2500).move("Z", -9.35, 200).move("Y", o, 100, 6.35, S.my(15) - s)
                .move("Z", 9.35, 2500).to("Y", start.y, 2500)
        }
        var stockBox = [S.box(20, 15, 0, 100, 75, 20)]
        var rows = [
            { tag: "stock, left and front anchored", request: function() { sm.probeMaterial(false) }, wizard: materialWizard,
              solids: stockBox, start: { x: 45.4, y: 40.4, z: 35 }, stock: { offset: { x: 0, y: 0, z: 0 }, size: { x: 90, y: 70, z: 10 } },
              path: materialPath, pages: [0, 1, 2, 3, 2, 3, 2, 3, 4, 8],
              written: [["offset X", function() { return Document.stock.placement.offset.x }, 20],
                        ["offset Y", function() { return Document.stock.placement.offset.y }, 15],
                        ["thickness", function() { return Document.stock.size.z }, 20],
                        ["width", function() { return Document.stock.size.x }, 90],
                        ["depth", function() { return Document.stock.size.y }, 70]] },
            { tag: "stock, right and back anchored", request: function() { sm.probeMaterial(false) }, wizard: materialWizard,
              solids: stockBox, start: { x: 45.4, y: 40.4, z: 35 },
              stock: { anchorRight: true, anchorBack: true, offset: { x: 5, y: 6, z: 0 }, size: { x: 90, y: 70, z: 10 } },
              path: materialPath, pages: [0, 1, 2, 3, 2, 3, 2, 3, 4, 8],
              written: [["offset X", function() { return Document.stock.placement.offset.x }, 5],
                        ["offset Y", function() { return Document.stock.placement.offset.y }, 6],
                        ["width", function() { return Document.stock.size.x }, function() { return Mill.millSetup.leftRightFixturingSpan - 5 - 20 }],
                        ["depth", function() { return Document.stock.size.y }, function() { return Mill.millSetup.frontBackFixturingSpan - 6 - 15 }],
                        ["thickness", function() { return Document.stock.size.z }, 20]] },
            { tag: "stock thickness only", request: function() { sm.probeMaterial(true) }, wizard: materialWizard,
              solids: stockBox, start: { x: 45.4, y: 40.4, z: 35 }, stock: { offset: { x: 3, y: 4, z: 0 } },
              path: function(P) { return P.move("Z", -120, 100, 6.35, S.mz(20)) }, pages: [0, 1, 2, 4, 8],
              written: [["offset X", function() { return Document.stock.placement.offset.x }, 3],
                        ["offset Y", function() { return Document.stock.placement.offset.y }, 4],
                        ["thickness", function() { return Document.stock.size.z }, 20]] }
        ]
        // Corners of a part standing 25 high on stock 20 thick placed at (10, 10).
        ;[1, 2, 3, 4].forEach(function(corner) {
            var left = corner === 1 || corner === 2, front = corner === 1 || corner === 4
            var sX = left ? -1 : 1, sY = front ? -1 : 1
            var edgeX = left ? 30 : 90, edgeY = front ? 20 : 80
            rows.push({ tag: "corner " + corner, request: function() { sm.probeCorner() }, wizard: cornerWizard, choice: "corner" + corner,
                solids: [S.box(30, 20, 0, 90, 80, 25)], start: { x: edgeX - sX * 25.4, y: edgeY - sY * 25.4, z: 45 }, usesPlan: true,
                path: function(P, start) {
                    return P.move("Z", -120, 100, 6.35, S.mz(25))
                        .move("X", sX * o, 2500).move("Z", -9.35, 200).move("X", -sX * o, 100, 6.35, S.mx(edgeX) + sX * s)
                        .move("Z", 9.35, 2500).to("X", start.x, 2500)
                        .move("Y", sY * o, 2500).move("Z", -9.35, 200).move("Y", -sY * o, 100, 6.35, S.my(edgeY) + sY * s)
                        .move("Z", 9.35, 2500).to("Y", start.y, 2500)
                },
                pages: [0, 9, 1, 2, 3, 2, 3, 2, 3, 4, 8],
                written: [["plan X", function() { return testCase.plan.placement.offset.x }, edgeX - 10],
                          ["plan Y", function() { return testCase.plan.placement.offset.y }, edgeY - 10],
                          ["plan Z", function() { return testCase.plan.placement.offset.z }, 5]] })
        })
        // A web 30 wide, centred on 55, started off-centre.
        ;[["X", "axisX", true], ["Y", "axisY", false]].forEach(function(axis) {
            var a = axis[0], isX = axis[2]
            var m = isX ? S.mx : S.my
            rows.push({ tag: "web " + a, request: function() { sm.probeRect() }, wizard: rectWizard, choice: axis[1],
                solids: [isX ? S.box(40, 30, 0, 70, 90, 15) : S.box(30, 40, 0, 90, 70, 15)],
                start: isX ? { x: 56, y: 60, z: 35 } : { x: 60, y: 56, z: 35 }, usesPlan: true,
                path: function(P, start) {
                    var begin = isX ? start.x : start.y
                    return P.move("Z", -120, 100, 3.2, S.mz(15))
                        .move(a, -31.75, 2500).move("Z", -5.2, 200).move(a, 31.75, 100, 3.2, m(40) - s)
                        .move("Z", 5.2, 2500).to(a, begin, 2500)
                        .move(a, 31.75, 2500).move("Z", -5.2, 200).move(a, -31.75, 100, 3.2, m(70) + s)
                        .move("Z", 5.2, 2500).to(a, m(55), 2500)
                },
                pages: [0, 9, 1, 2, 3, 2, 3, 2, 3, 4, 8],
                written: [["plan " + a, function() { return testCase.plan.placement.offset[a.toLowerCase()] }, 45],
                          ["plan other", function() { return testCase.plan.placement.offset[isX ? "y" : "x"] }, isX ? 2 : 1],
                          ["plan Z", function() { return testCase.plan.placement.offset.z }, 3]] })
        })
        // A pocket 30 wide in a block, probed from inside below the top.
        ;[["X", "axisX", true, 60], ["Y", "axisY", false, 55]].forEach(function(axis) {
            var a = axis[0], isX = axis[2], centre = axis[3]
            var m = isX ? S.mx : S.my
            var low = centre - 15, high = centre + 15
            rows.push({ tag: "pocket " + a, request: function() { sm.probePocket() }, wizard: pocketWizard, choice: axis[1],
                solids: [isX ? S.pocket(20, 15, 0, 110, 95, 20, low, 40, high, 70, 10) : S.pocket(20, 15, 0, 110, 95, 20, 45, low, 75, high, 10)],
                start: isX ? { x: centre - 1, y: 56, z: 15 } : { x: 61, y: centre - 1, z: 15 }, usesPlan: true,
                path: function(P, start) {
                    return P.move(a, -o, 100, 3.175, m(low) + s).to(a, isX ? start.x : start.y, 2500)
                        .move(a, o, 100, 3.175, m(high) - s).to(a, m(centre), 2500)
                },
                pages: [0, 9, 1, 2, 3, 2, 3, 4, 8],
                written: [["plan " + a, function() { return testCase.plan.placement.offset[a.toLowerCase()] }, centre - 10]] })
        })
        // A boss of radius 20 at (60, 60), 25 high, started off-centre.
        var wBoss = Math.sqrt(Math.pow(20 + s, 2) - 9)
        rows.push({ tag: "boss off-centre", request: function() { sm.probeBoss() }, wizard: bossWizard, choice: "",
            solids: [S.boss(60, 60, 20, 25)], start: { x: 62, y: 57, z: 45 }, usesPlan: true,
            path: function(P, start) {
                return P.move("Z", -120, 100, 3.2, S.mz(25))
                    .move("X", -31.75, 2500).move("Z", -5.2, 200).move("X", 31.75, 100, 3.2, S.mx(60 - wBoss))
                    .move("Z", 5.2, 2500).to("X", start.x, 2500)
                    .move("X", 31.75, 2500).move("Z", -5.2, 200).move("X", -31.75, 100, 3.2, S.mx(60 + wBoss))
                    .move("Z", 5.2, 2500).to("X", S.mx(60), 2500)
                    .move("Y", -31.75, 2500).move("Z", -5.2, 200).move("Y", 31.75, 100, 3.2, S.my(60 - 20 - s))
                    .move("Z", 5.2, 2500).to("Y", start.y, 2500)
                    .move("Y", 31.75, 2500).move("Z", -5.2, 200).move("Y", -31.75, 100, 3.2, S.my(60 + 20 + s))
                    .move("Z", 5.2, 2500).to("Y", S.my(60), 2500)
            },
            pages: [0, 9, 1, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 4, 8],
            written: [["plan X", function() { return testCase.plan.placement.offset.x }, 50],
                      ["plan Y", function() { return testCase.plan.placement.offset.y }, 50],
                      ["radius", function() { return sm.probeBossUI.stateMachine.finalRadius }, 20]] })
        // A bore of radius 20 at (60, 55), started off-centre.
        var wBore = Math.sqrt(Math.pow(20 - s, 2) - 9)
        rows.push({ tag: "bore off-centre", request: function() { sm.probeBore() }, wizard: boreWizard, choice: "",
            solids: [S.bore(20, 15, 0, 110, 95, 20, 60, 55, 20, 5)], start: { x: 63, y: 52, z: 15 }, usesPlan: true,
            path: function(P, start) {
                return P.move("X", -o, 100, 3.175, S.mx(60 - wBore)).to("X", start.x, 2500)
                    .move("X", o, 100, 3.175, S.mx(60 + wBore)).to("X", S.mx(60), 2500)
                    .move("Y", -o, 100, 3.175, S.my(55 - 20 + s)).to("Y", start.y, 2500)
                    .move("Y", o, 100, 3.175, S.my(55 + 20 - s)).to("Y", S.my(55), 2500)
            },
            pages: [0, 9, 1, 2, 3, 2, 3, 2, 3, 2, 3, 4, 8],
            written: [["plan X", function() { return testCase.plan.placement.offset.x }, 50],
                      ["plan Y", function() { return testCase.plan.placement.offset.y }, 45],
                      ["radius", function() { return sm.probeBoreUI.stateMachine.finalRadius }, 20]] })
        return rows
    }
    function test_routine_to_accept(data) {
        prepare({ solids: data.solids, start: data.start, stock: data.stock })
        if (data.usesPlan) data.wizard.wizplan = importPlan()
        var start = scene.machine(data.start)
        var from = Sim.mark()
        data.request()
        startThrough(data.wizard, data.choice)
        tryCompare(data.wizard, "currentIndex", 4, 30000)
        compareMoves(from, data.path(new ProbePath.Path(start, Mill.posLimits), start))
        // The last move brought the tool back along measured positions.
        click(data.wizard, "acceptButton")
        tryCompare(data.wizard, "opened", false)
        tryCompare(sm, "idle", true)
        data.written.forEach(function(w) {
            near(w[1](), typeof w[2] === "function" ? w[2]() : w[2], w[0])
        })
        compare(pages, data.pages)
        compare(ctx.gcode.errorMessage, "")
    }

    // Stock in the rotary axis: a rod of radius 20 on the axis, 80 long from
    // the jaws; the fixturing origin is then the rotary axis mount's.
    function test_rotary_stock_to_accept_data() {
        return [
            { tag: "length", request: function() { sm.probeMaterial4Alength() }, wizard: lengthWizard,
              start: { x: 100, y: 0, z: 0 },
              path: function(P, start, S) { return P.move("X", -38, 100, 3.16, S.mx(80) + s) },
              pages: [0, 1, 2, 4, 8],
              written: [["cylinder length", function() { return Document.cylindricalStock.size.y }, 80],
                        ["stock width", function() { return Document.stock.size.x }, 80],
                        ["stock offset X", function() { return Document.stock.placement.offset.x }, 0],
                        ["cylinder radius", function() { return Document.cylindricalStock.size.x }, 7]] },
            { tag: "diameter, concentric", request: function() { sm.probeMaterial4Aradius() }, wizard: radiusWizard,
              start: { x: 40, y: 10, z: 35 },
              path: function(P, start, S) {
                  var side = 20 + 12.7
                  return P.move("Y", -10, 2500).move("Z", -120, 100, 6.35, S.mz(20))
                      .move("Y", side, 2500).move("Z", -side, 400).move("Y", -side, 100, 6.35, S.my(20) + s)
                      .move("Z", side, 2500).move("Y", -(40 + 6.35 + 12.7), 2500).move("Z", -side, 400)
                      .move("Y", side, 100, 6.35, S.my(-20) - s)
                      .move("Z", side, 2500).to("Y", S.my(0) - s, 2500)
              },
              pages: [0, 1, 3, 2, 3, 2, 3, 2, 3, 4, 8],
              written: [["diameter", function() { return sm.probeMaterial4AradiusUI.stateMachine.diameterAvg }, 40],
                        ["cylinder radius", function() { return Document.cylindricalStock.size.x }, 20],
                        ["cylinder length", function() { return Document.cylindricalStock.size.y }, 50]] }
        ]
    }
    function test_rotary_stock_to_accept(data) {
        attachRotaryAxis()
        var cylinder = Document.cylindricalStock.size
        cylinder.x = 7
        cylinder.y = 50
        Document.cylindricalStock.size = cylinder
        prepare({ solids: [scene.rod(0, 80, 0, 0, 20)], noBed: true, start: data.start })
        var start = scene.machine(data.start)
        var from = Sim.mark()
        data.request()
        startThrough(data.wizard)
        tryCompare(data.wizard, "currentIndex", 4, 30000)
        compareMoves(from, data.path(new ProbePath.Path(start, Mill.posLimits), start, scene))
        click(data.wizard, "acceptButton")
        tryCompare(data.wizard, "opened", false)
        tryCompare(sm, "idle", true)
        data.written.forEach(function(w) { near(w[1](), w[2], w[0]) })
        compare(pages, data.pages)
    }
    function attachRotaryAxis() {
        Mill.millSetup.aaxis.attached = true
        // As located mid-bed, so that both sides of the stock are in reach.
        Mill.millSetup.aaxis.updateCenterOrigin(33, 60, 65)
        var fix = Mill.millSetup.fixturingOffset
        scene.fix = { x: fix.x, y: fix.y }
    }

    function fence() {
        var from = Sim.mark()
        Mill.refreshStatus()
        tryVerify(function() { return Sim.linesSince(from).indexOf("{\"sr\":\"\"}") >= 0 }, 10000)
    }
    function probeLines(from) {
        return Sim.linesSince(from).filter(function(l) { return /^G38/.test(l) })
    }
    function stockState() {
        var st = Document.stock
        return JSON.stringify([st.size, st.placement.offset, Document.cylindricalStock.size])
    }
    function planState() { return plan ? JSON.stringify(plan.placement.offset) : "" }

    // Failures show their page, retry from the jog prompt on Next and write
    // nothing.
    function test_failure_pages_data() {
        var S = scene
        var o = 38.1
        return [
            { tag: "no contact (nonconductive stock)", request: function() { sm.probeMaterial(false) }, wizard: materialWizard,
              bed: -50, solids: [], start: { x: 45.4, y: 40.4, z: 35 }, page: 5,
              path: function(P) { return P.move("Z", -120, 100, 6.35) } },
            { tag: "contact on a protected move", request: function() { sm.probeCorner() }, wizard: cornerWizard,
              choice: "corner1", solids: [S.box(30, 20, 0, 90, 80, 25), S.box(14, 40, 0, 16, 60, 40)],
              start: { x: 55.4, y: 45.4, z: 45 }, page: 6, usesPlan: true,
              path: function(P) { return P.move("Z", -120, 100, 6.35, S.mz(25)).move("X", -o, 2500, 0, S.mx(16) + s) } },
            { tag: "contact on a plunge backs off first", request: function() { sm.probeMaterial(false) }, wizard: materialWizard,
              solids: [S.box(20, 15, 0, 100, 75, 20), S.box(0, 30, 0, 10, 50, 18.5)], start: { x: 45.4, y: 40.4, z: 35 }, page: 6,
              path: function(P) {
                  return P.move("Z", -120, 100, 6.35, S.mz(20)).move("X", -o, 2500).move("Z", -9.35, 200, 0, S.mz(18.5))
                      .move("Z", 6.35, 2500)
              } },
            { tag: "stock 3.0 thick", request: function() { sm.probeMaterial(false) }, wizard: materialWizard,
              solids: [S.box(20, 15, 0, 100, 75, 3)], start: { x: 45.4, y: 40.4, z: 35 }, page: 7,
              path: function(P) { return P.move("Z", -120, 100, 6.35, S.mz(3)) } },
            { tag: "web top 2.0", request: function() { sm.probeRect() }, wizard: rectWizard, choice: "axisX",
              solids: [S.box(40, 30, 0, 70, 90, 2)], start: { x: 56, y: 60, z: 35 }, page: 7, usesPlan: true,
              path: function(P) { return P.move("Z", -120, 100, 3.2, S.mz(2)) } },
            { tag: "boss top 2.0", request: function() { sm.probeBoss() }, wizard: bossWizard, choice: "",
              solids: [S.boss(60, 60, 20, 2)], start: { x: 62, y: 57, z: 35 }, page: 7, usesPlan: true,
              path: function(P) { return P.move("Z", -120, 100, 3.2, S.mz(2)) } },
            { tag: "rotary top on the centre line", request: function() { sm.probeMaterial4Aradius() }, wizard: radiusWizard,
              rotary: true, start: { x: 40, y: 0, z: 35 }, page: 7,
              path: function(P) { return P.move("Y", 0, 2500).move("Z", -120, 100, 6.35, S.mz(0)) } }
        ]
    }
    function test_failure_pages(data) {
        if (data.rotary) attachRotaryAxis()
        var solids = data.rotary ? [scene.rod(0, 80, 0, -10, 10)] : data.solids
        prepare({ solids: solids, start: data.start, bed: data.bed, noBed: !!data.rotary })
        if (data.usesPlan) data.wizard.wizplan = importPlan()
        var before = stockState() + planState()
        var start = scene.machine(data.start)
        var from = Sim.mark()
        data.request()
        startThrough(data.wizard, data.choice)
        tryCompare(data.wizard, "currentIndex", data.page, 30000)
        compareMoves(from, data.path(new ProbePath.Path(start, Mill.posLimits), start))
        var shown = findChild(data.wizard.contentItem, ["", "", "", "", "", "touchoffFailedPage", "earlyContactPage",
                                                        "thicknessFailedPage"][data.page])
        verify(shown.visible)
        click(data.wizard, "nextButton")
        tryCompare(data.wizard, "currentIndex", 1)
        compare(controlPanel.forceOpen, true)
        click(data.wizard, "cancelButton")
        tryCompare(data.wizard, "opened", false)
        tryCompare(sm, "idle", true)
        compare(stockState() + planState(), before)
    }

    function test_back_on_the_confirmation_writes_nothing_and_prompts_again() {
        prepare({ solids: [scene.box(20, 15, 0, 100, 75, 20)], start: { x: 45.4, y: 40.4, z: 35 } })
        var before = stockState()
        sm.probeMaterial(false)
        startThrough(materialWizard)
        tryCompare(materialWizard, "currentIndex", 4, 30000)
        click(materialWizard, "backButton")
        tryCompare(materialWizard, "currentIndex", 1)
        compare(stockState(), before)
        // A second attempt from there runs through.
        click(materialWizard, "startButton")
        tryCompare(materialWizard, "currentIndex", 4, 30000)
        click(materialWizard, "acceptButton")
        tryCompare(sm, "idle", true)
        near(Document.stock.placement.offset.x, 20, "offset X")
    }

    // The left face 4 mm from the travel limit: the back-off after the X
    // touch-off is cut short, and the return still reaches the start.
    function test_retract_cut_short_by_the_travel_limit_still_returns_to_the_start() {
        var S = scene
        var left = 4 - S.fix.x
        var relStart = { x: left + 25.4, y: 40.4, z: 35 }
        prepare({ solids: [S.box(left, 15, 0, 100, 75, 20)], start: relStart })
        var start = S.machine(relStart)
        var from = Sim.mark()
        sm.probeMaterial(false)
        startThrough(materialWizard)
        tryCompare(materialWizard, "currentIndex", 4, 30000)
        var P = new ProbePath.Path(start, Mill.posLimits)
        P.move("Z", -120, 100, 6.35, S.mz(20)).move("X", -38.1, 2500).move("Z", -9.35, 200)
            .move("X", 38.1, 100, 6.35, 4 - s)
        verify(Math.abs(P.moves[3].retract + 2.3125) < 1e-9, "the retract is cut short")
        P.move("Z", 9.35, 2500).to("X", start.x, 2500)
            .move("Y", -38.1, 2500).move("Z", -9.35, 200).move("Y", 38.1, 100, 6.35, S.my(15) - s)
            .move("Z", 9.35, 2500).to("Y", start.y, 2500)
        compareMoves(from, P)
        near(ctx.gcode.mpos.x, start.x, "X back at the start")
        near(ctx.gcode.mpos.y, start.y, "Y back at the start")
        click(materialWizard, "acceptButton")
        tryCompare(sm, "idle", true)
        near(Document.stock.placement.offset.x, left, "offset X")
    }

    // Cancel mid-touch-off, five ways: the queue is flushed, Z lifts as
    // the machine's cancel does, the wizard closes with a message, nothing
    // is written and no probe move follows.
    function test_cancel_mid_touchoff_data() {
        return [
            { tag: "cancel button", act: function() { click(materialWizard, "cancelButton") }, retracts: true },
            { tag: "escape key", act: function() { sm.cancel() }, retracts: true },
            { tag: "title-bar close", act: function() { mouseClick(button(materialWizard, "closeButton")) }, retracts: true },
            { tag: "emergency stop", act: function() { verify(Sim.command("estop pressed")) }, retracts: false },
            { tag: "unplugged", act: function() { verify(Sim.command("unplug")) }, retracts: false, gone: true }
        ]
    }
    function test_cancel_mid_touchoff(data) {
        prepare({ solids: [scene.box(20, 15, 0, 100, 75, 20)], start: { x: 45.4, y: 40.4, z: 35 }, speed: 1000 })
        var before = stockState()
        var from = Sim.mark()
        sm.probeMaterial(false)
        startThrough(materialWizard)
        tryCompare(materialWizard, "currentIndex", 2)
        tryVerify(function() { return probeLines(from).length === 1 }, 10000)
        data.act()
        tryCompare(materialWizard, "opened", false, 10000)
        verify(ctx.gcode.errorMessage !== "", "a message for the user")
        compare(stockState(), before)
        if (data.gone) {
            tryCompare(sm, "connected", false)
            return
        }
        if (data.retracts) {
            tryCompare(sm, "idle", true)
            tryVerify(function() { return Sim.linesSince(from).indexOf("G53G0Z0") >= 0 }, 10000)
            tryCompare(ctx.gcode.mpos, "z", 0, 30000)
        }
        fence()
        compare(probeLines(from).length, 1)
        compare(ctx.gcode.errorMessage.indexOf("nothing was changed") >= 0, true, ctx.gcode.errorMessage)
    }

    // Without a known tool or a valid offset: the dialog, and nothing sent.
    function test_no_tool_or_no_offset_opens_the_dialog_and_sends_nothing_data() {
        return [{ tag: "no tool", noTool: true }, { tag: "no valid offset", noOffset: true }]
    }
    function test_no_tool_or_no_offset_opens_the_dialog_and_sends_nothing(data) {
        prepare({ solids: [scene.box(20, 15, 0, 100, 75, 20)], start: { x: 45.4, y: 40.4, z: 35 },
                  noTool: data.noTool, noOffset: data.noOffset })
        fence()
        var from = Sim.mark()
        sm.probeCorner()
        tryCompare(toolDialog, "opened", true)
        compare(cornerWizard.opened, false)
        tryCompare(sm, "idle", true)
        fence()
        compare(Sim.linesSince(from).filter(function(l) { return l.charAt(0) !== "{" }), [])
    }

    function test_start_unhomed_or_busy_is_refused_with_a_message() {
        verify(Sim.start({ solids: [], toolRadius: s }))
        tryCompare(sm, "unhomed", true, 30000)
        var from = Sim.mark()
        sm.probeBoss()
        verify(ctx.gcode.errorMessage.indexOf("not homed") >= 0, ctx.gcode.errorMessage)
        compare(bossWizard.opened, false)
        Mill.clearError()
        sm.home()
        tryVerify(function() { return Sim.linesSince(from).indexOf("M00") >= 0 }, 30000)
        Mill.resume()
        tryCompare(sm, "idle", true, 30000)
        installTool()
        sm.probeMaterial(false)
        tryCompare(materialWizard, "opened", true)
        sm.probeBoss()
        verify(ctx.gcode.errorMessage.indexOf("busy") >= 0, ctx.gcode.errorMessage)
        compare(bossWizard.opened, false)
        compare(materialWizard.opened, true)
        click(materialWizard, "cancelButton")
        tryCompare(sm, "idle", true)
        compare(probeLines(from), [])
    }

    // Typed lengths: out of range or zero is refused with a message and
    // leaves the routine's value; inches convert.
    function typeInto(field, text) {
        field.forceActiveFocus()
        field.selectAll()
        for (var i = 0; i < text.length; ++i) keyClick(text.charAt(i))
    }
    function test_typed_inputs() {
        prepare({ solids: [scene.boss(60, 60, 20, 25)], start: { x: 62, y: 57, z: 45 } })
        bossWizard.wizplan = importPlan()
        var from = Sim.mark()
        sm.probeBoss()
        tryCompare(bossWizard, "opened", true)
        click(bossWizard, "nextButton")
        tryCompare(bossWizard, "currentIndex", 9)
        var routine = bossWizard.stateMachine
        var field = findChild(bossWizard.contentItem, "probeInputField")
        typeInto(field, "0")
        click(bossWizard, "nextButton")
        compare(bossWizard.currentIndex, 9)
        var error = findChild(bossWizard.contentItem, "probeInputError")
        verify(error.visible && error.text.indexOf("0.001") >= 0, error.text)
        compare(routine.inputBossDiameter, 50.8)
        Settings.unitsInMM = false
        typeInto(field, "0.031")
        click(bossWizard, "nextButton")
        tryCompare(bossWizard, "currentIndex", 1)
        compare(routine.inputBossDiameter, 0.79)
        Settings.unitsInMM = true
        click(bossWizard, "cancelButton")
        tryCompare(sm, "idle", true)
        compare(probeLines(from), [])
        // The value typed stays for the next run.
        sm.probeBoss()
        tryCompare(bossWizard, "opened", true)
        compare(bossWizard.stateMachine.inputBossDiameter, 0.79)
        click(bossWizard, "cancelButton")
        tryCompare(sm, "idle", true)
    }

    // A step whose distance is not a number is never sent: the failure
    // page says why, and Next tries again.
    function test_step_with_an_unknown_distance_is_not_sent() {
        prepare({ solids: [scene.box(30, 20, 0, 90, 80, 25)], start: { x: 55.4, y: 45.4, z: 45 } })
        cornerWizard.wizplan = importPlan()
        var from = Sim.mark()
        sm.probeCorner()
        tryCompare(cornerWizard, "opened", true)
        cornerWizard.stateMachine.inputInsideDistance = NaN
        startThrough(cornerWizard, "corner1")
        tryCompare(cornerWizard, "currentIndex", 5, 30000)
        var message = findChild(cornerWizard.contentItem, "failureMessage")
        verify(message.visible && message.text.indexOf("was not sent") >= 0, message.text)
        compare(probeLines(from).length, 1)
        cornerWizard.stateMachine.inputInsideDistance = 25.4
        click(cornerWizard, "nextButton")
        tryCompare(cornerWizard, "currentIndex", 1)
        compare(message.visible, false)
        click(cornerWizard, "cancelButton")
        tryCompare(sm, "idle", true)
        compare(plan.placement.offset.x, 1)
    }
}
