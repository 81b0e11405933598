import QtQuick 2.11
import QtTest 1.2
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "../qml_probing"
import "../qml_probing/ProbePath.js" as ProbePath

// Locating the rotary axis, the vise and the vise's end-stops against the
// simulator: through the wizard's buttons to Accept, the lines received and
// the values stored against the scene; cancels and bad inputs leave the bed
// setup and the stock as they were.
ProbingTestCase {
    id: testCase
    name: "FixtureLocating"

    OTheme { id: theme }
    OLocateAaxisWizard { id: aaxisWizard; machineControl: controlPanel }
    OLocateLPVWizard { id: lpvWizard; machineControl: controlPanel }
    OLocateLPVendstopWizard { id: endstopWizard; machineControl: controlPanel }

    // The straps of a Bench CNC: the travel the fixtures are made for.
    readonly property var benchCNC: ({ "9": 1 })
    readonly property real pinR: 3.175
    readonly property real runOut: 0.2

    function initTestCase() {
        sm.locateAaxisUI = aaxisWizard
        sm.locateLPVUI = lpvWizard
        sm.locateLPVendstopUI = endstopWizard
        ;[aaxisWizard, lpvWizard, endstopWizard].forEach(function(w) {
            w.currentIndexChanged.connect(function() { testCase.recordPage(w.currentIndex) })
        })
    }

    function exposed(wizard, name) { return wizard.stateMachine.exposedStates[name] }
    // The rapids' lines, and the probe moves, after `from`.
    function rapidLines(from) {
        return Sim.linesSince(from).filter(function(l) { return /^G53G00/.test(l) })
    }
    // Everything the routines touch when accepted.
    function setupState() {
        var setup = Mill.millSetup
        var placement = Document.stock.placement
        return JSON.stringify([setup.aaxis.attached, setup.aaxis.geometry.centerOrigin, setup.lpv.attached,
                               setup.lpv.horizontal, setup.lpv.geometry.origin, setup.lpv.geometry.leftEndstop,
                               setup.lpv.geometry.rightEndstop, setup.lpv.geometry.bottomEndstop,
                               setup.lpv.geometry.topEndstop, setup.isUsingCylindricalStock, placement.anchorRight,
                               placement.anchorBack, placement.anchorCenterYZ]) + stockState()
    }

    // The rotary axis as attached, the pin's rotation axis `axis` (relative
    // Y and height) off the present centre line, its face `face` (relative X).
    readonly property var pinAxis: ({ y: 0.25, z: -0.15 })
    readonly property real face: -0.4
    function rotaryScene(options) {
        options = options || {}
        Mill.millSetup.aaxis.attached = true
        var fix = Mill.millSetup.fixturingOffset
        scene.fix = { x: fix.x, y: fix.y }
        var solids = [scene.rod(-40, face, 0, 0, 30)]
        if (!options.noPin) solids.push(scene.pin(face, 80, pinAxis.y, pinAxis.z, pinR, runOut, 30))
        return solids
    }
    // From the introduction to the first touch-off: Next, the rapid to the
    // installation position, Start, the rapid to the start.
    function startRotary() {
        sm.setupAaxis()
        tryCompare(aaxisWizard, "opened", true)
        compare(aaxisWizard.currentIndex, 0)
        recordPage(0)
        click(aaxisWizard, "nextButton")
        resumeUntil(function() { return aaxisWizard.currentIndex === 1 })
        click(aaxisWizard, "startButton")
        resumeUntil(function() { return aaxisWizard.currentIndex !== 1 })
    }

    function test_rotary_axis_to_accept() {
        var solids = rotaryScene()
        prepare({ inputs: benchCNC, solids: solids, noBed: true, start: { x: 60, y: -20, z: 35 } })
        var limits = Mill.posLimits
        var before = Mill.millSetup.aaxis.geometry.centerOrigin
        var from = Sim.mark()
        startRotary()
        tryCompare(aaxisWizard, "currentIndex", 7, 60000)
        compare(controlPanel.forceOpen, true)
        click(aaxisWizard, "nextButton")
        tryCompare(aaxisWizard, "currentIndex", 4, 30000)

        compare(rapidLines(from), ["G53G00Z0", "G53G00X" + (limits.max.x / 2).toFixed(3) + "Y" + (limits.max.y - 42).toFixed(3),
                                   "G53G00Z0", "G53G00X60.000Y150.000"])
        var S = scene, r = s, R = pinR, ph = Math.PI / 6
        var cy0 = pinAxis.y + runOut * Math.cos(ph), cz0 = pinAxis.z + runOut * Math.sin(ph)
        var cy1 = pinAxis.y - runOut * Math.cos(ph), cz1 = pinAxis.z - runOut * Math.sin(ph)
        var back = cy0 + R
        var P = new ProbePath.Path({ x: 60, y: 150, z: 0, a: 0 }, limits)
        P.move("Z", -58, 2500)
            .move("Y", -41, 100, 6.35, S.my(cy0 + R + r))
            .move("Z", 45, 2500).move("Y", -((6.35 + back + r) * 2 + 10), 2500).move("Z", -45, 2500)
            .move("Y", 6.35 + back + 10, 100, 6.35, S.my(cy0 - R - r))
            .move("A", 180, 2500)
            .move("Y", 6.35 + back + 10, 100, 6.35, S.my(cy1 - R - r))
            .move("Z", 45, 2500).move("Y", 6.35 + R + r, 2500)
            .move("Z", -45, 100, 6.35, S.mz(cz1 + R))
            .move("A", -180, 2500)
            .move("Z", -45, 100, 12.7, S.mz(cz0 + R))
            .move("X", -60, 100, 6.35, S.mx(face + r))
        compareMoves(from, P)

        var routine = aaxisWizard.stateMachine
        near(routine.pinRadius, R, "pin radius")
        near(routine.pinYcenter, pinAxis.y, "centre Y on the axis")
        near(routine.pinZcenter, pinAxis.z, "centre Z free of run-out")
        near(routine.pinXleft, face, "face")
        near(routine.probedYplus2 - routine.probedYplus, -2 * runOut * Math.cos(ph), "fronts differ by the run-out")
        compare(Mill.millSetup.aaxis.geometry.centerOrigin, before, "nothing changes before Accept")
        var text = findChild(aaxisWizard.contentItem, "confirmText").text
        verify(text.indexOf("The 4th axis installation procedure has completed.") >= 0, text)

        click(aaxisWizard, "acceptButton")
        tryCompare(aaxisWizard, "opened", false)
        tryCompare(sm, "idle", true)
        var centre = Mill.millSetup.aaxis.geometry.centerOrigin
        near(centre.x, before.x + face, "centre X")
        near(centre.y, before.y + pinAxis.y, "centre Y")
        near(centre.z, before.z + pinAxis.z, "centre Z")
        var placement = Document.stock.placement
        compare([placement.anchorRight, placement.anchorBack, placement.anchorCenterYZ], [false, false, true])
        near(placement.offset.x, 0, "stock offset X")
        near(placement.offset.y, 0, "stock offset Y")
        compare(Mill.millSetup.isUsingCylindricalStock, true)
        near(Document.cylindricalStock.size.x, R, "cylinder radius")
        compare(pages, [0, 1, 2, 3, 2, 3, 2, 3, 2, 7, 2, 4, 8])
        compare(ctx.gcode.errorMessage, "")
    }

    // The vise's fixed clamp: its tall end and its inner face, the face
    // 0.05 further back over the second half. `along`: "X" (at the back)
    // or "Y" (on the left), in machine coordinates.
    function viseScene(along) {
        var end = 50 + s
        if (along === "X")
            return [scene.machineBox(end, 150, 0, end + 50, 175, 25), scene.machineBox(end + 50, 150.05, 0, end + 150, 175, 25)]
        return [scene.machineBox(35, end, 0, 60, end + 50, 25), scene.machineBox(35, end + 50, 0, 59.95, end + 150, 25)]
    }
    function test_vise_to_accept_data() {
        return [
            { tag: "X-axis configuration", along: "X", choice: "configurationX", start: { x: 40, y: 160 },
              path: function(P) {
                  return P.move("X", 30, 100, 3.17, 50).move("Y", -30, 2500).move("X", 10, 2500)
                      .move("Y", 30, 100, 3.17, 150 - s).move("X", 90, 2500).move("Y", 30, 100, 3.17, 150.05 - s)
                      .move("X", -100, 2500)
              },
              origin: { x: 32.0875, y: 150 }, horizontal: true, anchors: [false, true] },
            { tag: "Y-axis configuration", along: "Y", choice: "configurationY", start: { x: 50, y: 40 },
              path: function(P) {
                  return P.move("Y", 30, 100, 3.17, 50).move("X", 30, 2500).move("Y", 10, 2500)
                      .move("X", -30, 100, 3.17, 60 + s).move("Y", 90, 2500).move("X", -30, 100, 3.17, 59.95 + s)
                      .move("Y", -100, 2500)
              },
              origin: { x: 60, y: 32.0875 }, horizontal: false, anchors: [false, false] }
        ]
    }
    function test_vise_to_accept(data) {
        prepare({ inputs: benchCNC, solids: viseScene(data.along), stock: { anchorBack: false, offset: { x: 7, y: 8, z: 0 } } })
        var limits = Mill.posLimits
        var before = setupState()
        var from = Sim.mark()
        sm.setupLPV()
        tryCompare(lpvWizard, "opened", true)
        recordPage(0)
        click(lpvWizard, "nextButton")
        tryCompare(lpvWizard, "currentIndex", 9)
        resumeUntil(function() { return !exposed(lpvWizard, "chooseOrientationPrompt").active })
        compare(rapidLines(from), ["G53G00Z0", "G53G00X" + (limits.max.x / 2).toFixed(3) + "Y" + (limits.max.y - 42).toFixed(3)])
        pick(lpvWizard, data.choice)
        click(lpvWizard, "nextButton")
        tryCompare(lpvWizard, "currentIndex", 1)
        compare(controlPanel.forceOpen, true)
        var start = { x: data.start.x, y: data.start.y, z: scene.mz(10) }
        moveTo(start)
        from = Sim.mark()
        click(lpvWizard, "startButton")
        tryCompare(lpvWizard, "currentIndex", 4, 30000)
        compareMoves(from, data.path(new ProbePath.Path(start, limits)))
        var routine = lpvWizard.stateMachine
        near(routine.finalX, data.origin.x, "finalX")
        near(routine.finalY, data.origin.y, "finalY")
        near(routine.frontVariance, 0.05, "variance")
        compare(routine.frontRun, 90)
        compare(setupState(), before)
        var text = findChild(lpvWizard.contentItem, "confirmText").text
        verify(text.indexOf("\n\nYour vise's axis alignment has a variance of 0.05 over a run of 90.00") >= 0, text)

        click(lpvWizard, "acceptButton")
        tryCompare(lpvWizard, "opened", false)
        tryCompare(sm, "idle", true)
        var lpv = Mill.millSetup.lpv
        compare(lpv.attached, true)
        compare(lpv.horizontal, data.horizontal)
        near(lpv.geometry.origin.x, data.origin.x, "vise origin X")
        near(lpv.geometry.origin.y, data.origin.y, "vise origin Y")
        var placement = Document.stock.placement
        compare([placement.anchorRight, placement.anchorBack], data.anchors)
        compare([placement.offset.x, placement.offset.y], [0, 0])
        compare(pages, [0, 9, 1, 2, 3, 2, 3, 2, 3, 4, 8])
        compare(ctx.gcode.errorMessage, "")
    }

    // Stock 80 to 140 in X and 100 to 150 in Y against an end-stop.
    function test_vise_endstop_to_accept_data() {
        return [
            { tag: "X-axis, left", horizontal: true, first: true, choice: "firstStop", start: { x: 70, y: 120 },
              move: ["X", 25.4, 80 - s], coord: 80, stored: ["bottomEndstop", 80 - 42], anchors: [false, false] },
            { tag: "X-axis, right", horizontal: true, first: false, choice: "secondStop", start: { x: 150, y: 120 },
              move: ["X", -25.4, 140 + s], coord: 140, stored: ["topEndstop", 140 - 42], anchors: [true, false] },
            { tag: "Y-axis, front", horizontal: false, first: true, choice: "firstStop", start: { x: 110, y: 90 },
              move: ["Y", 25.4, 100 - s], coord: 100, stored: ["leftEndstop", 100 - 92], anchors: [false, false] },
            { tag: "Y-axis, back", horizontal: false, first: false, choice: "secondStop", start: { x: 110, y: 160 },
              move: ["Y", -25.4, 150 + s], coord: 150, stored: ["rightEndstop", 150 - 92], anchors: [false, true] }
        ]
    }
    function test_vise_endstop_to_accept(data) {
        var lpv = Mill.millSetup.lpv
        lpv.attached = true
        lpv.horizontal = data.horizontal
        var fix = Mill.millSetup.fixturingOffset
        scene.fix = { x: fix.x, y: fix.y }
        prepare({ inputs: benchCNC, solids: [scene.machineBox(80, 100, 0, 140, 150, 15)], stock: { offset: { x: 7, y: 8, z: 0 } } })
        var limits = Mill.posLimits
        sm.setupLPVendstop()
        tryCompare(endstopWizard, "opened", true)
        recordPage(0)
        click(endstopWizard, "nextButton")
        tryCompare(endstopWizard, "currentIndex", 9)
        resumeUntil(function() { return !exposed(endstopWizard, "chooseWhichStopPrompt").active })
        pick(endstopWizard, data.choice)
        click(endstopWizard, "nextButton")
        tryCompare(endstopWizard, "currentIndex", 1)
        var start = { x: data.start.x, y: data.start.y, z: scene.mz(10) }
        moveTo(start)
        var from = Sim.mark()
        click(endstopWizard, "startButton")
        tryCompare(endstopWizard, "currentIndex", 4, 30000)
        var P = new ProbePath.Path(start, limits)
        compareMoves(from, P.move(data.move[0], data.move[1], 100, 3.17, data.move[2]))
        near(endstopWizard.stateMachine.finalCoord, data.coord, "end-stop coordinate")
        click(endstopWizard, "acceptButton")
        tryCompare(endstopWizard, "opened", false)
        tryCompare(sm, "idle", true)
        near(lpv.geometry[data.stored[0]], data.stored[1], data.stored[0])
        var placement = Document.stock.placement
        compare([placement.anchorRight, placement.anchorBack], data.anchors)
        compare([placement.offset.x, placement.offset.y], [0, 0])
        compare(pages, [0, 9, 1, 2, 4, 8])
    }
}
