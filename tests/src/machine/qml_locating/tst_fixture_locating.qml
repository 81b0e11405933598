import QtQuick 2.11
import QtTest 1.2
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "../qml_probing"
import "../qml_probing/ProbePath.js" as ProbePath
import "../qml/MachineSteps.js" as Steps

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

    // Every test here connects as the Bench CNC: its spoilboard's corner.
    function init() {
        resetSetup()
        scene.fix = { x: 4.69, y: 3.67 }
    }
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
    // installation position, Start, the rapid to the start. `speed`, when
    // given: the simulator's speed from Start on.
    function startRotary(speed) {
        sm.setupAaxis()
        tryCompare(aaxisWizard, "opened", true)
        compare(aaxisWizard.currentIndex, 0)
        compare(String(findChild(aaxisWizard.contentItem, "introLink").articleUrl), "https://support.korvex-tools.com"
                + "/hc/en-us/articles/4417183670163-Installing-the-Korvex-Tools-Bench-CNC-4th-Axis-Accessory")
        recordPage(0)
        click(aaxisWizard, "nextButton")
        resumeUntil(function() { return aaxisWizard.currentIndex === 1 })
        if (speed) verify(Sim.command("speed " + speed))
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
        // Down until the tip is level with the gauge pin's underside.
        P.move("Z", -R - scene.toolOffset, 2500)
            .move("Y", -41, 100, 6.35, S.my(cy0 + R + r))
            .move("Z", 45, 2500).move("Y", -((6.35 + back + r) * 2 + 10), 2500).move("Z", -45, 2500)
            .move("Y", 6.35 + back + 10, 100, 6.35, S.my(cy0 - R - r))
            .turn(180, 2500)
            .move("Y", 6.35 + back + 10, 100, 6.35, S.my(cy1 - R - r))
            .move("Z", 45, 2500).move("Y", 6.35 + R + r, 2500)
            .move("Z", -45, 100, 6.35, S.mz(cz1 + R))
            .turn(-180, 2500)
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
        resumeUntil(function() { return !aaxisWizard.opened })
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

    // The axis as the pin shows it, `axis` (relative Y and height) off the
    // centre the mount is made to hold, the pin without run-out; further
    // along a rod of radius 20 on the same axis stands for the stock.
    function offsetAxisScene(axis, axisFace, pinRadius) {
        Mill.millSetup.aaxis.attached = true
        var fix = Mill.millSetup.fixturingOffset
        scene.fix = { x: fix.x, y: fix.y }
        var f = axisFace === undefined ? face : axisFace
        return [scene.rod(-40, f, axis.y, axis.z, 30), scene.pin(f, 80, axis.y, axis.z, pinRadius || pinR, 0, 0),
                scene.rod(100, 150, axis.y, axis.z, 20)]
    }
    function calibrate() {
        startRotary()
        tryCompare(aaxisWizard, "currentIndex", 7, 60000)
        click(aaxisWizard, "nextButton")
        tryCompare(aaxisWizard, "currentIndex", 4, 30000)
        return findChild(aaxisWizard.contentItem, "confirmText").text
    }

    // A centre within what the mount allows is shown against where the
    // mount holds it and, accepted, used everywhere: the tool's length then
    // refers to the centre found, so stock on the axis as found probes true
    // (its top 20 above the centre line, its sides 40 apart).
    function test_rotary_centre_found_is_shown_and_used() {
        var axis = { y: 1.5, z: 2 }
        prepare({ inputs: benchCNC, solids: offsetAxisScene(axis), noBed: true, start: { x: 60, y: -20, z: 35 } })
        var nominal = Mill.millSetup.aaxis.geometry.centerOrigin
        compare([nominal.x, nominal.y, nominal.z], [33, 119, 65])
        var offsetBefore = ctx.gcode.toolOffset.value
        var text = calibrate()
        verify(text.indexOf("Axis centre found at X 32.60 mm, Y 120.50 mm, Z 67.00 mm; from where the mount holds it: "
                            + "X -0.40 mm, Y +1.50 mm, Z +2.00 mm.\nTo accept the calibrated 4th axis position") >= 0, text)
        compare(button(aaxisWizard, "acceptButton").enabled, true)
        click(aaxisWizard, "acceptButton")
        resumeUntil(function() { return !aaxisWizard.opened })
        tryCompare(sm, "idle", true)
        var centre = Mill.millSetup.aaxis.geometry.centerOrigin
        near(centre.x, nominal.x + face, "centre X")
        near(centre.y, nominal.y + axis.y, "centre Y")
        near(centre.z, nominal.z + axis.z, "centre Z")
        // Contacts come back in thousandths.
        resumeUntil(function() { return Math.abs(ctx.gcode.toolOffset.value - (offsetBefore - axis.z)) < 0.002 })

        moveTo(scene.machine({ x: 125, y: 10, z: 35 }))
        sm.probeMaterial4Aradius()
        startThrough(radiusWizard)
        tryCompare(radiusWizard, "currentIndex", 4, 30000)
        var radius = radiusWizard.stateMachine
        // Within the thousandths the centre and the tool's length were
        // measured in; the nominal centre would be 2 mm out.
        var close = function(actual, expected, what) {
            verify(Math.abs(actual - expected) <= 0.005, what + ": " + actual + " instead of " + expected)
        }
        close(radius.probedZ, 20, "stock top over the centre found")
        close(radius.diameterFromY, 40, "stock sides about the centre found")
        click(radiusWizard, "acceptButton")
        tryCompare(sm, "idle", true)
        close(Document.cylindricalStock.size.x, 20, "cylinder radius")
        compare(ctx.gcode.errorMessage, "")
    }

    // A centre farther from where the mount holds it than the mount allows
    // is shown with the likely cause and cannot be accepted; nothing moves,
    // the tool's length stays, and Back starts over from the loading position.
    function test_rotary_centre_beyond_the_mount_is_refused_data() {
        return [
            { tag: "gauge pin 20.85 high", axis: { y: 0, z: 20.85 },
              says: "Z +20.85 mm.\n\nThis position cannot be used. The axis centre lies 20.85 mm above where the mount "
                    + "holds it, more than the 3.00 mm the mount allows. The gauge pin is likely not seated in the jaws, "
                    + "or the tool's length is not the one measured" },
            { tag: "face 12 mm to the left", axis: { y: 0, z: 0 }, face: -12,
              says: "This position cannot be used. The face of the 4th axis lies 12.00 mm to the left of where the mount "
                    + "holds it, more than the 10.00 mm the mount allows. The probe likely touched a jaw rather than the face" }
        ]
    }
    function test_rotary_centre_beyond_the_mount_is_refused(data) {
        prepare({ inputs: benchCNC, solids: offsetAxisScene(data.axis, data.face), noBed: true, start: { x: 60, y: -20, z: 35 } })
        var before = setupState()
        var offsetBefore = ctx.gcode.toolOffset.value
        var text = calibrate()
        verify(text.indexOf(data.says) >= 0, text)
        verify(text.indexOf("4th axis calibration refused!") === 0, text)
        verify(text.indexOf("has completed") < 0, text)
        var accept = button(aaxisWizard, "acceptButton")
        compare(accept.enabled, false)
        aaxisWizard.stateMachine.nextButtonPressed()
        compare(aaxisWizard.currentIndex, 4)
        var from = Sim.mark()
        click(aaxisWizard, "backButton")
        resumeUntil(function() { return aaxisWizard.currentIndex === 1 })
        compare(rapidLines(from).length, 2)
        click(aaxisWizard, "cancelButton")
        tryCompare(sm, "idle", true)
        compare(setupState(), before)
        compare(ctx.gcode.toolOffset.value, offsetBefore)
    }

    // The face probe's prompt shows the diagram its text refers to.
    function test_rotary_face_prompt_shows_its_diagram() {
        prepare({ inputs: benchCNC, solids: rotaryScene(), noBed: true, start: { x: 60, y: -20, z: 35 } })
        startRotary()
        tryCompare(aaxisWizard, "currentIndex", 7, 60000)
        var page = findChild(aaxisWizard.contentItem, "thicknessFailedPage")
        verify(page.children[0].text.indexOf("(see diagram)") >= 0, page.children[0].text)
        var diagram = findChild(page, "aaxisFaceDiagram")
        verify(diagram && diagram.visible && diagram.width > 100 && diagram.height > 50, "diagram shown")
        click(aaxisWizard, "cancelButton")
        tryCompare(sm, "idle", true)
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
        compare(String(findChild(lpvWizard.contentItem, "introLink").articleUrl), "https://support.korvex-tools.com"
                + "/hc/en-us/articles/4403558953107-Installing-Fixturing-with-the-Bench-CNC-Low-Profile-Vise")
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

        var accepted = Sim.mark()
        click(lpvWizard, "acceptButton")
        resumeUntil(function() { return sm.idle })
        tryCompare(lpvWizard, "opened", false)
        // The tool leaves the clamp's face, where the stock goes next: the
        // routine's last move rises to machine Z 0.
        compare(Sim.linesSince(accepted).filter(function(l) { return /^(G53|G91)?G0[01]|^G38/.test(l) }), ["G53G00Z0"])
        tryVerify(function() { return Math.abs(ctx.gcode.mpos.z) < 0.001 }, Steps.waitLimit, "machine Z 0 after Accept")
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
        attachVise(data.horizontal)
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
        // The result names the tool it assumes, as the vise's does.
        var said = findChild(endstopWizard.contentItem, "confirmText").text
        verify(said.indexOf("These figures assume a tool 3.18 mm across") >= 0, said)
        var accepted = Sim.mark()
        click(endstopWizard, "acceptButton")
        // The tool rises from beside the stock, as the vise's does.
        resumeUntil(function() { return !endstopWizard.opened })
        tryCompare(sm, "idle", true)
        compare(Sim.linesSince(accepted).filter(function(l) { return /^(G53|G91)?G0[01]|^G38/.test(l) }), ["G53G00Z0"])
        tryVerify(function() { return Math.abs(ctx.gcode.mpos.z) < 0.001 }, Steps.waitLimit, "machine Z 0 after Accept")
        near(lpv.geometry[data.stored[0]], data.stored[1], data.stored[0])
        var placement = Document.stock.placement
        compare([placement.anchorRight, placement.anchorBack], data.anchors)
        compare([placement.offset.x, placement.offset.y], [0, 0])
        compare(pages, [0, 9, 1, 2, 4, 8])
    }

    // Each routine up to its first touch-off. The machine moves fast up to
    // the jog prompt, where it rests until Start; from Start on it moves at
    // the speed of a real machine (the rotary axis's rapids and first probe
    // at twice that), so that the touch-off is still under way, for seconds,
    // when the test acts.
    readonly property var routines: ({
        rotary: {
            wizard: aaxisWizard, probesBefore: 2,
            prepare: function() {
                prepare({ inputs: benchCNC, solids: rotaryScene(), noBed: true, start: { x: 60, y: -20, z: 35 }, speed: 1000,
                          thenSpeed: 1000 })
            },
            start: function() { startRotary(2) }
        },
        vise: {
            wizard: lpvWizard, probesBefore: 1,
            prepare: function() { prepare({ inputs: benchCNC, solids: viseScene("X"), speed: 1000, thenSpeed: 1000 }) },
            start: function() { startVise("configurationX", { x: 40, y: 160 }, 1) }
        },
        endstop: {
            wizard: endstopWizard, probesBefore: 1,
            prepare: function() {
                attachVise(true)
                prepare({ inputs: benchCNC, solids: [scene.machineBox(80, 100, 0, 140, 150, 15)], speed: 1000, thenSpeed: 1000 })
            },
            start: function() { startEndstop("firstStop", { x: 70, y: 120 }, 1) }
        }
    })
    function attachVise(horizontal) {
        var lpv = Mill.millSetup.lpv
        lpv.attached = true
        lpv.horizontal = horizontal
        var fix = Mill.millSetup.fixturingOffset
        scene.fix = { x: fix.x, y: fix.y }
    }
    // From the introduction through the rapid and the choice to Start at `at`
    // (machine X and Y, 10 above the bed).
    // `speed`, when given: the simulator's speed from Start on.
    function startVise(choice, at, speed) { startWithChoice(lpvWizard, sm.setupLPV, "chooseOrientationPrompt", choice, at, speed) }
    function startEndstop(choice, at, speed) {
        startWithChoice(endstopWizard, sm.setupLPVendstop, "chooseWhichStopPrompt", choice, at, speed)
    }
    function startWithChoice(wizard, request, rapidState, choice, at, speed) {
        request()
        tryCompare(wizard, "opened", true)
        recordPage(0)
        click(wizard, "nextButton")
        tryCompare(wizard, "currentIndex", 9)
        resumeUntil(function() { return !exposed(wizard, rapidState).active })
        pick(wizard, choice)
        click(wizard, "nextButton")
        tryCompare(wizard, "currentIndex", 1)
        moveTo({ x: at.x, y: at.y, z: scene.mz(10) })
        if (speed) verify(Sim.command("speed " + speed))
        click(wizard, "startButton")
    }
    function motionLinesSince(from) {
        return Sim.linesSince(from).filter(function(l) { return /^(G38|G53G00|G91|G0|G1)/.test(l) })
    }

    // Cancel, the emergency stop and the cable mid-touch-off: a message,
    // no further motion than the machine's own lift, nothing changed. Per
    // routine, the user's cancel and the machine's stops are two functions,
    // so that each runs as a test entry of its own.
    function cancelledMidTouchoffRows(name) {
        return [{ tag: name + ", cancel button", routine: name, act: "cancel", retracts: true }]
    }
    function stoppedMidTouchoffRows(name) {
        return [{ tag: name + ", emergency stop", routine: name, act: "estop" },
                { tag: name + ", unplugged", routine: name, act: "unplug", gone: true }]
    }
    function test_cancelled_mid_touchoff_rotary_data() { return cancelledMidTouchoffRows("rotary") }
    function test_cancelled_mid_touchoff_rotary(data) { stoppedMidTouchoff(data) }
    function test_stopped_mid_touchoff_rotary_data() { return stoppedMidTouchoffRows("rotary") }
    function test_stopped_mid_touchoff_rotary(data) { stoppedMidTouchoff(data) }
    function test_cancelled_mid_touchoff_vise_data() { return cancelledMidTouchoffRows("vise") }
    function test_cancelled_mid_touchoff_vise(data) { stoppedMidTouchoff(data) }
    function test_stopped_mid_touchoff_vise_data() { return stoppedMidTouchoffRows("vise") }
    function test_stopped_mid_touchoff_vise(data) { stoppedMidTouchoff(data) }
    function test_cancelled_mid_touchoff_endstop_data() { return cancelledMidTouchoffRows("endstop") }
    function test_cancelled_mid_touchoff_endstop(data) { stoppedMidTouchoff(data) }
    function test_stopped_mid_touchoff_endstop_data() { return stoppedMidTouchoffRows("endstop") }
    function test_stopped_mid_touchoff_endstop(data) { stoppedMidTouchoff(data) }
    function stoppedMidTouchoff(data) {
        var routine = routines[data.routine]
        routine.prepare()
        var before = setupState()
        var from = Sim.mark()
        routine.start()
        tryVerify(function() { return probeLines(from).length === routine.probesBefore }, 30000)
        tryCompare(routine.wizard, "currentIndex", 2)
        var acted = Sim.mark()
        if (data.act === "cancel") click(routine.wizard, "cancelButton")
        else verify(Sim.command(data.act === "estop" ? "estop pressed" : "unplug"))
        tryCompare(routine.wizard, "opened", false, Steps.waitLimit)
        compare(setupState(), before)
        if (data.gone) {
            // The lost connection is what the user is told.
            verify(ctx.gcode.errorMessage.indexOf("no longer reachable") >= 0, ctx.gcode.errorMessage)
            tryCompare(sm, "connected", false)
            return
        }
        // The user's own cancel is a notice; a stopped machine an error.
        var said = data.act === "cancel" ? ctx.gcode.notice : ctx.gcode.errorMessage
        verify(said.indexOf("nothing was changed") >= 0, said)
        if (data.act === "cancel") compare(ctx.gcode.errorMessage, "")
        if (data.retracts) {
            tryCompare(sm, "idle", true)
            tryVerify(function() { return Sim.linesSince(acted).indexOf("G53G0Z0") >= 0 }, Steps.waitLimit)
        }
        fence()
        compare(probeLines(from).length, routine.probesBefore)
        compare(motionLinesSince(acted).filter(function(l) { return l !== "G53G0Z0" }), [])
    }

    // Without a tool the dialog opens and nothing moves.
    function test_no_tool_opens_the_dialog_and_sends_nothing_data() {
        return [{ tag: "rotary", request: function() { sm.setupAaxis() }, wizard: aaxisWizard },
                { tag: "vise", request: function() { sm.setupLPV() }, wizard: lpvWizard },
                { tag: "endstop", request: function() { sm.setupLPVendstop() }, wizard: endstopWizard }]
    }
    function test_no_tool_opens_the_dialog_and_sends_nothing(data) {
        attachVise(true)
        prepare({ inputs: benchCNC, solids: [], noTool: true })
        var before = setupState()
        fence()
        var from = Sim.mark()
        data.request()
        tryCompare(toolDialog, "opened", true)
        compare(data.wizard.opened, false)
        tryCompare(sm, "idle", true)
        fence()
        compare(Sim.linesSince(from).filter(function(l) { return l.charAt(0) !== "{" }), [])
        compare(setupState(), before)
    }

    // No pin in the jaws: the failure page, and Next returns through the
    // loading position to the installation check; nothing is stored.
    function test_rotary_pin_not_touched_retries_from_the_loading_position() {
        prepare({ inputs: benchCNC, solids: rotaryScene({ noPin: true }), noBed: true, start: { x: 60, y: -20, z: 35 } })
        var limits = Mill.posLimits
        var before = setupState()
        startRotary()
        tryCompare(aaxisWizard, "currentIndex", 5, 30000)
        var text = findChild(aaxisWizard.contentItem, "touchoffFailedText")
        verify(text.visible && text.text.indexOf("did not detect the 4th axis hardware") >= 0, text.text)
        var from = Sim.mark()
        click(aaxisWizard, "nextButton")
        resumeUntil(function() { return aaxisWizard.currentIndex === 1 })
        compare(rapidLines(from), ["G53G00Z0", "G53G00X" + (limits.max.x / 2).toFixed(3) + "Y" + (limits.max.y - 42).toFixed(3)])
        click(aaxisWizard, "cancelButton")
        tryCompare(sm, "idle", true)
        compare(setupState(), before)
    }

    // Results that cannot be stored keep Accept refused; Back starts over
    // through the loading position.
    function test_rotary_accept_refused_for_results_that_cannot_be_stored() {
        prepare({ inputs: benchCNC, solids: rotaryScene(), noBed: true, start: { x: 60, y: -20, z: 35 } })
        var before = setupState()
        startRotary()
        tryCompare(aaxisWizard, "currentIndex", 7, 60000)
        click(aaxisWizard, "nextButton")
        tryCompare(aaxisWizard, "currentIndex", 4, 30000)
        var routine = aaxisWizard.stateMachine
        var accept = button(aaxisWizard, "acceptButton")
        compare(accept.enabled, true)
        ;[["pinRadius", 0], ["pinRadius", -1], ["pinZcenter", NaN], ["pinXleft", Infinity]].forEach(function(bad) {
            var kept = routine[bad[0]]
            routine[bad[0]] = bad[1]
            compare(accept.enabled, false, bad[0] + " " + bad[1])
            routine.nextButtonPressed()
            compare(aaxisWizard.currentIndex, 4)
            verify(findChild(aaxisWizard.contentItem, "confirmText").text.indexOf("cannot be used") >= 0)
            routine[bad[0]] = kept
        })
        routine.pinRadius = -1
        var from = Sim.mark()
        click(aaxisWizard, "backButton")
        resumeUntil(function() { return aaxisWizard.currentIndex === 1 })
        compare(rapidLines(from).length, 2)
        click(aaxisWizard, "cancelButton")
        tryCompare(sm, "idle", true)
        compare(setupState(), before)
    }

    // Whatever the tool's length, the pin is probed across its middle: tools
    // of 0, 20 and 40 mm (the shortest's tip 60.9 mm above the axis at
    // machine Z 0, a short tool for a fixed probing height) measure the
    // gauge pin's radius and find the same centre, which is accepted.
    function test_rotary_centre_whatever_the_tool_length_data() {
        return [{ tag: "0 mm", length: 0 }, { tag: "20 mm", length: 20 }, { tag: "40 mm", length: 40 }]
    }
    function test_rotary_centre_whatever_the_tool_length(data) {
        var axis = { y: 0, z: 0 }
        scene.toolOffset = 60.9
        try {
            prepare({ inputs: benchCNC, solids: offsetAxisScene(axis), noBed: true, toolLength: data.length,
                      start: { x: 60, y: -20, z: 35 } })
            var nominal = Mill.millSetup.aaxis.geometry.centerOrigin
            var text = calibrate()
            var routine = aaxisWizard.stateMachine
            near(routine.pinRadius, pinR, "pin radius")
            near(routine.pinYcenter, axis.y, "centre Y")
            near(routine.pinZcenter, axis.z, "centre Z")
            verify(text.indexOf("Axis centre found at X 32.60 mm, Y 119.00 mm, Z 65.00 mm;") >= 0, text)
            click(aaxisWizard, "acceptButton")
            resumeUntil(function() { return !aaxisWizard.opened })
            tryCompare(sm, "idle", true)
            var centre = Mill.millSetup.aaxis.geometry.centerOrigin
            near(centre.y, nominal.y + axis.y, "stored centre Y")
            near(centre.z, nominal.z + axis.z, "stored centre Z")
            compare(ctx.gcode.errorMessage, "")
        } finally {
            scene.toolOffset = 40
        }
    }

    // A pin touched off its widest line, or another pin, does not measure as
    // the gauge pin: refused with the reason, nothing stored. A pin 5 mm
    // behind where the mount holds the axis is passed in front of: the
    // failure page names the likely cause.
    function test_rotary_pin_that_cannot_be_the_gauge_pin_is_refused() {
        prepare({ inputs: benchCNC, solids: offsetAxisScene({ y: 0, z: 0 }, face, 2.5), noBed: true,
                  start: { x: 60, y: -20, z: 35 } })
        var before = setupState()
        var text = calibrate()
        verify(text.indexOf("The pin measured a radius of 2.50 mm, not the 3.18 mm of the included gauge pin") >= 0, text)
        // Refused first: the procedure did not complete.
        verify(text.indexOf("4th axis calibration refused!") === 0, text)
        verify(text.indexOf("Probing finished") < 0 && text.indexOf("has completed") < 0, text)
        verify(text.indexOf("Axis centre found") < 0, text)
        compare(button(aaxisWizard, "acceptButton").enabled, false)
        aaxisWizard.stateMachine.nextButtonPressed()
        compare(aaxisWizard.currentIndex, 4)
        click(aaxisWizard, "backButton")
        resumeUntil(function() { return aaxisWizard.currentIndex === 1 })
        click(aaxisWizard, "cancelButton")
        tryCompare(sm, "idle", true)
        compare(setupState(), before)
    }
    function test_rotary_pin_far_behind_names_the_likely_cause() {
        prepare({ inputs: benchCNC, solids: offsetAxisScene({ y: 5, z: 0 }), noBed: true, start: { x: 60, y: -20, z: 35 } })
        var before = setupState()
        startRotary()
        tryCompare(aaxisWizard, "currentIndex", 5, 60000)
        var page = findChild(aaxisWizard.contentItem, "touchoffFailedPage")
        var cause = findChild(page, "failureMessage")
        compare(cause.visible, true)
        compare(cause.text, "The back of the pin was found 8.17 mm behind the centre line, so its centre lies 5.00 mm behind "
                + "where the mount holds the axis, more than the 3.00 mm it allows, and the probe passed in front of the pin. "
                + "The mount is likely not fastened in its place: check it and its screws, then try again.")
        click(aaxisWizard, "nextButton")
        resumeUntil(function() { return aaxisWizard.currentIndex === 1 })
        compare(cause.text, "")
        click(aaxisWizard, "cancelButton")
        tryCompare(sm, "idle", true)
        compare(setupState(), before)
    }
}
