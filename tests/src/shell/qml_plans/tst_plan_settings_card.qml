import QtQuick 2.11
import QtTest 1.2
import Zentraloq 1.0
import "../qml_support"
import "../qml_support/UiSteps.js" as Ui
import "../../../../qrc2/qml/PlanSettingsRules.js" as Rules

// The MILLING TOOLS card of the file setup page, driven through the real
// main.qml with real plans: fields, warnings, tool choice, generation.
TestCase {
    id: testCase
    name: "PlanSettingsCard"
    when: windowShown

    property var win: null
    property var stock: null
    property var plan: null
    property var card: null
    // The value the plan held when generation started.
    property var valueAtGeneration: undefined
    property string generationProperty: ""

    SignalSpy { id: comboActivated; signalName: "activated" }
    SignalSpy { id: progressSpy; target: testCase.plan; signalName: "progressChanged" }
    Connections {
        target: testCase.plan
        ignoreUnknownSignals: true
        function onNeedsGCodeRegeneratedChanged() {
            if (testCase.generationProperty !== "" && !testCase.plan.needsGCodeRegenerated)
                testCase.valueAtGeneration = testCase.plan[testCase.generationProperty]
        }
    }

    function initTestCase() {
        var component = Qt.createComponent("../../../../qrc2/qml/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        win = component.createObject(null)
        tryCompare(win, "visible", true)
        stock = TestSupport.newStock()
    }
    function cleanupTestCase() {
        Document.reset()
        win.destroy()
    }
    function init() {
        Settings.unitsInMM = true
        Mill.millSetup.isUsingCylindricalStock = false
        stock.size = OGadgetFactory.newVec3(100, 80, 10)
        stock.placement.offset = OGadgetFactory.newVec3(0, 0, 0)
        Document.stock = stock
        generationProperty = ""
        valueAtGeneration = undefined
        win.navigation.setCurrentPage("estimate")
    }
    function cleanup() {
        Document.plans.items = []
        tryVerify(function() { return find("planCard_0") === null }, 5000, "the card of the plan is gone")
        if (plan) TestSupport.discard(plan)
        plan = null
        card = null
    }

    function find(name) { return TestSupport.find(win, name) }
    // Shows a new real plan alone on the file setup page; returns its card.
    function showPlan(className, type, prepare) {
        plan = TestSupport.newPlan(className, type === undefined ? 0 : type)
        verify(plan, className)
        if (prepare) prepare(plan)
        Document.plans.items = [plan]
        tryVerify(function() {
            var planCard = find("planCard_0")
            card = planCard ? TestSupport.find(planCard, "estimateMillingTools") : null
            return card && card.plan === plan && card.height > 0
        })
        return card
    }
    // A control of the card shown (cards of earlier plans may not be gone yet).
    function field(name) {
        var f = TestSupport.find(card, name)
        verify(f, name)
        tryVerify(function() { return f.visible }, 2000, name + " shown")
        return f
    }
    function clickOn(name) { Ui.click(testCase, field(name), name, { reveal: true }) }
    function typeInto(f, text) { Ui.typeInto(testCase, f, text) }
    function enter(f, text) {
        typeInto(f, text)
        keyClick(Qt.Key_Return)
    }
    // A click on a part of the card beside the field where it shows
    // nothing, or on its label where the field takes the whole row.
    function clickBeside(f) {
        Ui.reveal(testCase, f)
        var spot = f.mapToItem(card, f.width + 40, f.height / 2)
        if (spot.x > card.width - 8) spot = f.mapToItem(card, -20, f.height / 2)
        verify(spot.x > 8 && spot.x < card.width - 8, "room beside " + f.objectName)
        mouseClick(card, spot.x, spot.y)
    }
    function leaveByGenerateAll() {
        Ui.click(testCase, find("genAllPlansButton"), "Generate All", { reveal: true })
    }
    function shown(name) {
        var item = TestSupport.find(card, name)
        return !!item && item.visible
    }
    function picture(name) {
        var saved = false
        verify(card.grabToImage(function(result) { saved = result.saveToFile(TestSupport.screenshotPath(name)) }))
        tryVerify(function() { return saved }, 5000, name + " saved")
    }

    // Fields.
    function test_fields_store_what_the_plan_holds_data() {
        return [
            { tag: "scale 150 %", plan: "OSVGPlan", field: "scale", typed: "150", property: "scale", stored: 1.5, shown: "150" },
            { tag: "scale beyond the plan's limit", plan: "OSVGPlan", field: "scale", typed: "2000", property: "scale",
              stored: 10, shown: "1000" },
            { tag: "X rotation turns clockwise", plan: "OSTLPlan", field: "xRotation", typed: "10",
              read: function(p) { return p.rotations.x }, stored: -10, shown: "10" },
            { tag: "hole diameter is twice the radius", plan: "OConversationalCAMPlan",
              type: OConversationalCAMPlan.HOLE_USING_HELIXING, field: "holeDiameter", typed: "30",
              property: "holeRadius", stored: 15, shown: "30" },
            { tag: "step-over in percent", plan: "OSTLPlan", dev: true, contouring: true, field: "stepOver",
              typed: "12.5", property: "stepOver", stored: 0.125, unit: "%  " }
        ]
    }
    function test_fields_store_what_the_plan_holds(data) {
        showPlan(data.plan, data.type)
        if (data.dev) card.developmentBuild = true
        if (data.contouring) plan.doFinishing = true
        var f = field(data.field)
        enter(f, data.typed)
        var stored = data.read ? data.read(plan) : plan[data.property]
        compare(stored, data.stored)
        if (data.shown !== undefined) compare(f.value, data.shown)
        if (data.unit !== undefined) compare(f.unitText, data.unit)
    }

    // Warnings.
    function test_depth_beyond_the_stock_is_an_error_but_stored_data() {
        return [
            { tag: "trace depth", plan: "OGerberPlan", field: "traceDepth", error: "traceDepthError",
              property: "traceDepth" },
            { tag: "facing depth", plan: "OConversationalCAMPlan", type: OConversationalCAMPlan.FACING,
              field: "facingDepth", error: "facingDepthError", property: "facingDepth" }
        ]
    }
    function test_depth_beyond_the_stock_is_an_error_but_stored(data) {
        stock.size = OGadgetFactory.newVec3(100, 80, 1.6)
        showPlan(data.plan, data.type)
        var f = field(data.field)
        enter(f, "2")
        compare(plan[data.property], 2)
        verify(shown(data.error))
        verify(f.hasError)
        compare(field(data.error).text, data.field === "traceDepth"
                ? "Trace Depth must be less than Material thickness."
                : "Facing Depth must be less than Material thickness.")
        enter(f, "0.1")
        compare(plan[data.property], 0.1)
        verify(!shown(data.error))
    }
    function test_small_steps_warn_but_zero_does_not_data() {
        return [
            { tag: "step-down below 0.1", property: "stepDown", value: 0.09, warning: "stepDownWarning", warns: true },
            { tag: "step-down 0.1", property: "stepDown", value: 0.1, warning: "stepDownWarning", warns: false },
            { tag: "step-down 0", property: "stepDown", value: 0, warning: "stepDownWarning", warns: false },
            { tag: "step-over below 0.05", property: "stepOver", value: 0.04, warning: "stepOverWarning", warns: true },
            { tag: "step-over 0.05", property: "stepOver", value: 0.05, warning: "stepOverWarning", warns: false },
            { tag: "step-over 0", property: "stepOver", value: 0, warning: "stepOverWarning", warns: false }
        ]
    }
    function test_small_steps_warn_but_zero_does_not(data) {
        showPlan("OSTLPlan")
        card.developmentBuild = true
        plan[data.property] = data.value
        compare(shown(data.warning), data.warns)
    }
    function test_hole_and_pocket_warnings_data() {
        // The hole plan's tool is the 1/4" end mill: radius 3.175, so the
        // warning starts below 3.305. Stock 10 thick, lifted 2.
        return [
            { tag: "hole smaller than the tool", type: OConversationalCAMPlan.HOLE_USING_HELIXING,
              property: "holeRadius", value: 3.3, warning: "holeDiameterWarning", warns: true },
            { tag: "hole wide enough", type: OConversationalCAMPlan.HOLE_USING_HELIXING,
              property: "holeRadius", value: 3.31, warning: "holeDiameterWarning", warns: false },
            { tag: "hole to the bed", type: OConversationalCAMPlan.HOLE_USING_HELIXING,
              property: "holeDepth", value: 12, warning: "holeDepthWarning", warns: false },
            { tag: "hole into the bed", type: OConversationalCAMPlan.HOLE_USING_HELIXING,
              property: "holeDepth", value: 12.01, warning: "holeDepthWarning", warns: true },
            { tag: "pocket to the bed", type: OConversationalCAMPlan.RECTANGULAR_POCKET,
              property: "pocketDepth", value: 12, warning: "pocketDepthWarning", warns: false },
            { tag: "pocket into the bed", type: OConversationalCAMPlan.RECTANGULAR_POCKET,
              property: "pocketDepth", value: 12.01, warning: "pocketDepthWarning", warns: true },
            { tag: "text engraved to the bed", plan: "OGeneratedTextPlan", property: "engravingDepth", value: 12,
              warning: "textEngravingDepthWarning", warns: false },
            { tag: "text engraved into the bed", plan: "OGeneratedTextPlan", property: "engravingDepth", value: 12.01,
              warning: "textEngravingDepthWarning", warns: true }
        ]
    }
    function test_hole_and_pocket_warnings(data) {
        stock.placement.offset = OGadgetFactory.newVec3(0, 0, 2)
        showPlan(data.plan || "OConversationalCAMPlan", data.type)
        plan[data.property] = data.value
        compare(shown(data.warning), data.warns)
    }
    function test_set_depth_to_stock_thickness() {
        showPlan("OConversationalCAMPlan", OConversationalCAMPlan.RECTANGULAR_POCKET)
        clickOn("pocketDepthToStock")
        compare(plan.pocketDepth, 10)
    }
    // The button's depth is taken, shown and generated, also while the
    // field holds a depth being typed, and when the plan held it already.
    function test_set_depth_to_stock_thickness_wins_over_an_edit_being_typed_data() {
        return [
            { tag: "hole", type: OConversationalCAMPlan.HOLE_USING_HELIXING, field: "holeDepth",
              button: "holeDepthToStock", warning: "holeDepthWarning" },
            { tag: "hole already at the thickness", type: OConversationalCAMPlan.HOLE_USING_HELIXING,
              field: "holeDepth", button: "holeDepthToStock", warning: "holeDepthWarning", before: 10 },
            { tag: "pocket", type: OConversationalCAMPlan.RECTANGULAR_POCKET, field: "pocketDepth",
              button: "pocketDepthToStock", warning: "pocketDepthWarning" }
        ]
    }
    function test_set_depth_to_stock_thickness_wins_over_an_edit_being_typed(data) {
        showPlan("OConversationalCAMPlan", data.type)
        if (data.before !== undefined) plan[data.field] = data.before
        generationProperty = data.field
        var f = field(data.field)
        typeInto(f, "25")
        clickOn(data.button)
        compare(plan[data.field], 10)
        compare(f.value, "10")
        verify(!shown(data.warning))
        clickOn("generateGcodeNow")
        compare(valueAtGeneration, 10)
        compare(f.value, "10")
    }
    // A refused depth or size reverts at once with its reason; the value in
    // effect is what the field, the warnings and the generated program share.
    function test_a_refused_value_reverts_and_the_value_in_effect_is_generated_data() {
        return [
            { tag: "hole depth 25 then 0", type: OConversationalCAMPlan.HOLE_USING_HELIXING, field: "holeDepth",
              first: "25", then: "0", kept: 25, shown: "25", warning: "holeDepthWarning",
              refusal: "Must be greater than 0. The field went back to 25 mm." },
            { tag: "font size 0", plan: "OGeneratedTextPlan", field: "fontSize", then: "0", kept: 24, shown: "24",
              refusal: "Must be greater than 0. The field went back to 24." },
            { tag: "font size in exponent notation", plan: "OGeneratedTextPlan", field: "fontSize", then: "1e3",
              kept: 24, shown: "24", refusal: "\"1e3\" is not a number. The field went back to 24." }
        ]
    }
    function test_a_refused_value_reverts_and_the_value_in_effect_is_generated(data) {
        showPlan(data.plan || "OConversationalCAMPlan", data.type)
        var f = field(data.field)
        if (data.first) enter(f, data.first)
        enter(f, data.then)
        compare(plan[data.field], data.kept)
        compare(f.value, data.shown)
        compare(field(data.field + "Refusal").text, data.refusal)
        if (data.warning) verify(shown(data.warning), "the warning follows the value in effect")
        generationProperty = data.field
        clickOn("generateGcodeNow")
        compare(valueAtGeneration, data.kept)
        compare(f.value, data.shown)
    }

    // Generation.
    function test_generate_button_is_red_while_out_of_date_and_flushes_edits() {
        showPlan("OConversationalCAMPlan", OConversationalCAMPlan.FACING)
        var button = field("generateGcodeNow")
        Ui.reveal(testCase, button)
        verify(plan.needsGCodeRegenerated)
        compare(String(button.buttonBackgroundColor), "#993333")
        verify(!shown("generationProgress"))
        generationProperty = "facingDepth"
        typeInto(field("facingDepth"), "0.4")
        compare(plan.facingDepth, 0.15, "still being typed")
        mouseClick(button)
        compare(valueAtGeneration, 0.4)
        verify(!plan.needsGCodeRegenerated)
        verify(String(button.buttonBackgroundColor) !== "#993333")
        verify(shown("generationProgress"))
        tryCompare(field("generationProgress"), "text", "GCode Generating progress: 100%", 20000)
    }

    function test_a_failed_run_shows_its_sentence_instead_of_its_progress_data() {
        return [
            { tag: "running", progress: 40, failure: "", text: "GCode Generating progress: 40%" },
            { tag: "done", progress: 100, failure: "", text: "GCode Generating progress: 100%" },
            { tag: "failed", progress: 100, failure: "Planning failed: The board measures 2000 by 2000 mm.",
              text: "Planning failed: The board measures 2000 by 2000 mm." }
        ]
    }
    function test_a_failed_run_shows_its_sentence_instead_of_its_progress(data) {
        compare(Rules.generationStatusText(data.progress, data.failure), data.text)
    }

    // Tool choice.
    function test_tool_choice_is_written_later_and_shows_the_sorted_mapping() {
        showPlan("OGerberPlan")
        var small = OMillToolLibrary.toolForName("1/32\" Flat End Mill")
        var big = OMillToolLibrary.toolForName("1/4\" 2 Flute Flat End Mill")
        compare(plan.tools.toolForKey(0), small)
        var combo = field("toolCombo_1")
        var index = combo.model.indexOf(big)
        combo.currentIndex = index
        combo.activated(index)
        compare(plan.tools.toolForKey(1), null, "written after a zero-delay timer")
        tryVerify(function() { return plan.tools.toolForKey(0) === big })
        compare(plan.tools.toolForKey(1), small, "re-sorted: the largest tool first")
        tryCompare(field("toolCombo_0"), "currentText", big.name)
        tryCompare(field("toolCombo_1"), "currentText", small.name)
        compare(field("toolCombo_2").currentText, "None")
        compare(card.summary, big.name)
        // The trash button empties the row.
        clickOn("toolRemoveButton_1")
        tryVerify(function() { return plan.tools.toolForKey(1) === null })
        tryCompare(field("toolCombo_1"), "currentText", "None")
    }
    // The library opens from a row on that row's own tool, whatever was
    // chosen in it last; CONFIRM leaves the row's tool as it was.
    function test_tool_library_opens_on_the_rows_own_tool() {
        showPlan("OGerberPlan")
        var small = OMillToolLibrary.toolForName("1/32\" Flat End Mill")
        var other = OMillToolLibrary.toolForName("1/8\" Flat End Mill")
        verify(small && other)
        compare(plan.tools.toolForKey(0), small)
        var library = card.toolLibraryPage
        library.select(other)
        clickOn("toolLibraryButton_0")
        tryCompare(library, "visible", true)
        compare(library.selectedTool, small)
        library.confirm()
        wait(0)
        compare(plan.tools.toolForKey(0), small)
        library.close()
    }
    // Only "T" and a number names a tool changer slot; generated plans
    // label their rows with words, which name none.
    function test_tool_changer_slot_of_a_row_label_data() {
        return [
            { tag: "T1", label: "T1", slot: 1 },
            { tag: "T12", label: "T12", slot: 12 },
            { tag: "word", label: "Clearing Tool", slot: -1 },
            { tag: "T and a word", label: "Tool", slot: -1 },
            { tag: "T alone", label: "T", slot: -1 },
            { tag: "empty", label: "", slot: -1 }
        ]
    }
    function test_tool_changer_slot_of_a_row_label(data) {
        compare(Rules.atcSlotOfLabel(data.label), data.slot)
    }
    function test_tool_changer_leaves_rows_labelled_with_words() {
        showPlan("OSTLPlan")
        card.developmentBuild = true
        comboActivated.target = field("toolCombo_0")
        comboActivated.clear()
        Mill.atcTools = { 0: OMillToolLibrary.toolForName("1/16\" Flat End Mill") }
        clickOn("setToolsFromAtc")
        Mill.atcTools = ({})
        // A pick activates the row's combo box at once.
        compare(comboActivated.count, 0)
    }

    // SVG plans on cylindrical stock and with the advanced handling.
    function test_svg_cutout_choices_data() {
        return [
            { tag: "flat, basic", cylinder: false, advanced: false, cutoutChecked: true, cutoutEnabled: true,
              basicShown: true, placementsEnabled: false },
            { tag: "flat, advanced", cylinder: false, advanced: true, cutoutChecked: true, cutoutEnabled: true,
              basicShown: false, placementsEnabled: true },
            { tag: "cylinder, basic", cylinder: true, advanced: false, cutoutChecked: false, cutoutEnabled: false,
              basicShown: true, placementsEnabled: false },
            { tag: "cylinder, advanced", cylinder: true, advanced: true, cutoutChecked: false, cutoutEnabled: false,
              basicShown: false, placementsEnabled: false }
        ]
    }
    function test_svg_cutout_choices(data) {
        Mill.millSetup.isUsingCylindricalStock = data.cylinder
        showPlan("OSVGPlan")
        plan.cutCutout = true
        plan.useAdvancedSVGHandlingRoutine = data.advanced
        var cutout = field("cutCutout")
        compare(cutout.checked, data.cutoutChecked)
        compare(cutout.enabled, data.cutoutEnabled)
        compare(shown("invertMode"), data.basicShown)
        compare(shown("cutoutPlacement"), data.basicShown)
        compare(field("outerCutoutPlacement").enabled, data.placementsEnabled)
        compare(field("innerCutoutPlacement").enabled, data.placementsEnabled)
        if (data.basicShown) compare(field("cutoutPlacement").enabled, !data.cylinder)
    }
    function test_advanced_svg_switch_and_how_to() {
        showPlan("OSVGPlan")
        verify(!plan.useAdvancedSVGHandlingRoutine)
        clickOn("useAdvancedSvg")
        verify(plan.useAdvancedSVGHandlingRoutine)
        clickOn("advancedSvgHowTo")
        var dialog = find("advSVGHowtoDialog")
        tryCompare(dialog, "opened", true)
        dialog.close()
        tryCompare(dialog, "visible", false)
    }

    // STL plans by build kind.
    function test_stl_contouring_controls_only_in_development_builds_data() {
        return [{ tag: "release", dev: false }, { tag: "development", dev: true }]
    }
    function test_stl_contouring_controls_only_in_development_builds(data) {
        showPlan("OSTLPlan")
        card.developmentBuild = data.dev
        ;["stepDown", "climbMilling", "conventionalMilling", "xOffset", "yOffset", "zOffset", "xRotation",
          "yRotation", "zRotation", "scale", "stlNotice"].forEach(function(name) {
            verify(shown(name), name)
        })
        ;["doRoughing", "doFinishing", "stepOver", "contouringDirection", "setToolsFromAtc",
          "outputPlanGcode"].forEach(function(name) {
            compare(shown(name), data.dev, name)
        })
        verify(!shown("rotationDegrees"), "STL plans turn by their three rotations")
    }

    function test_plan_setup_link_opens_the_job_setup_page() {
        showPlan("OGeneratedTextPlan")
        var link = field("planSetupLink")
        link.linkActivated("fake_link")
        compare(win.navigation.currentPage, "millingJobSetup")
    }
    function test_facing_has_no_plan_setup_link() {
        showPlan("OConversationalCAMPlan", OConversationalCAMPlan.FACING)
        field("facingDepth")
        verify(!shown("planSetupLink"))
    }

    function test_a_stored_font_this_system_lacks_stays_as_typed_text() {
        showPlan("OGeneratedTextPlan", 0, function(p) { p.fontFamily = "No Such Family" })
        var combo = field("fontFamily")
        compare(combo.currentIndex, -1)
        compare(combo.editText, "No Such Family")
        compare(plan.fontFamily, "No Such Family")
        var family = Qt.fontFamilies()[0]
        var index = combo.find(family)
        verify(index >= 0)
        combo.currentIndex = index
        combo.activated(index)
        compare(plan.fontFamily, family)
    }

    // Pictures of the card for each kind of plan.
    function test_pictures_data() {
        return [
            { tag: "board", plan: "OGerberPlan", picture: "card_board.png" },
            { tag: "svg", plan: "OSVGPlan", picture: "card_svg.png" },
            { tag: "svg advanced", plan: "OSVGPlan", advanced: true, picture: "card_svg_advanced.png" },
            { tag: "text", plan: "OGeneratedTextPlan", picture: "card_text.png" },
            { tag: "facing", plan: "OConversationalCAMPlan", type: OConversationalCAMPlan.FACING,
              picture: "card_facing.png" },
            { tag: "hole", plan: "OConversationalCAMPlan", type: OConversationalCAMPlan.HOLE_USING_HELIXING,
              picture: "card_hole.png" },
            { tag: "pocket", plan: "OConversationalCAMPlan", type: OConversationalCAMPlan.RECTANGULAR_POCKET,
              picture: "card_pocket.png" },
            { tag: "stl release", plan: "OSTLPlan", dev: false, picture: "card_stl_release.png" },
            { tag: "stl development", plan: "OSTLPlan", dev: true, picture: "card_stl_development.png" }
        ]
    }
    function test_pictures(data) {
        showPlan(data.plan, data.type)
        if (data.dev !== undefined) card.developmentBuild = data.dev
        if (data.advanced) plan.useAdvancedSVGHandlingRoutine = true
        if (data.type === OConversationalCAMPlan.FACING) compare(plan.facingTypeAsInt, 1)
        waitForRendering(card)
        picture(data.picture)
    }

    // Every choice of the drawing's combo boxes is shown whole.
    function test_svg_choices_are_not_cut() {
        showPlan("OSVGPlan")
        ;["invertMode", "cutoutPlacement", "scaleFrom"].forEach(function(name) {
            var combo = field(name)
            var before = combo.currentIndex
            for (var i = 0; i < combo.count; ++i) {
                combo.currentIndex = i
                waitForRendering(combo)
                verify(!combo.contentItem.truncated, name + ": " + combo.textAt(i))
            }
            combo.currentIndex = before
        })
    }

    // Each of a generated plan's tool rows carries a label.
    function test_generated_plans_label_their_tool_rows_data() {
        return [
            { tag: "drawing", plan: "OSVGPlan", labels: ["Tool 1", "Tool 2 (optional)", "Tool 3 (optional)"] },
            { tag: "board", plan: "OGerberPlan", labels: ["Tool 1", "Tool 2 (optional)", "Tool 3 (optional)"] },
            { tag: "text", plan: "OGeneratedTextPlan", labels: ["Tool 1", "Tool 2 (optional)", "Tool 3 (optional)"] },
            { tag: "pocket, one tool", plan: "OConversationalCAMPlan", type: OConversationalCAMPlan.RECTANGULAR_POCKET,
              labels: ["Tool 1"] }
        ]
    }
    function test_generated_plans_label_their_tool_rows(data) {
        showPlan(data.plan, data.type)
        var expected = data.labels
        compare(card.tools.rowCount(), expected.length)
        for (var i = 0; i < expected.length; ++i) {
            var row = field("toolRow_" + i)
            compare(row.label, expected[i])
            var shown = []
            for (var c = 0; c < row.children.length; ++c)
                if (row.children[c].text === expected[i]) shown.push(row.children[c])
            compare(shown.length, 1, "the label is drawn")
            verify(shown[0].visible && shown[0].height > 0)
        }
    }

    // A plan's tool choices are the milling tools and "None", never a probe;
    // picking a probe in the tool library leaves the row as it was.
    function test_tool_choices_offer_no_probes() {
        showPlan("OSVGPlan")
        var combo = field("toolCombo_0")
        var probes = 0
        var aProbe = null
        for (var row = 0; row < OMillToolLibrary.noNullModel.rowCount(); ++row) {
            var tool = OMillToolLibrary.noNullModel.get(row)
            if (tool.group === OMillTool.Probe) {
                ++probes
                aProbe = tool
                compare(combo.find(tool.name), -1, tool.name + " is not offered")
            } else {
                verify(combo.find(tool.name) >= 0, tool.name + " is offered")
            }
        }
        verify(probes > 0, "the library has a probe")
        compare(combo.count, OMillToolLibrary.noNullModel.rowCount() - probes + 1)
        compare(combo.textAt(combo.count - 1), "None")
        var before = plan.tools.toolForKey(0)
        verify(before)
        var library = card.toolLibraryPage
        verify(library, "the card's tool library")
        library.targetCombo = combo
        library.select(aProbe)
        library.confirm()
        wait(0)
        compare(plan.tools.toolForKey(0), before)
        compare(combo.currentText, before.name)
    }

    // Each plan kind's settings are made only for its plans; what is still
    // being typed in them reaches the plan when GENERATE is clicked.
    function test_edits_being_typed_reach_the_plan_when_it_plans_data() {
        return [
            { tag: "drawing", plan: "OSVGPlan", prepare: function(p) { p.cutEngraving = true },
              field: "svgEngravingDepth", typed: "0.3", property: "engravingDepth", stored: 0.3 },
            { tag: "text", plan: "OGeneratedTextPlan", field: "fontSize", typed: "17", property: "fontSize",
              stored: 17 },
            { tag: "hole", plan: "OConversationalCAMPlan", type: OConversationalCAMPlan.HOLE_USING_HELIXING,
              field: "holeDepth", typed: "2.5", property: "holeDepth", stored: 2.5 },
            { tag: "relief", plan: "OSTLPlan", prepare: function(p) { p.doRoughing = true },
              field: "stepDown", typed: "0.7", property: "stepDown", stored: 0.7 }
        ]
    }
    function test_edits_being_typed_reach_the_plan_when_it_plans(data) {
        showPlan(data.plan, data.type, data.prepare)
        for (var other of ["pcbSettings", "svgSettings", "dimensionsSettings", "stlSettings"])
            verify(TestSupport.find(card, other) === null || shown(other), other + " is made only for its kind")
        var before = plan[data.property]
        verify(before !== data.stored)
        typeInto(field(data.field), data.typed)
        compare(plan[data.property], before, "still being typed")
        var button = field("generateGcodeNow")
        Ui.reveal(testCase, button)
        mouseClick(button)
        compare(plan[data.property], data.stored)
    }

    // Every number field of every kind of plan takes the text typed into it
    // when the user clicks elsewhere, as on Return; until then the plan
    // holds its value and the card tells an edit is under way.
    function test_a_field_left_by_a_click_elsewhere_takes_the_typed_value_data() {
        var ccam = "OConversationalCAMPlan"
        function value(name) { return function(p) { return p[name] } }
        return [
            { tag: "trace depth", plan: "OGerberPlan", field: "traceDepth", typed: "0.2", read: value("traceDepth"),
              stored: 0.2 },
            { tag: "trace clearance", plan: "OGerberPlan", field: "traceClearance", typed: "0.3",
              read: value("traceClearance"), stored: 0.3 },
            { tag: "board rotation", plan: "OGerberPlan", field: "rotationDegrees", typed: "10",
              read: value("rotationDegrees"), stored: -10 },
            { tag: "drawing engraving depth", plan: "OSVGPlan", prepare: function(p) { p.cutEngraving = true },
              field: "svgEngravingDepth", typed: "0.3", read: value("engravingDepth"), stored: 0.3 },
            { tag: "drawing scale", plan: "OSVGPlan", field: "scale", typed: "150", read: value("scale"), stored: 1.5 },
            { tag: "text", plan: "OGeneratedTextPlan", field: "textString", typed: "ABC", read: value("text"),
              stored: "ABC" },
            { tag: "font size", plan: "OGeneratedTextPlan", field: "fontSize", typed: "17", read: value("fontSize"),
              stored: 17 },
            { tag: "text engraving depth", plan: "OGeneratedTextPlan", field: "textEngravingDepth", typed: "0.4",
              read: value("engravingDepth"), stored: 0.4 },
            { tag: "facing depth", plan: ccam, type: OConversationalCAMPlan.FACING, field: "facingDepth", typed: "0.7",
              read: value("facingDepth"), stored: 0.7 },
            { tag: "lead-in", plan: ccam, type: OConversationalCAMPlan.FACING, field: "facingLeadIn", typed: "4",
              read: value("facingLeadIn"), stored: 4 },
            { tag: "lead-out", plan: ccam, type: OConversationalCAMPlan.FACING, field: "facingLeadOut", typed: "3",
              read: value("facingLeadOut"), stored: 3 },
            { tag: "hole diameter", plan: ccam, type: OConversationalCAMPlan.HOLE_USING_HELIXING, field: "holeDiameter",
              typed: "20", read: value("holeRadius"), stored: 10 },
            { tag: "hole depth", plan: ccam, type: OConversationalCAMPlan.HOLE_USING_HELIXING, field: "holeDepth",
              typed: "9", read: value("holeDepth"), stored: 9 },
            { tag: "pocket x", plan: ccam, type: OConversationalCAMPlan.RECTANGULAR_POCKET, field: "pocketXDimension",
              typed: "30", read: value("pocketXDimension"), stored: 30 },
            { tag: "pocket y", plan: ccam, type: OConversationalCAMPlan.RECTANGULAR_POCKET, field: "pocketYDimension",
              typed: "12", read: value("pocketYDimension"), stored: 12 },
            { tag: "pocket depth", plan: ccam, type: OConversationalCAMPlan.RECTANGULAR_POCKET, field: "pocketDepth",
              typed: "3", read: value("pocketDepth"), stored: 3 },
            { tag: "step-down", plan: "OSTLPlan", prepare: function(p) { p.doRoughing = true }, field: "stepDown",
              typed: "0.7", read: value("stepDown"), stored: 0.7 },
            { tag: "step-over", plan: "OSTLPlan", dev: true, prepare: function(p) { p.doFinishing = true },
              field: "stepOver", typed: "12.5", read: value("stepOver"), stored: 0.125 },
            { tag: "relief x offset", plan: "OSTLPlan", field: "xOffset", typed: "2",
              read: function(p) { return p.offsets.x }, stored: 2 },
            { tag: "relief z rotation", plan: "OSTLPlan", field: "zRotation", typed: "10",
              read: function(p) { return p.rotations.z }, stored: -10 },
            { tag: "relief scale", plan: "OSTLPlan", field: "scale", typed: "80", read: value("scale"), stored: 0.8 }
        ]
    }
    function test_a_field_left_by_a_click_elsewhere_takes_the_typed_value(data) {
        showPlan(data.plan, data.type, data.prepare)
        if (data.dev) card.developmentBuild = true
        var f = field(data.field)
        var before = data.read(plan)
        verify(before !== data.stored)
        typeInto(f, data.typed)
        compare(data.read(plan), before, "still being typed")
        verify(card.hasEditUnderWay)
        verify(win.hasEditUnderWay)
        clickBeside(f)
        compare(data.read(plan), data.stored)
        verify(!(f.textField || f).activeFocus, "the field is left")
        verify(!card.hasEditUnderWay)
        compare((f.textField || f).text, f.textField ? f.value : data.typed)
    }

    // A generated plan's card never shows its program generated while a
    // field shows another value: not while the value is typed, nor once
    // the field is left by a click elsewhere, by Generate All or by a page
    // change. A value refused on leaving reverts, says why and leaves the
    // program as it was.
    function test_a_generated_card_follows_a_field_left_unfinished_data() {
        var facing = OConversationalCAMPlan.FACING, hole = OConversationalCAMPlan.HOLE_USING_HELIXING
        return [
            { tag: "hole depth, click elsewhere", type: hole, field: "holeDepth", typed: "9", leave: "click",
              stored: 9 },
            { tag: "hole depth 0, click elsewhere", type: hole, field: "holeDepth", typed: "0", leave: "click",
              refusal: "Must be greater than 0." },
            { tag: "facing depth, Generate All", type: facing, field: "facingDepth", typed: "0.7",
              leave: "generateAll", stored: 0.7 },
            { tag: "facing depth 1e3, Generate All", type: facing, field: "facingDepth", typed: "1e3",
              leave: "generateAll", refusal: "\"1e3\" is not a number." },
            { tag: "pocket depth, page change", type: OConversationalCAMPlan.RECTANGULAR_POCKET, field: "pocketDepth",
              typed: "3", leave: "page", stored: 3 }
        ]
    }
    function test_a_generated_card_follows_a_field_left_unfinished(data) {
        showPlan("OConversationalCAMPlan", data.type)
        var fileCard = find("planCard_0")
        clickOn("generateGcodeNow")
        tryCompare(field("generationProgress"), "text", "GCode Generating progress: 100%", 20000)
        verify(fileCard.planGenIsDone)
        var before = plan[data.field]
        progressSpy.clear()
        generationProperty = data.field
        var f = field(data.field)
        typeInto(f, data.typed)
        verify(!shown("generationProgress"), "no progress shown for a value being typed")
        verify(!fileCard.planGenIsDone)
        compare(String(field("generateGcodeNow").buttonBackgroundColor), "#993333")
        verify(find("genAllPlansButton").action.enabled)
        if (data.leave === "page") {
            win.navigation.setCurrentPage("millingJobSetup")
            compare(plan[data.field], data.stored)
            verify(plan.needsGCodeRegenerated)
            return
        }
        if (data.leave === "click") clickBeside(f)
        else leaveByGenerateAll()
        verify(!f.textField.activeFocus, "the field is left")
        if (data.refusal) {
            compare(plan[data.field], before)
            compare(f.value, String(before))
            compare(field(data.field + "Refusal").text, data.refusal + " The field went back to " + f.value + " mm.")
            verify(!plan.needsGCodeRegenerated)
            verify(shown("generationProgress"))
            verify(fileCard.planGenIsDone)
            compare(progressSpy.count, 0, "no new run")
            verify(!find("genAllPlansButton").action.enabled)
        } else if (data.leave === "click") {
            compare(plan[data.field], data.stored)
            compare(f.value, data.typed)
            verify(plan.needsGCodeRegenerated)
            verify(!shown("generationProgress"))
            verify(!fileCard.planGenIsDone)
        } else {
            compare(valueAtGeneration, data.stored, "Generate All generates the value typed")
            compare(f.value, data.typed)
            tryCompare(field("generationProgress"), "text", "GCode Generating progress: 100%", 20000)
            verify(fileCard.planGenIsDone)
        }
    }

    // On a touch screen, as the machine's panel computer has: a tap beside
    // the field ends its edit, and a tap on a button still reaches it.
    function test_a_tap_elsewhere_ends_the_edit_and_a_tap_on_a_button_clicks_it() {
        showPlan("OConversationalCAMPlan", OConversationalCAMPlan.HOLE_USING_HELIXING)
        var f = field("holeDepth")
        function tap(item, x, y) {
            touchEvent(item).press(0, item, x, y).commit()
            touchEvent(item).release(0, item, x, y).commit()
        }
        typeInto(f, "9")
        Ui.reveal(testCase, f)
        var spot = f.mapToItem(card, f.width + 40, f.height / 2)
        tap(card, spot.x, spot.y)
        compare(plan.holeDepth, 9)
        verify(!f.textField.activeFocus, "the field is left")
        var button = field("holeDepthToStock")
        Ui.reveal(testCase, button)
        tap(button, button.width / 2, button.height / 2)
        compare(plan.holeDepth, 10)
    }

    // A page change ends the edit of a field its page keeps: the stock's
    // thickness typed on MATERIAL SETUP is the one in effect on FILE SETUP.
    function test_a_field_left_by_a_page_change_takes_the_typed_value() {
        win.navigation.setCurrentPage("materialSetup")
        var material = find("estimateMaterial")
        if (!material.expanded) material.toggleFromHeader()
        var f = find("stockSizeZ")
        tryVerify(function() { return f.visible }, 2000, "stockSizeZ shown")
        typeInto(f, "12.5")
        compare(stock.size.z, 10, "still being typed")
        win.navigation.setCurrentPage("estimate")
        compare(stock.size.z, 12.5)
        verify(!f.textField.activeFocus, "the field is left")
    }

    // A warning speaks of the value the field shows, also while it is typed.
    function test_a_depth_warning_follows_the_depth_being_typed() {
        showPlan("OConversationalCAMPlan", OConversationalCAMPlan.HOLE_USING_HELIXING)
        plan.holeDepth = 12
        verify(shown("holeDepthWarning"))
        var f = field("holeDepth")
        typeInto(f, "5")
        verify(!shown("holeDepthWarning"))
        typeInto(f, "13")
        verify(shown("holeDepthWarning"))
        typeInto(f, "abc")
        verify(shown("holeDepthWarning"), "a text that would be refused leaves the value in effect")
        keyClick(Qt.Key_Return)
        compare(plan.holeDepth, 12)
    }
}
