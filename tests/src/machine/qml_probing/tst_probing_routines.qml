import QtQuick 2.11
import QtTest 1.2
import "ProbePath.js" as ProbePath
import "../qml/MachineSteps.js" as Steps

// The probing routines against the simulator, each with a scene of its own
// and a tool of shank radius 1.5875 mm: driven from the start request
// through the wizard's buttons to Accept, checking the probe moves the
// controller received, the values written and the pages shown.
ProbingTestCase {
    id: testCase
    name: "ProbingRoutines"

    // One row per routine and variant. `path` builds the expected moves from
    // the start (machine coordinates); `written` lists [what, read, value].
    // The stock, the corner, the web and pocket, and the boss and bore rows
    // are four test functions, so that ctest runs them side by side.
    function test_routine_to_accept_data() {
        return routineRows().filter(function(row) { return row.wizard === materialWizard })
    }
    function test_corner_routine_to_accept_data() {
        return routineRows().filter(function(row) { return row.wizard === cornerWizard })
    }
    function test_corner_routine_to_accept(data) { test_routine_to_accept(data) }
    function test_centre_routine_to_accept_data() {
        return routineRows().filter(function(row) { return row.wizard === rectWizard || row.wizard === pocketWizard })
    }
    function test_centre_routine_to_accept(data) { test_routine_to_accept(data) }
    function test_round_centre_routine_to_accept_data() {
        return routineRows().filter(function(row) { return row.wizard === bossWizard || row.wizard === boreWizard })
    }
    function test_round_centre_routine_to_accept(data) { test_routine_to_accept(data) }
    function routineRows() {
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
              confirm: ["Your material X offset will be set to 20.00 mm", "Your material Y offset will be set to 15.00 mm",
                        "Your material thickness will be set to 20.00 mm (calculated from a touch-off point of 20.00 mm minus your Z offset of 0.00 mm)"],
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
              confirm: ["Probing finished.\nYour material thickness will be set to 20.00 mm"],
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
            confirm: ["Your boss X center offset (relative to the material origin) is 50.00 mm",
                      "Your boss radius is 20.00 mm\nHit Accept to use the X and Y values as your Plan origin, or Back to start over."],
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
        var confirmation = findChild(data.wizard.contentItem, "confirmText").text
        ;(data.confirm || []).forEach(function(text) { verify(confirmation.indexOf(text) >= 0, confirmation) })
        click(data.wizard, "acceptButton")
        // The pocket and bore lift the tool out of the feature first.
        resumeUntil(function() { return !data.wizard.opened })
        tryCompare(sm, "idle", true)
        data.written.forEach(function(w) {
            near(w[1](), typeof w[2] === "function" ? w[2]() : w[2], w[0])
        })
        compare(pages, data.pages)
        compare(ctx.gcode.errorMessage, "")
    }

    // Failures show their page, retry from the jog prompt on Next and write
    // nothing. After an early contact the tool has backed off from the body
    // with a plain rapid (a probe move started in contact would end at once)
    // before the page shows, and stands the retract distance clear. The
    // stock and corner routines' misses and early contacts, the centre
    // routines' early contacts and the thin stock are three test functions,
    // so that ctest runs them side by side.
    function test_failure_pages_data() {
        return failureRows().filter(function(row) {
            return row.page !== 7 && (row.wizard === materialWizard || row.wizard === cornerWizard)
        })
    }
    function test_centre_routine_failure_pages_data() {
        return failureRows().filter(function(row) {
            return row.page !== 7 && row.wizard !== materialWizard && row.wizard !== cornerWizard
        })
    }
    function test_centre_routine_failure_pages(data) { test_failure_pages(data) }
    function test_too_thin_failure_pages_data() { return failureRows().filter(function(row) { return row.page === 7 }) }
    function test_too_thin_failure_pages(data) { test_failure_pages(data) }
    function failureRows() {
        var S = scene
        var o = 38.1
        return [
            { tag: "no contact (nonconductive stock)", request: function() { sm.probeMaterial(false) }, wizard: materialWizard,
              bed: -50, solids: [], start: { x: 45.4, y: 40.4, z: 35 }, page: 5,
              path: function(P) { return P.move("Z", -120, 100, 6.35) } },
            { tag: "corner's protected move into a taller body", request: function() { sm.probeCorner() }, wizard: cornerWizard,
              choice: "corner1", solids: [S.box(30, 20, 0, 90, 80, 25), S.box(14, 40, 0, 16, 60, 40)],
              start: { x: 55.4, y: 45.4, z: 45 }, page: 6, usesPlan: true,
              path: function(P) { return P.move("Z", -120, 100, 6.35, S.mz(25)).move("X", -o, 2500, 6.35, S.mx(16) + s) } },
            { tag: "stock plunge onto a lower body", request: function() { sm.probeMaterial(false) }, wizard: materialWizard,
              solids: [S.box(20, 15, 0, 100, 75, 20), S.box(0, 30, 0, 10, 50, 18.5)], start: { x: 45.4, y: 40.4, z: 35 }, page: 6,
              path: function(P) {
                  return P.move("Z", -120, 100, 6.35, S.mz(20)).move("X", -o, 2500).move("Z", -9.35, 200, 6.35, S.mz(18.5))
              } },
            // Diameter 10 typed over a web 15 wide: the plunge lands on its edge.
            { tag: "boss plunge on an edge", request: function() { sm.probeBoss() }, wizard: bossWizard, choice: "", typed: "10",
              solids: [S.box(52.5, 30, 0, 67.5, 90, 25)], start: { x: 60, y: 60, z: 45 }, page: 6, usesPlan: true,
              path: function(P) {
                  return P.move("Z", -120, 100, 3.2, S.mz(25)).move("X", -8.2, 2500).move("Z", -5.2, 200, 3.2, S.mz(25))
              } },
            { tag: "web plunge on a neighbouring body", request: function() { sm.probeRect() }, wizard: rectWizard, choice: "axisX",
              solids: [S.box(40, 30, 0, 70, 90, 15), S.box(18, 30, 0, 27, 90, 14)], start: { x: 56, y: 60, z: 35 }, page: 6,
              usesPlan: true,
              path: function(P) {
                  return P.move("Z", -120, 100, 3.2, S.mz(15)).move("X", -31.75, 2500).move("Z", -5.2, 200, 3.2, S.mz(14))
              } },
            // Started with the tool pressed 0.5 mm into the left wall: the
            // first touch-off touches where it starts. Nothing is taken for a
            // touch and nothing backs off along the move (deeper into the
            // wall): the tool lifts and the page says the probe already touched.
            { tag: "pocket started in its wall", request: function() { sm.probePocket() }, wizard: pocketWizard, choice: "axisX",
              solids: [S.pocket(20, 15, 0, 110, 95, 20, 45, 40, 75, 70, 10)], start: { x: 45 + s - 0.5, y: 56, z: 15 }, page: 6,
              usesPlan: true, alreadyTouching: true,
              path: function(P, start) { return P.move("X", -o, 100, 3.175, start.x) } },
            { tag: "bore started in its wall", request: function() { sm.probeBore() }, wizard: boreWizard, choice: "",
              solids: [S.bore(20, 15, 0, 110, 95, 20, 60, 55, 20, 5)], start: { x: 40 + s - 0.5, y: 55, z: 15 }, page: 6,
              usesPlan: true, alreadyTouching: true,
              path: function(P, start) { return P.move("X", -o, 100, 3.175, start.x) } },
            { tag: "stock 3.0 thick", request: function() { sm.probeMaterial(false) }, wizard: materialWizard,
              solids: [S.box(20, 15, 0, 100, 75, 3)], start: { x: 45.4, y: 40.4, z: 35 }, page: 7,
              path: function(P) { return P.move("Z", -120, 100, 6.35, S.mz(3)) } },
            { tag: "web top 2.0", request: function() { sm.probeRect() }, wizard: rectWizard, choice: "axisX",
              solids: [S.box(40, 30, 0, 70, 90, 2)], start: { x: 56, y: 60, z: 35 }, page: 7, usesPlan: true,
              path: function(P) { return P.move("Z", -120, 100, 3.2, S.mz(2)) } },
            { tag: "boss top 2.0", request: function() { sm.probeBoss() }, wizard: bossWizard, choice: "",
              solids: [S.boss(60, 60, 20, 2)], start: { x: 62, y: 57, z: 35 }, page: 7, usesPlan: true,
              path: function(P) { return P.move("Z", -120, 100, 3.2, S.mz(2)) } }
        ]
    }
    function test_failure_pages(data) {
        prepare({ solids: data.solids, start: data.start, bed: data.bed })
        if (data.usesPlan) data.wizard.wizplan = importPlan()
        var before = stockState() + planState()
        var start = scene.machine(data.start)
        var from = Sim.mark()
        data.request()
        startThrough(data.wizard, data.choice, data.typed)
        // A lift ends with a program pause.
        resumeUntil(function() { return data.wizard.currentIndex === data.page })
        var path = data.path(new ProbePath.Path(start, Mill.posLimits), start)
        compareMoves(from, path)
        var shown = findChild(data.wizard.contentItem, ["", "", "", "", "", "touchoffFailedPage", "earlyContactPage",
                                                        "thicknessFailedPage"][data.page])
        verify(shown.visible)
        if (data.alreadyTouching) {
            // Lifted, not backed off, before the page showed; it says why.
            var sent = Steps.linesUpToFence(testCase, from).filter(function(l) {
                return /^G/.test(l) && !/^G10/.test(l) && /[XYZA]-?[\d.]/.test(l)
            })
            compare(sent.slice(-2), [probeLines(from)[0], "G53G00Z0"])
            tryVerify(function() { return Math.abs(ctx.gcode.mpos.z) <= 0.001 }, Steps.waitLimit, "lifted to machine Z 0")
            var said = findChild(data.wizard.contentItem, "earlyContactMessage")
            verify(said.visible && said.text.indexOf("already touched") >= 0, said.text)
        } else if (data.page === 6) {
            // The back-off was sent before the page showed, and nothing after it.
            var touched = path.moves[path.moves.length - 1]
            var moves = Steps.linesUpToFence(testCase, from).filter(function(l) {
                return /^G/.test(l) && !/^G10/.test(l) && /[XYZA]-?[\d.]/.test(l)
            })
            var last = /^G91G0([XYZA])(-?[\d.]+)$/.exec(moves[moves.length - 1])
            verify(last && last[1] === touched.axis && Math.abs(Number(last[2]) - touched.retract) <= 0.002,
                   "a plain back-off last: " + moves.slice(-3).join(" "))
            var axis = touched.axis.toLowerCase()
            tryVerify(function() { return Math.abs(ctx.gcode.mpos[axis] - path.pos[touched.axis]) <= 0.002 }, Steps.waitLimit,
                      "stands " + touched.retract + " clear of the contact: " + ctx.gcode.mpos[axis])
        }
        click(data.wizard, "nextButton")
        tryCompare(data.wizard, "currentIndex", 1)
        compare(controlPanel.forceOpen, true)
        click(data.wizard, "cancelButton")
        tryCompare(data.wizard, "opened", false)
        tryCompare(sm, "idle", true)
        compare(stockState() + planState(), before)
    }

    // The pages speak the user's unit: the diameter of the 1/8" probe and
    // the default lengths beside the fields, which show that unit.
    function test_texts_follow_the_unit_setting_data() {
        return [
            { tag: "millimetres", inMM: true, tool: "; diameter: 3.18 mm)", one: "25.4 mm", two: "50.8 mm" },
            { tag: "inches", inMM: false, tool: "; diameter: 0.125 in)", one: "1\"", two: "2\"" }
        ]
    }
    function test_texts_follow_the_unit_setting(data) {
        prepare({ solids: [] })
        var routines = [
            { request: function() { sm.probeBoss() }, wizard: bossWizard, choice: "", hint: "default diameter of " + data.two + ". " },
            { request: function() { sm.probeBore() }, wizard: boreWizard, choice: "", hint: "default diameter of " + data.two + ". " },
            { request: function() { sm.probeCorner() }, wizard: cornerWizard, choice: "corner1",
              jog: "The default position is " + data.one + " inset", hint: "default distance of " + data.one + ". " },
            { request: function() { sm.probeRect() }, wizard: rectWizard, choice: "axisX", hint: "default distance of " + data.one + ". " },
            { request: function() { sm.probePocket() }, wizard: pocketWizard, choice: "axisX", hint: "default distance of " + data.one + ". " },
            { request: function() { sm.probeMaterial(false) }, wizard: materialWizard,
              jog: "roughly " + data.one + " above the stock and " + data.one + " inset from the front left corner" }
        ]
        var from = Sim.mark()
        Settings.unitsInMM = data.inMM
        try {
            routines.forEach(function(r) {
                var w = r.wizard
                function contains(name, text) {
                    var item = findChild(w.contentItem, name)
                    verify(item && item.visible && item.text.indexOf(text) >= 0, w.title + ", " + name + ": " + (item ? item.text : ""))
                }
                r.request()
                tryCompare(w, "opened", true)
                compare(w.currentIndex, 0)
                contains("introText", data.tool)
                click(w, "nextButton")
                if (r.choice !== undefined) {
                    tryCompare(w, "currentIndex", 9)
                    if (r.choice) pick(w, r.choice)
                    if (w === bossWizard || w === boreWizard) contains("inputHint", r.hint)
                    click(w, "nextButton")
                }
                tryCompare(w, "currentIndex", 1)
                if (r.jog) contains("jogText", r.jog)
                if (r.hint && w !== bossWizard && w !== boreWizard) contains("inputHint", r.hint)
                click(w, "cancelButton")
                tryCompare(w, "opened", false)
                tryCompare(sm, "idle", true)
            })
        } finally {
            Settings.unitsInMM = true
        }
        compare(probeLines(from), [])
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
    // touch-off is cut short, and the return still reaches the start. At
    // the firmware's own status interval.
    function test_retract_cut_short_by_the_travel_limit_still_returns_to_the_start() {
        var S = scene
        var left = 4 - S.fix.x
        var relStart = { x: left + 25.4, y: 40.4, z: 35 }
        prepare({ solids: [S.box(left, 15, 0, 100, 75, 20)], start: relStart, statusInterval: firmwareStatusInterval })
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
    // is written and no probe move follows. The user's three ways and the
    // machine's two are two test functions, so that ctest runs them side by
    // side.
    function test_cancel_mid_touchoff_data() {
        return [
            { tag: "cancel button", act: function() { click(materialWizard, "cancelButton") }, retracts: true },
            { tag: "escape key", act: function() { sm.cancel() }, retracts: true },
            { tag: "title-bar close", act: function() { mouseClick(button(materialWizard, "closeButton")) }, retracts: true }
        ]
    }
    function test_machine_stopped_mid_touchoff_data() {
        return [
            { tag: "emergency stop", act: function() { verify(Sim.command("estop pressed")) }, retracts: false },
            { tag: "unplugged", act: function() { verify(Sim.command("unplug")) }, retracts: false, gone: true }
        ]
    }
    function test_machine_stopped_mid_touchoff(data) { test_cancel_mid_touchoff(data) }
    function test_cancel_mid_touchoff(data) {
        prepare({ solids: [scene.box(20, 15, 0, 100, 75, 20)], start: { x: 45.4, y: 40.4, z: 35 }, speed: 1000,
                  thenSpeed: 1000 })
        // At rest at the start: from here on as fast as a real machine, so
        // that the touch-off is still under way when the test acts.
        verify(Sim.command("speed 1"))
        var before = stockState()
        var from = Sim.mark()
        sm.probeMaterial(false)
        startThrough(materialWizard)
        tryCompare(materialWizard, "currentIndex", 2)
        tryVerify(function() { return probeLines(from).length === 1 }, Steps.waitLimit)
        data.act()
        tryCompare(materialWizard, "opened", false, Steps.waitLimit)
        // The user's own cancel is a notice; a stopped machine an error.
        var said = data.retracts ? ctx.gcode.notice : ctx.gcode.errorMessage
        verify(said !== "", "a message for the user")
        if (data.retracts) compare(ctx.gcode.errorMessage, "")
        compare(stockState(), before)
        if (data.gone) {
            tryCompare(sm, "connected", false)
            return
        }
        if (data.retracts) {
            tryCompare(sm, "idle", true)
            tryVerify(function() { return Sim.linesSince(from).indexOf("G53G0Z0") >= 0 }, Steps.waitLimit)
            // The touch-off is over once the lift has arrived: the lift need not take a real machine's time.
            verify(Sim.command("speed 1000"))
            tryCompare(ctx.gcode.mpos, "z", 0, 30000)
        }
        fence()
        compare(probeLines(from).length, 1)
        compare(said.indexOf("nothing was changed") >= 0, true, said)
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
        Steps.resumeUntilIdle(testCase, sm)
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

    // ---- Pockets and bores narrower than the probe's reach ----------------

    // A feature centred on relative (60, 55) leaving the probe `free` mm to
    // move in (its width less the probe's diameter): the Y centre line of a
    // pocket, or a bore. Each run starts 0.2 mm off the centre. With the
    // size typed right, left at its default and typed four times that, the
    // probe never ends a plain move inside the material and the centre is
    // exact; a size that leaves the probe no room to back off is refused on
    // its page; started touching a wall, the probe is lifted, never backed
    // off along its move, and the page says it already touched. One entry per
    // feature, free width and probe.
    function test_pocket_1_5_mm_wider_than_the_eighth_inch_probe() { insideFeatureRuns("pocket", 1.5, eighthInchProbe) }
    function test_pocket_1_5_mm_wider_than_the_quarter_inch_probe() { insideFeatureRuns("pocket", 1.5, quarterInchProbe) }
    function test_pocket_3_mm_wider_than_the_eighth_inch_probe() { insideFeatureRuns("pocket", 3, eighthInchProbe) }
    function test_pocket_3_mm_wider_than_the_quarter_inch_probe() { insideFeatureRuns("pocket", 3, quarterInchProbe) }
    function test_pocket_10_mm_wider_than_the_eighth_inch_probe() { insideFeatureRuns("pocket", 10, eighthInchProbe) }
    function test_pocket_10_mm_wider_than_the_quarter_inch_probe() { insideFeatureRuns("pocket", 10, quarterInchProbe) }
    function test_bore_1_5_mm_wider_than_the_eighth_inch_probe() { insideFeatureRuns("bore", 1.5, eighthInchProbe) }
    function test_bore_1_5_mm_wider_than_the_quarter_inch_probe() { insideFeatureRuns("bore", 1.5, quarterInchProbe) }
    function test_bore_3_mm_wider_than_the_eighth_inch_probe() { insideFeatureRuns("bore", 3, eighthInchProbe) }
    function test_bore_3_mm_wider_than_the_quarter_inch_probe() { insideFeatureRuns("bore", 3, quarterInchProbe) }
    function test_bore_10_mm_wider_than_the_eighth_inch_probe() { insideFeatureRuns("bore", 10, eighthInchProbe) }
    function test_bore_10_mm_wider_than_the_quarter_inch_probe() { insideFeatureRuns("bore", 10, quarterInchProbe) }

    function insideFeatureRuns(kind, free, probe) {
        var S = scene
        var r = probe.radius
        var width = free + 2 * r
        var isPocket = kind === "pocket"
        var wizard = isPocket ? pocketWizard : boreWizard
        var solid = isPocket ? S.pocket(20, 15, 0, 110, 95, 20, 45, 55 - width / 2, 75, 55 + width / 2, 10)
                             : S.bore(20, 15, 0, 110, 95, 20, 60, 55, width / 2, 5)
        prepare({ solids: [solid], chosenTool: probe })
        wizard.wizplan = importPlan()
        // The typed size: the pocket's distance from its centre to each wall,
        // or the bore's diameter, in mm with two decimals.
        var right = isPocket ? width / 2 : width
        var byDefault = isPocket ? 25.4 : 50.8
        var runs = [{ name: "right", typed: right.toFixed(2) }, { name: "default", typed: String(byDefault) },
                    { name: "too large", typed: String(4 * byDefault) }]
        runs.forEach(function(run) {
            var from = startInside(wizard, { x: isPocket ? 60 : 60.2, y: 55.2 }, run.typed)
            tryCompare(wizard, "currentIndex", 4, 30000)
            var routine = wizard.stateMachine
            if (isPocket) {
                near(routine.center, 55, run.name + ": pocket centre")
            } else {
                near(routine.centerX, 60, run.name + ": bore centre X")
                near(routine.centerY, 55, run.name + ": bore centre Y")
            }
            compare(Sim.movesInsideBodiesSince(from), [], run.name + ": plain moves inside the material")
            var accepted = Sim.mark()
            click(wizard, "acceptButton")
            resumeUntil(function() { return !wizard.opened })
            tryCompare(sm, "idle", true)
            // Out of the feature, where it would stand in the user's way.
            compare(Sim.linesSince(accepted).filter(function(l) { return /^(G53G0|G91G0|G38)/.test(l) }), ["G53G00Z0"],
                    run.name + ": lifted after Accept")
            tryVerify(function() { return Math.abs(ctx.gcode.mpos.z) < 0.001 }, Steps.waitLimit, run.name + ": at machine Z 0")
        })

        // Started touching the first wall it probes.
        var touching = startInside(wizard, isPocket ? { x: 60, y: 55 - width / 2 + r } : { x: 60 - width / 2 + r, y: 55 },
                                   right.toFixed(2))
        resumeUntil(function() { return wizard.currentIndex === 6 })
        var sent = Steps.linesUpToFence(testCase, touching).filter(function(l) { return /^(G53G0|G91G0|G38)/.test(l) })
        compare(sent.length, 2, "touched at once: " + sent.join(" "))
        verify(/^G38/.test(sent[0]), sent[0])
        compare(sent[1], "G53G00Z0")
        tryVerify(function() { return Math.abs(ctx.gcode.mpos.z) < 0.001 }, Steps.waitLimit, "lifted clear of the wall")
        var said = findChild(wizard.contentItem, "earlyContactMessage")
        verify(said.visible && said.text.indexOf("already touched") >= 0, said.text)
        // The move was the first touch, not one running into the material.
        var heading = findChild(wizard.contentItem, "earlyContactText").text
        verify(heading.indexOf("was touching the material before it moved") >= 0, heading)
        verify(heading.indexOf("unexpectedly ran into") < 0, heading)
        compare(Sim.movesInsideBodiesSince(touching), [])
        click(wizard, "cancelButton")
        tryCompare(sm, "idle", true)

        // A size the probe and its smallest back-off do not fit.
        var tooSmall = isPocket ? (r + 0.1).toFixed(2) : (2 * (r + 0.1)).toFixed(2)
        descendTo(scene.machine({ x: 60, y: 55, z: 15 }))
        var refusedFrom = Sim.mark()
        var planBefore = planState()
        wizard === pocketWizard ? sm.probePocket() : sm.probeBore()
        tryCompare(wizard, "opened", true)
        click(wizard, "nextButton")
        tryCompare(wizard, "currentIndex", 9)
        var page = isPocket ? 1 : 9
        if (isPocket) {
            pick(wizard, "axisY")
            click(wizard, "nextButton")
            tryCompare(wizard, "currentIndex", 1)
        }
        var field = findChild(wizard.contentItem, "probeInputField")
        var go = button(wizard, isPocket ? "startButton" : "nextButton")
        typeInto(field, tooSmall)
        click(wizard, isPocket ? "startButton" : "nextButton")
        compare(wizard.currentIndex, page)
        var error = findChild(wizard.contentItem, "probeInputError")
        verify(error.visible && error.text.indexOf("leaves no room for this probe (" + probe.across + " mm across)") >= 0,
               error.text)
        // The refusal wraps inside the wizard; the size typed stays through
        // Return and Tab, and the routine cannot go on with another until it
        // is mended.
        tryVerify(function() { return error.lineCount > 1 }, Steps.waitLimit, error.text)
        verify(error.mapToItem(wizard.contentItem, error.width, 0).x <= wizard.contentItem.width, "within the wizard")
        compare(go.enabled, false)
        typeInto(field, tooSmall)
        keyClick(Qt.Key_Return)
        compare(field.text, tooSmall)
        compare(error.visible, true)
        compare(go.enabled, false)
        keyClick(Qt.Key_Tab)
        compare(field.text, tooSmall)
        compare(go.enabled, false)
        compare(wizard.currentIndex, page)
        typeInto(field, right.toFixed(2))
        compare(error.visible, false)
        compare(go.enabled, true)
        click(wizard, "cancelButton")
        tryCompare(sm, "idle", true)
        compare(probeLines(refusedFrom), [])
        compare(planState(), planBefore)
    }
    // From machine Z 0 (where a run leaves the tool), down into the feature
    // at `at` (relative X and Y, 5 below the top), then the routine through
    // its start with `typed` in its size field. Returns the mark before it.
    function startInside(wizard, at, typed) {
        descendTo(scene.machine({ x: at.x, y: at.y, z: 15 }))
        var from = Sim.mark()
        pages = []
        wizard === pocketWizard ? sm.probePocket() : sm.probeBore()
        startThrough(wizard, wizard === pocketWizard ? "axisY" : "", typed)
        return from
    }
    function descendTo(p) {
        moveTo({ x: p.x, y: p.y, z: ctx.gcode.mpos.z })
        moveTo(p)
    }
}
