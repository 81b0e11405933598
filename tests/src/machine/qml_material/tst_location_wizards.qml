import QtQuick 2.11
import QtQuick.Window 2.11
import QtTest 1.2
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "../qml_probing"

// The plan and stock location wizards against the simulator: a stock box in
// the scene and a tool of shank radius 1.5875 mm. Single-axis touch-offs run
// through the wizard's one-off program, the Set buttons write the plan's or
// the stock's placement, and nothing is written where no edge was found.
ProbingTestCase {
    id: testCase
    name: "LocationWizards"

    OTheme { id: theme }
    OSetOriginWizard { id: planManual; x: 520 }
    OSetOriginSingleaxisWizard { id: planProbe; x: 520 }
    OSetMaterialOriginWizard { id: stockManual; x: 520 }
    OSetMaterialOriginSingleaxisWizard { id: stockProbe; x: 520 }
    // The control screen's instances, which leave the first page's animation out.
    OSetOriginSingleaxisWizard { id: planProbeControl; controlScreen: true }
    OProbeMaterialWizard { id: materialWizardControl; controlScreen: true }
    readonly property var locationWizards: [planManual, planProbe, stockManual, stockProbe]
    QtObject {
        id: stepDialog
        property int whichStep: -1
        property int openCount: 0
        function open() { openCount++ }
    }
    Window {
        id: viseWindow
        width: 400
        height: 60
        OViseSurface { id: viseSurface; objectName: "viseSurface"; stepChangeDialog: stepDialog }
    }

    function closeWizards() {
        locationWizards.forEach(function(w) { w.close() })
        locationWizards.forEach(function(w) { tryCompare(w, "visible", false) })
        Mill.gcodeState.errorMessage = ""
        Mill.gcodeState.notice = ""
    }
    function openAt(wizard, page) {
        closeWizards()
        wizard.open()
        tryCompare(wizard, "opened", true)
        if (wizard.currentIndex === 0 && page === 1) click(wizard, "nextButton")
        tryCompare(wizard, "currentIndex", page)
        // The page's columns place their children when the frame is drawn.
        waitForRendering(wizard.contentItem)
    }
    function control(wizard, name) {
        var found = findChild(wizard.contentItem, name)
        verify(found, name)
        return found
    }
    function press(wizard, name) {
        var b = control(wizard, name)
        tryCompare(b, "visible", true)
        verify(b.enabled, name + " enabled")
        if (b.parent && typeof b.parent.forceLayout === "function") b.parent.forceLayout()
        mouseClick(b)
    }
    // A touch-off to its end: the one-off program's closing stop is held
    // until cycle start.
    function probeAndWait(wizard, button) {
        var from = Sim.mark()
        press(wizard, button)
        verify(wizard.job.running, "the probe started")
        resumeUntil(function() { return !wizard.job.running })
        return Sim.linesSince(from).filter(function(l) { return /^(\{prbin|G54G91G38\.3)/.test(l) })
    }
    function resultText(wizard) { return control(wizard, "resultText").text }
    function refusalText(wizard) { return control(wizard, "refusalText").text }

    // Stock box from (20, 15) to (100, 75), 20 high, relative to the
    // fixturing origin; the document stock sits at (10, 10) and is 15 thick.
    readonly property var stockBox: [scene.box(20, 15, 0, 100, 75, 20)]
    readonly property var stock: ({ offset: { x: 10, y: 10, z: 0 }, size: { x: 100, y: 90, z: 15 } })

    // The first page of the conductive probing wizards shows the probe
    // coming down onto the stock, one animation shared by both.
    // The longest titles show whole beside the header's buttons.
    function test_titles_are_not_cut_off() {
        locationWizards.forEach(function(w) {
            closeWizards()
            w.open()
            tryCompare(w, "opened", true)
            waitForRendering(w.contentItem)
            var title = findChild(w.header, "dialogTitle")
            verify(title, w.objectName)
            compare(title.text, w.title)
            verify(!title.truncated, w.title)
        })
        closeWizards()
    }

    function test_intro_animation_only_on_the_main_screen_data() {
        return [
            { tag: "single-axis plan", wizard: planProbe, shown: true },
            { tag: "single-axis plan, control screen", wizard: planProbeControl, shown: false },
            { tag: "automatic stock", wizard: materialWizard, shown: true },
            { tag: "automatic stock, control screen", wizard: materialWizardControl, shown: false }
        ]
    }
    function test_intro_animation_only_on_the_main_screen(data) {
        var animation = findChild(control(data.wizard, "introPage"), "probeAnimation")
        compare(!!animation, data.shown)
        if (data.shown) verify(animation.width > 0 && animation.height > 0)
    }

    function test_single_axis_plan_probing_data() {
        return [
            { tag: "X+", button: "probeXplus", start: { x: 10, y: 40, z: 10 }, run: "X38", axis: "x", set: "setXZero", edge: 20,
              flag: "probedXplus" },
            { tag: "X-", button: "probeXminus", start: { x: 110, y: 40, z: 10 }, run: "X-38", axis: "x", set: "setXZero", edge: 100,
              flag: "probedXminus" },
            { tag: "Y+", button: "probeYplus", start: { x: 50, y: 5, z: 10 }, run: "Y38", axis: "y", set: "setYZero", edge: 15,
              flag: "probedYplus" },
            { tag: "Y-", button: "probeYminus", start: { x: 50, y: 85, z: 10 }, run: "Y-38", axis: "y", set: "setYZero", edge: 75,
              flag: "probedYminus" },
            { tag: "X+ 10 mm from the travel limit", button: "probeXplus", nearLimit: true, start: { x: 100, y: 40, z: 10 },
              run: "X10", axis: "x", set: "setXZero", edge: 100, flag: "probedXplus" }
        ]
    }
    function test_single_axis_plan_probing(data) {
        // The stock's right edge 5 mm beyond a start 10 mm from the travel limit.
        var limit = Mill.posLimits.max.x - scene.fix.x
        var solids = data.nearLimit ? [scene.box(limit - 5, 15, 0, limit + 20, 75, 20)] : stockBox
        var start = data.nearLimit ? { x: limit - 10, y: 40, z: 10 } : data.start
        var edge = data.nearLimit ? limit - 5 : data.edge
        prepare({ solids: solids, start: start, stock: stock })
        planProbe.wizplan = importPlan()
        openAt(planProbe, 1)
        var sent = probeAndWait(planProbe, data.button)
        compare(planProbe.job.gcode, "{prbin:5}\nG54 G91 G38.3 " + data.run + " F100\n")
        compare(sent, ["{prbin:5}", "G54G91G38.3" + data.run + "F100"])
        ;["probedXplus", "probedXminus", "probedYplus", "probedYminus"].forEach(function(f) {
            compare(planProbe[f], f === data.flag, f)
        })
        press(planProbe, data.set)
        // The plan's offset is the edge from the stock's left (front) side.
        near(plan.placement.offset[data.axis], edge - 10, "plan " + data.axis)
        compare(resultText(planProbe), "Plan " + data.axis.toUpperCase() + " Offset set to "
                + (edge - 10).toFixed(2) + " mm")
        closeWizards()
    }

    function test_single_axis_plan_probing_z_and_a_miss() {
        prepare({ solids: stockBox, start: { x: 50, y: 40, z: 35 }, stock: stock })
        planProbe.wizplan = importPlan()
        openAt(planProbe, 1)
        compare(probeAndWait(planProbe, "probeZminus"), ["{prbin:5}", "G54G91G38.3Z-100F100"])
        press(planProbe, "setZZero")
        // The top at 20 above a stock 15 thick.
        near(plan.placement.offset.z, 5, "plan Z")

        // Above the stock a probe along X touches nothing.
        moveTo(scene.machine({ x: 50, y: 40, z: 35 }))
        var before = planState()
        probeAndWait(planProbe, "probeXplus")
        compare(planProbe.probedXplus, false)
        compare(refusalText(planProbe), "The probe touched nothing, so there is no edge to set. Move closer and probe again.")
        press(planProbe, "setXZero")
        compare(refusalText(planProbe), "The last probe touched nothing, so there is no edge to set. Probe again.")
        compare(planState(), before)
        closeWizards()
    }

    // The X edges, the Y edges and the height are three test functions, so
    // that ctest runs them side by side.
    function test_single_axis_stock_probing_data() {
        return singleAxisStockRows().filter(function(row) { return row.set === "setX" })
    }
    function test_single_axis_stock_probing_y_data() {
        return singleAxisStockRows().filter(function(row) { return row.set === "setY" })
    }
    function test_single_axis_stock_probing_y(data) { test_single_axis_stock_probing(data) }
    function test_single_axis_stock_probing_height_data() {
        return singleAxisStockRows().filter(function(row) { return row.set === "setZ" })
    }
    function test_single_axis_stock_probing_height(data) { test_single_axis_stock_probing(data) }
    function singleAxisStockRows() {
        var lr = function() { return Mill.millSetup.leftRightFixturingSpan }
        var fb = function() { return Mill.millSetup.frontBackFixturingSpan }
        return [
            { tag: "left edge", button: "probeXplus", start: { x: 10, y: 40, z: 10 }, set: "setX",
              text: "Stock X Left Edge set to 20.00 mm", expect: { offsetX: 20 } },
            { tag: "left edge, right-anchored", anchorRight: true, button: "probeXplus", start: { x: 10, y: 40, z: 10 }, set: "setX",
              expect: { width: function() { return lr() - 10 - 20 }, offsetX: 10 } },
            { tag: "right edge", button: "probeXminus", start: { x: 110, y: 40, z: 10 }, set: "setX",
              text: "Stock X Right Edge set to 100.00 mm", expect: { width: 90, offsetX: 10 } },
            { tag: "right edge, right-anchored", anchorRight: true, button: "probeXminus", start: { x: 110, y: 40, z: 10 }, set: "setX",
              expect: { offsetX: function() { return lr() - 100 }, width: 100 } },
            { tag: "front edge", button: "probeYplus", start: { x: 50, y: 5, z: 10 }, set: "setY",
              text: "Stock Y Front Edge set to 15.00 mm", expect: { offsetY: 15 } },
            { tag: "front edge, back-anchored", anchorBack: true, button: "probeYplus", start: { x: 50, y: 5, z: 10 }, set: "setY",
              expect: { depth: function() { return fb() - 10 - 15 } } },
            { tag: "back edge", button: "probeYminus", start: { x: 50, y: 85, z: 10 }, set: "setY",
              text: "Stock Y Back Edge set to 75.00 mm", expect: { depth: 65 } },
            { tag: "back edge, back-anchored", anchorBack: true, button: "probeYminus", start: { x: 50, y: 85, z: 10 }, set: "setY",
              expect: { offsetY: function() { return fb() - 75 }, depth: 90 } },
            { tag: "height", button: "probeZminus", start: { x: 50, y: 40, z: 35 }, set: "setZ",
              text: "Stock Z Height set to 20.00 mm", expect: { thickness: 20 } }
        ]
    }
    function test_single_axis_stock_probing(data) {
        var placed = JSON.parse(JSON.stringify(stock))
        placed.anchorRight = !!data.anchorRight
        placed.anchorBack = !!data.anchorBack
        prepare({ solids: stockBox, start: data.start, stock: placed })
        openAt(stockProbe, 1)
        probeAndWait(stockProbe, data.button)
        press(stockProbe, data.set)
        if (data.text) compare(resultText(stockProbe), data.text)
        var read = { offsetX: function() { return Document.stock.placement.offset.x },
                     offsetY: function() { return Document.stock.placement.offset.y },
                     width: function() { return Document.stock.size.x },
                     depth: function() { return Document.stock.size.y },
                     thickness: function() { return Document.stock.size.z } }
        for (var what in data.expect) {
            var value = data.expect[what]
            near(read[what](), typeof value === "function" ? value() : value, what)
        }
        closeWizards()
    }

    function test_new_stock_probe_abandons_the_previous_run() {
        prepare({ solids: stockBox, start: { x: 50, y: 40, z: 35 }, stock: stock, speed: 50 })
        openAt(stockProbe, 1)
        press(stockProbe, "probeXplus")
        verify(stockProbe.job.running)
        press(stockProbe, "probeXminus")
        verify(stockProbe.job.running)
        compare(stockProbe.job.gcode, "{prbin:5}\nG54 G91 G38.3 X-38 F100\n")
        verify(stockProbe.probedXminus && !stockProbe.probedXplus)
        verify(Sim.command("speed 1000"))
        resumeUntil(function() { return !stockProbe.job.running })
        closeWizards()
    }

    function test_rotary_length_and_diameter() {
        attachRotaryAxis()
        prepare({ solids: [scene.rod(0, 80, 0, 0, 10)], noBed: true, start: { x: 90, y: 0, z: 0 } })
        openAt(stockProbe, 1)
        compare(control(stockProbe, "setX").text, "Set Length")
        compare(control(stockProbe, "setY").enabled, false)
        probeAndWait(stockProbe, "probeXminus")
        press(stockProbe, "setX")
        near(Document.cylindricalStock.size.y, 80, "length")
        near(Document.stock.size.x, 80, "stock width")
        compare(Document.stock.placement.offset.x, 0)
        compare(resultText(stockProbe), "Stock Length set to 80.00 mm")
        moveTo(scene.machine({ x: 40, y: 0, z: 25 }))
        probeAndWait(stockProbe, "probeZminus")
        compare(control(stockProbe, "setZ").text, "Set Diameter")
        press(stockProbe, "setZ")
        near(Document.cylindricalStock.size.x, 10, "radius")
        compare(resultText(stockProbe), "Stock Radius set to 10.00 mm")
        closeWizards()
        Mill.millSetup.aaxis.attached = false
    }

    // The X, and the Y and Z rows are two test functions, so that ctest
    // runs them side by side.
    function test_manual_plan_location_data() {
        return manualPlanRows().filter(function(row) { return row.axis === "x" })
    }
    function test_manual_plan_location_y_and_z_data() {
        return manualPlanRows().filter(function(row) { return row.axis !== "x" })
    }
    function test_manual_plan_location_y_and_z(data) { test_manual_plan_location(data) }
    function manualPlanRows() {
        return [
            { tag: "X on the left edge", choice: "xLeftEdge", set: "setXZero", axis: "x", at: 30, expect: 30 - scene.shank - 10 },
            { tag: "X at the centre", choice: "xCenter", set: "setXZero", axis: "x", at: 30, expect: 20 },
            { tag: "X on the right edge", choice: "xRightEdge", set: "setXZero", axis: "x", at: 30, expect: 30 + scene.shank - 10 },
            { tag: "Y on the back edge", choice: "yBackEdge", set: "setYZero", axis: "y", at: 40, expect: 40 + scene.shank - 10 },
            { tag: "Y on the front edge", choice: "yFrontEdge", set: "setYZero", axis: "y", at: 40, expect: 40 - scene.shank - 10 },
            { tag: "Y right-anchored stock", choice: "yCenter", set: "setYZero", axis: "y", at: 40, anchorBack: true,
              expect: function() { return 40 - (Mill.millSetup.frontBackFixturingSpan - 10 - 90) } },
            { tag: "Z", set: "setZZero", axis: "z", at: 30, expect: 30 - 15 }
        ]
    }
    function test_manual_plan_location(data) {
        var placed = JSON.parse(JSON.stringify(stock))
        placed.anchorBack = !!data.anchorBack
        var start = { x: 50, y: 50, z: 30 }
        start[data.axis] = data.at
        prepare({ solids: [], start: start, stock: placed })
        planManual.wizplan = importPlan()
        openAt(planManual, 1)
        if (data.choice) press(planManual, data.choice)
        press(planManual, data.set)
        near(plan.placement.offset[data.axis], typeof data.expect === "function" ? data.expect() : data.expect, data.axis)
        closeWizards()
    }

    function test_manual_stock_location() {
        prepare({ solids: [], start: { x: 30, y: 25, z: 18 }, stock: stock })
        openAt(stockManual, 1)
        // The right edge is preselected on X, the back edge on Y.
        press(stockManual, "setX")
        near(Document.stock.placement.offset.x, 30 + scene.shank, "X origin")
        compare(resultText(stockManual), "Stock X Origin set to " + (30 + scene.shank).toFixed(2) + " mm")
        press(stockManual, "yFrontEdge")
        press(stockManual, "setY")
        near(Document.stock.placement.offset.y, 25 - scene.shank, "Y origin")
        press(stockManual, "setZ")
        near(Document.stock.size.z, 18, "thickness")
        compare(resultText(stockManual), "Stock Z Height set to 18.00 mm")

        // A right-anchored stock takes the X edge as its width.
        Document.stock.placement.anchorRight = true
        press(stockManual, "xCenter")
        press(stockManual, "setX")
        near(Document.stock.size.x, Mill.millSetup.leftRightFixturingSpan - Document.stock.placement.offset.x - 30, "width")
        closeWizards()
    }

    // Bad inputs: a height below the stock's offset, an edge that leaves no
    // width, no tool, no room: a message each and nothing written.
    function test_refusals() {
        prepare({ solids: [], start: { x: 30, y: 25, z: 3 }, stock: { offset: { x: 10, y: 10, z: 5 }, size: { x: 100, y: 90, z: 15 } } })
        openAt(stockManual, 1)
        var before = stockState()
        press(stockManual, "setZ")
        compare(refusalText(stockManual), "That would make the stock thickness -2.00 mm, which is not a size; nothing was set.")
        compare(stockState(), before)
        Document.stock.placement.anchorRight = true
        moveTo(scene.machine({ x: Mill.millSetup.leftRightFixturingSpan - 5, y: 25, z: 3 }))
        press(stockManual, "xCenter")
        press(stockManual, "setX")
        verify(refusalText(stockManual).indexOf("That would make the stock width -5.00 mm") === 0, refusalText(stockManual))
        compare(stockState(), before)

        // No room toward the travel limit: the probe button is disabled.
        openAt(stockProbe, 1)
        moveTo({ x: Mill.posLimits.max.x, y: ctx.gcode.mpos.y, z: ctx.gcode.mpos.z })
        compare(control(stockProbe, "probeXplus").enabled, false)
        compare(control(stockProbe, "probeXminus").enabled, true)
        closeWizards()
    }
    function test_without_tool() {
        prepare({ solids: [], start: { x: 30, y: 25, z: 18 }, stock: stock, noTool: true })
        // Each says where the INSTALL TOOL button is from where the user stands.
        ;[{ wizard: planProbe, place: "on the Material Setup tab." },
          { wizard: stockProbe, place: "on the Material Setup tab." },
          { wizard: planProbeControl, place: "on the control screen." }].forEach(function(row) {
            openAt(row.wizard, 2)
            compare(control(row.wizard, "noToolPage").visible, true)
            compare(control(row.wizard, "noToolText").text,
                    "Tool needed before probing - please install a tool with INSTALL TOOL " + row.place)
            row.wizard.close()
            tryCompare(row.wizard, "visible", false)
        })
        openAt(stockManual, 1)
        compare(control(stockManual, "setZ").enabled, false)
        compare(control(stockManual, "xLeftEdge").enabled, false)
        closeWizards()
    }

    function test_cancel_or_unplug_during_a_probe_data() {
        return [{ tag: "cancel", cancel: true }, { tag: "unplug", cancel: false }]
    }
    function test_cancel_or_unplug_during_a_probe(data) {
        prepare({ solids: stockBox, start: { x: 50, y: 40, z: 35 }, stock: stock, speed: 50 })
        planProbe.wizplan = importPlan()
        openAt(planProbe, 1)
        var before = planState()
        press(planProbe, "probeXplus")
        verify(planProbe.job.running)
        if (data.cancel) {
            click(planProbe, "backButton")
            click(planProbe, "cancelButton")
            tryCompare(planProbe, "visible", false)
            compare(Mill.gcodeState.notice, "Single-axis probing was cancelled, so nothing was set.")
            compare(Mill.gcodeState.errorMessage, "")
        } else {
            verify(Sim.command("unplug"))
            tryCompare(planProbe.job, "running", false)
            compare(refusalText(planProbe), "The probe was stopped before it finished, so nothing was set.")
            press(planProbe, "setXZero")
        }
        tryCompare(planProbe.job, "running", false)
        compare(planProbe.probedXplus, false)
        compare(planState(), before)
        closeWizards()
    }

    // With a measured tool length a surface change asks first; cancelling
    // it leaves the surface and the buttons as they were.
    function test_vise_surface_change_with_a_tool_length() {
        prepare({ solids: [], start: { x: 30, y: 25, z: 18 }, stock: stock })
        Mill.millSetup.lpv.attached = true
        Mill.millSetup.lpv.surface = 0
        // Clicks need the window laid out and drawn, not focused: another
        // program on the same display may hold the focus.
        viseWindow.visible = true
        verify(waitForRendering(viseSurface, 30000), "the vise window is drawn")
        var outer = findChild(viseSurface, "viseSurface_2")
        mouseClick(outer)
        compare(stepDialog.openCount, 1)
        compare(stepDialog.whichStep, 2)
        compare(Mill.millSetup.lpv.surface, 0)
        verify(!outer.checked, "the old surface is shown")
        verify(findChild(viseSurface, "viseSurface_0").checked)
        // The dialog's INSTALL LATER sets it; the buttons follow.
        Mill.millSetup.lpv.surface = 2
        verify(outer.checked)
        viseWindow.visible = false
        Mill.millSetup.lpv.attached = false
    }
}
