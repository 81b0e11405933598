import QtQuick 2.11
import QtQuick.Controls 2.4
import QtTest 1.2
import Zentraloq 1.0
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "../../../../qrc2/qml/JobSetupRules.js" as Rules
import "../../shell/qml_support"
import "../../shell/qml_support/UiSteps.js" as Ui

// The plan setup, material size, tool and summary pages with real plans of
// the real document, and the main window's names they read stood in for.
Item {
    id: root
    width: 1200
    height: 1000

    OTheme { id: theme }
    TestStateMachine { id: sm; function setupToolMulti(tool) { record("setupToolMulti") } }

    // What the main window gives its pages.
    property var stateMachine: sm
    property bool aaxison: false
    property bool experimentalFeaturesOn: false
    property bool hardwareIsMk3: false
    property bool cncBracketInUse: false
    // The 3D view; none while it is switched off.
    property var millScene: null
    property real cncBracketX: 30
    property real cncBracketY: 40
    function planIsGeneratedfunc(plan) { return String(plan).indexOf("OConversationalCAMPlan") === 0 }
    QtObject {
        id: mainWindow
        property bool wizardOpen: false
        function documentPlans() {
            var plans = []
            for (var i = 0; i < Document.plans.count; ++i) plans.push(Document.plans.get(i))
            return plans
        }
    }
    QtObject {
        id: navigation
        readonly property string estimatePage: "estimate"
        property var pages: []
        function setCurrentPage(page) { pages = pages.concat([page]) }
    }
    QtObject {
        id: probingDialog
        property var wizplan: null
        property int opened: 0
        function open() { opened++ }
    }
    QtObject { id: materialPlacementDialog; property int opened: 0; function open() { opened++ } }
    QtObject {
        id: actions
        property Action cutAllVisible: Action { text: "Mill All Visible..." }
    }

    Component { id: jobSetupComponent; OMillingJobSetup { width: 498; height: 900 } }
    Component { id: placePlanComponent; OMillingJobSetupPlacePlan { width: 460; expanded: true } }
    Component { id: materialComponent; OEstimateMaterial { width: 460; expanded: true } }
    Component { id: toolComponent; OMillingJobSetupToolLocation { width: 460; expanded: true } }
    Component { id: summaryPlanComponent; OSummaryPlan { width: 460 } }
    Component { id: warningsComponent; OPlanWarnings { width: 460 } }
    Component { id: entryComponent; OPlanMessageEntry { width: 460 } }
    Component { id: machineComponent; OSummaryMachine { width: 460 } }

    // A circuit-board sheet for the stock.
    OLaminate { id: testSheet; name: "Test sheet" }

    SignalSpy { id: sentLines; target: Mill.commandLog.sourceModel; signalName: "requestSendLine" }

    TestCase {
        id: testCase
        name: "JobSetupPages"
        when: windowShown

        property var page: null
        property var plans: []

        function libraryTool(row) { return OMillToolLibrary.noNullModel.get(row) }
        function loadPlan(path, tools) {
            var plan = Document.importFile(Qt.resolvedUrl(path))
            verify(plan, path)
            for (var i = 0; i < tools.length; ++i) plan.tools.setMapping(i + 1, tools[i])
            plans.push(plan)
            return plan
        }
        function show(component, properties) {
            page = component.createObject(root, properties || {})
            verify(page)
            return page
        }
        function find(name) {
            var item = findChild(page, name)
            verify(item, name)
            return item
        }
        // Types into a size field, then leaves it with Return (or by focus
        // elsewhere when leave is true).
        function enter(field, text, leave) {
            Ui.typeInto(testCase, field, text)
            if (leave) root.forceActiveFocus()
            else keyClick(Qt.Key_Return)
        }
        function clickItem(item) { Ui.click(testCase, item) }
        function setOffset(plan, x, y, z) { Ui.setVector(plan.placement, "offset", { x: x, y: y, z: z }) }
        function offsetOf(plan) {
            var o = plan.placement.offset
            return [o.x, o.y, o.z]
        }
        function setStock(x, y, z) { Ui.setVector(Document.stock, "size", { x: x, y: y, z: z }) }

        function init() {
            Settings.unitsInMM = true
            sm.idle = true
            sm.homed = false
            sm.interlock = false
            sm.calls = []
            sm.cutPlans = []
            root.aaxison = false
            root.experimentalFeaturesOn = false
            root.hardwareIsMk3 = false
            root.cncBracketInUse = false
            root.millScene = null
            mainWindow.wizardOpen = false
            navigation.pages = []
            probingDialog.wizplan = null
            probingDialog.opened = 0
            Mill.millSetup.isUsingCylindricalStock = false
            Document.stock.placement.anchorCenterYZ = false
            ctx.tool = null
            setStock(100, 80, 10)
            sentLines.clear()
        }
        function cleanup() {
            if (page) page.destroy()
            page = null
            plans.forEach(function(p) { Document.removePlan(p) })
            plans = []
            Document.stock.laminate = null
        }

        // --- Plan setup tab

        function test_withoutPlansOnlyTheWayToFileSetupShows() {
            show(jobSetupComponent)
            compare(page.comment, "No plans have been loaded. Navigate to File Setup to open a file.")
            compare(find("planSetupNext").enabled, false)
            compare(find("planOffsetIllustration").visible, false)
            var fileSetup = find("planSetupFileSetupButton")
            compare(fileSetup.text, "FILE SETUP")
            clickItem(fileSetup)
            compare(navigation.pages, ["estimate"])
        }

        function test_withPlansEachHasACardAndNextIsEnabled() {
            var first = loadPlan("../qml/inputs/two_tools.nc", [libraryTool(0), libraryTool(1)])
            loadPlan("inputs/mixed_messages.nc", [])
            show(jobSetupComponent)
            compare(page.comment, "Now that you've set up the stock material, place the toolpath at your desired "
                    + "location. Use the preview to confirm the toolpath placement.")
            tryCompare(find("planSetupFileSetupButton"), "visible", false)
            compare(find("planSetupCard_0").title, first.name)
            verify(find("planSetupCard_1"))
            tryCompare(find("planSetupNext"), "enabled", true)
            compare(find("planOffsetIllustration").visible, true)
        }

        // A plan measured from the stock's front right corner (a board's
        // bottom side) is told so, and the picture shows its origin there;
        // plans measured from different corners have no common picture.
        function test_placementTextAndPictureFollowTheCornerOfThePlans_data() {
            return [
                { tag: "front left", right: [false], corner: "front left", picture: true, mirrored: false },
                { tag: "front right", right: [true], corner: "front right", picture: true, mirrored: true },
                { tag: "both on the right", right: [true, true], corner: "front right", picture: true, mirrored: true },
                { tag: "different corners", right: [true, false], corner: "front right", picture: false }
            ]
        }
        function test_placementTextAndPictureFollowTheCornerOfThePlans(data) {
            var loaded = data.right.map(function(right) {
                var plan = loadPlan("../qml/inputs/two_tools.nc", [])
                plan.placement.anchorRight = right
                return plan
            })
            show(jobSetupComponent)
            var text = findChild(find("planSetupCard_0"), "placePlanText").text
            verify(text.indexOf("the plan will align to the " + data.corner + " corner of your material") >= 0, text)
            var picture = find("planOffsetIllustration")
            compare(picture.visible, data.picture)
            if (data.picture) compare(picture.mirror, data.mirrored)
            // The text and the picture follow a change of side.
            loaded.forEach(function(plan) { plan.placement.anchorRight = false })
            tryVerify(function() { return picture.visible && !picture.mirror })
            text = findChild(find("planSetupCard_0"), "placePlanText").text
            verify(text.indexOf("the plan will align to the front left corner of your material") >= 0, text)
        }

        // On the rotary axis the card says where plans go: from the free end
        // on the centre line, as the plan's origin is anchored.
        function test_placementTextOnTheRotaryAxisTellsTheFreeEnd() {
            loadPlan("../qml/inputs/two_tools.nc", [])
            root.aaxison = true
            show(jobSetupComponent)
            var text = findChild(find("planSetupCard_0"), "placePlanText").text
            verify(text.indexOf("On the 4th axis the plan is placed from the free (right) end of your material, on the "
                                + "axis's centre line: the X offset moves it from that end toward the chuck.") >= 0, text)
            verify(text.indexOf("corner") < 0, text)
        }

        // --- Place plan card

        function test_placePlanSummaryAndValidity_data() {
            return [
                { tag: "millimetres", mm: true, typed: "12.5", valid: true, summary: "x 12.5 mm, y 5 mm, z -1 mm", stored: 12.5 },
                { tag: "inches", mm: false, typed: "1", valid: true, summary: "x 1 in, y 0.197 in, z -0.039 in", stored: 25.4 },
                { tag: "cleared while typing", mm: true, typed: "", valid: false, summary: "x  mm, y 5 mm, z -1 mm", stored: 3,
                  shown: "3" },
                { tag: "a lone minus", mm: true, typed: "-", valid: false, summary: "x - mm, y 5 mm, z -1 mm", stored: 3,
                  shown: "3" },
            ]
        }
        function test_placePlanSummaryAndValidity(data) {
            Settings.unitsInMM = data.mm
            var plan = loadPlan("../qml/inputs/two_tools.nc", [])
            setOffset(plan, 3, 5, -1)
            show(placePlanComponent, { plan: plan })
            var field = find("planOffsetX")
            field.textField.forceActiveFocus()
            field.textField.selectAll()
            keyClick(Qt.Key_Backspace)
            for (var i = 0; i < data.typed.length; ++i) keyClick(data.typed[i])
            compare(page.isValid, data.valid)
            compare(page.summary, data.summary)
            // Return takes the offset, or refuses it at once: the stored one is shown again.
            keyClick(Qt.Key_Return)
            compare(plan.placement.offset.x, data.stored)
            compare(plan.placement.offset.y, 5)
            if (data.shown !== undefined) {
                compare(field.value, data.shown)
                compare(page.isValid, true)
                verify(field.refusal !== "")
            }
        }

        // Leaving a field whose text is no number keeps the stored offset.
        function test_anOffsetThatIsNoNumberKeepsTheStoredOffset_data() {
            return [ { tag: "cleared", typed: "" }, { tag: "a lone minus", typed: "-" }, { tag: "a lone point", typed: "." } ]
        }
        function test_anOffsetThatIsNoNumberKeepsTheStoredOffset(data) {
            var plan = loadPlan("../qml/inputs/two_tools.nc", [])
            setOffset(plan, 3, 5, -1)
            show(placePlanComponent, { plan: plan })
            var field = find("planOffsetY")
            enter(field, data.typed, true)
            compare(offsetOf(plan), [3, 5, -1])
            compare(field.value, "5")
            compare(page.isValid, true)
        }

        function test_placePlanProbingHandsThePlanToThePalette() {
            var plan = loadPlan("../qml/inputs/two_tools.nc", [])
            show(placePlanComponent, { plan: plan })
            var probing = find("planOffsetProbingButton")
            sm.idle = false
            compare(probing.enabled, false)
            sm.idle = true
            clickItem(probing)
            compare(probingDialog.wizplan, plan)
            compare(probingDialog.opened, 1)
        }

        function test_applyToAllSkipsHiddenPlans() {
            var source = loadPlan("../qml/inputs/two_tools.nc", [])
            var hidden = loadPlan("../qml/inputs/two_tools.nc", [])
            var other = loadPlan("inputs/mixed_messages.nc", [])
            setOffset(source, 12, -4, 1.5)
            setOffset(hidden, 7, 7, 7)
            setOffset(other, 0, 0, 0)
            hidden.visible = false
            show(placePlanComponent, { plan: source })
            var apply = find("applyOffsetToAll")
            compare(apply.text, "Apply to All")
            clickItem(apply)
            var question = find("applyOffsetQuestion")
            tryCompare(question, "opened", true)
            compare(question.title, "Copy these offsets?")
            compare(question.text, "Hit OK to copy the offsets of this plan file to all other visible plan files")
            question.accept()
            compare(offsetOf(other), [12, -4, 1.5])
            compare(offsetOf(hidden), [7, 7, 7])
            compare(offsetOf(source), [12, -4, 1.5])
        }

        function test_applyToAllWaitsForTwoPlansAndAnIdleMachine() {
            var source = loadPlan("../qml/inputs/two_tools.nc", [])
            show(placePlanComponent, { plan: source })
            var apply = find("applyOffsetToAll")
            compare(apply.enabled, false)
            var other = loadPlan("../qml/inputs/two_tools.nc", [])
            compare(apply.enabled, true)
            // A job runs: nothing is copied, even when asked directly.
            sm.homed = true
            sm.idle = false
            compare(apply.enabled, false)
            setOffset(source, 9, 9, 9)
            setOffset(other, 1, 1, 1)
            page.applyToAll()
            compare(offsetOf(other), [1, 1, 1])
        }

        // --- Material size card

        function test_diameterStoresTheRadius_data() {
            return [
                { tag: "millimetres", mm: true, typed: "50", radius: 25 },
                { tag: "inches", mm: false, typed: "2", radius: 25.4 },
            ]
        }
        function test_diameterStoresTheRadius(data) {
            Settings.unitsInMM = data.mm
            Mill.millSetup.isUsingCylindricalStock = true
            show(materialComponent)
            var diameter = find("cylinderDiameter")
            tryCompare(diameter, "visible", true)
            enter(diameter, data.typed)
            compare(Document.cylindricalStock.size.x, data.radius)
            compare(diameter.value, data.typed)
        }

        function test_finishingTheLengthSetsTheStockWidthAndOffsetX() {
            Mill.millSetup.isUsingCylindricalStock = true
            Ui.setVector(Document.stock.placement, "offset", { x: 7, y: 3, z: 0 })
            show(materialComponent)
            var length = find("cylinderLength")
            tryCompare(length, "visible", true)
            enter(length, "120")
            compare(Document.cylindricalStock.size.y, 120)
            compare(Document.stock.size.x, 120)
            compare(Document.stock.placement.offset.x, 0)
            compare(Document.stock.placement.offset.y, 3)
        }

        // Empty and zero sizes: a clear message and NEXT off while typed; on
        // Return the field refuses them at once, showing the stored size.
        function test_emptyOrZeroStockSizeIsRefused_data() {
            return [ { tag: "empty", typed: "" }, { tag: "zero", typed: "0" }, { tag: "zero point zero", typed: "0.0" } ]
        }
        function test_emptyOrZeroStockSizeIsRefused(data) {
            show(materialComponent)
            var sizeY = find("stockSizeY")
            var next = find("materialSizeNext")
            var error = find("materialSizeError")
            compare(next.enabled, true)
            compare(error.visible, false)
            sizeY.textField.forceActiveFocus()
            sizeY.textField.selectAll()
            keyClick(Qt.Key_Backspace)
            for (var i = 0; i < data.typed.length; ++i) keyClick(data.typed[i])
            compare(next.enabled, false)
            compare(error.visible, true)
            compare(error.text, "Each size must be a number greater than zero; the last valid size is kept.")
            keyClick(Qt.Key_Return)
            compare(sizeY.refusal, data.typed === "" ? "Enter a number." : "Must be greater than 0.")
            root.forceActiveFocus()
            compare(Document.stock.size.y, 80)
            compare(sizeY.value, "80")
            compare(next.enabled, true)
            compare(error.visible, false)
        }

        // A sheet's thickness is its laminate's: the card says that another Z
        // makes the stock a block, and typing one does.
        function test_aThicknessTypedOnASheetMakesTheStockABlock() {
            Document.stock.laminate = testSheet
            show(materialComponent)
            var note = find("stockLaminateNote")
            compare(note.visible, true)
            compare(note.text, "The stock is a sheet of Test sheet at its own thickness. Another Z makes it a block of "
                               + "material of that thickness, without copper.")
            enter(find("stockSizeZ"), "5")
            compare(Document.stock.size.z, 5)
            compare(Document.stock.laminate, null)
            compare(note.visible, false)
            compare(find("stockSizeZ").value, "5")
        }

        function test_materialSummaryAndTheRotaryAxisButton() {
            show(materialComponent)
            compare(page.summary, "Size: x 100 mm, y 80 mm, z 10 mm")
            compare(find("materialSizeProbingButton").visible, false)
            root.aaxison = true
            compare(find("materialSizeNext").visible, false)
            var probing = find("materialSizeProbingButton")
            compare(probing.visible, true)
            compare(probing.enabled, false)
            Mill.millSetup.isUsingCylindricalStock = true
            compare(probing.enabled, true)
            clickItem(probing)
            compare(materialPlacementDialog.opened, 1)
        }

        // In the rotary axis the stock is a cylinder: the size line gives
        // its diameter and length as its own fields do, not the box's sizes.
        function test_materialSummaryGivesTheCylinderInTheRotaryAxis_data() {
            return [
                { tag: "millimetres", mm: true, summary: "Size: diameter 12.7 mm, length 50.8 mm" },
                { tag: "inches", mm: false, summary: "Size: diameter 0.5 in, length 2 in" }
            ]
        }
        function test_materialSummaryGivesTheCylinderInTheRotaryAxis(data) {
            Settings.unitsInMM = data.mm
            root.aaxison = true
            Mill.millSetup.isUsingCylindricalStock = true
            Ui.setVector(Document.cylindricalStock, "size", { x: 6.35, y: 50.8 })
            setStock(50.8, 50, 250)
            show(materialComponent)
            compare(page.summary, data.summary)
            compare(find("cylinderDiameter").value + " " + find("cylinderLength").value, data.mm ? "12.7 50.8" : "0.5 2")
        }

        // --- Install tool card

        function test_installCardNamesTheToolOrUnknown() {
            show(toolComponent)
            var prompt = "Install and calibrate the tool length now or opt to do it later. You’ll be prompted to "
                         + "do so before a milling job will start."
            compare(find("installedToolText").text, "Current installed tool: Unknown")
            compare(page.summary, prompt + " Current installed tool: Unknown")
            compare(page.isValid, false)
            var tool = libraryTool(0)
            ctx.tool = tool
            compare(find("installedToolText").text, "Current installed tool: " + tool.name)
            compare(page.isValid, true)
            var install = find("installToolButton")
            mainWindow.wizardOpen = true
            compare(install.enabled, false)
            mainWindow.wizardOpen = false
            clickItem(install)
            compare(sm.calls, ["setupTool"])
        }

        function test_changerPartOnlyInDevelopmentBuildsWithAChanger() {
            show(toolComponent)
            compare(find("atcSection").visible, false)
            root.experimentalFeaturesOn = true
            compare(find("atcSection").visible, false)
            root.hardwareIsMk3 = true
            compare(find("atcSection").visible, true)
            compare(page.atcReadout, ["ATC tool 1: Unknown", "ATC tool 2: Unknown"])
            clickItem(find("updateAtcReadoutButton"))
            compare(page.atcReadout.length, 8)
            compare(page.atcReadout[7], "ATC tool 8: Unknown")
            compare(find("swapToAtcTool1").enabled, false)
        }

        function test_changerShortcutsSendTheirLineOnlyWhileIdle_data() {
            return [
                { tag: "carriage pickup", index: 0, label: "Carriage Pickup ( + )", line: "+" },
                { tag: "lower", index: 1, label: "Lower Z ( | )", line: "|" },
                { tag: "raise", index: 2, label: "Raise Z ( # )", line: "#" },
                { tag: "tool pickup", index: 3, label: "Tool Pickup ( & )", line: "&" },
                { tag: "return", index: 4, label: "Return Carriage ( ^ )", line: "^" },
                { tag: "abort", index: 5, label: "Abort ( _ )", line: "_" },
            ]
        }
        function test_changerShortcutsSendTheirLineOnlyWhileIdle(data) {
            root.experimentalFeaturesOn = true
            root.hardwareIsMk3 = true
            show(toolComponent)
            find("atcShortcutsCard").expanded = true
            var button = find("atcShortcut" + data.index)
            compare(button.text, data.label)
            sm.idle = false
            compare(button.enabled, false)
            page.sendChangerLine(data.line)
            compare(sentLines.count, 0)
            sm.idle = true
            clickItem(button)
            compare(sentLines.count, 1)
            compare(sentLines.signalArguments[0][0], data.line)
        }

        // --- Plan summary and warnings

        function test_planSummaryListsMappedToolsOnlyAndRefusesAPlanWithAMissingTool() {
            var tool = libraryTool(0)
            var plan = loadPlan("../qml/inputs/two_tools.nc", [tool])
            show(summaryPlanComponent, { plan: plan })
            var shownTools = []
            for (var i = 0; i < plan.tools.rowCount(); ++i) {
                var row = findChild(page, "planMillingTool_" + i)
                if (row && row.visible) shownTools.push(row.text)
            }
            compare(shownTools, [tool.name])
            compare(plan.readyToCut, false)
            compare(find("millSingleFileButton").enabled, false)
            var warnings = warningsComponent.createObject(root, { plan: plan })
            compare(warnings.visible, true)
            compare(warnings.title, "CANNOT BE MILLED")
            compare(warnings.ordered[0].message, "Milling tool(s) not selected")
            warnings.destroy()
            // With the second tool it can be milled alone.
            plan.tools.setMapping(2, libraryTool(1))
            tryCompare(plan, "readyToCut", true)
            var mill = find("millSingleFileButton")
            compare(mill.enabled, true)
            sm.interlock = true
            compare(mill.enabled, false)
            sm.interlock = false
            clickItem(mill)
            compare(sm.cutPlans, [plan])
        }

        function test_selectForMillingFlipsVisibility() {
            var plan = loadPlan("../qml/inputs/two_tools.nc", [])
            show(summaryPlanComponent, { plan: plan })
            var select = find("selectForMilling")
            compare(select.checked, true)
            clickItem(select)
            compare(plan.visible, false)
            compare(select.checked, false)
        }

        function test_placementInTheSummary_data() {
            return [
                { tag: "millimetres", mm: true, text: "x = 25.40 mm, y = 0.00 mm, z = -1.50 mm" },
                { tag: "inches", mm: false, text: "x = 1.000 in, y = 0.000 in, z = -0.059 in" },
            ]
        }
        function test_placementInTheSummary(data) {
            Settings.unitsInMM = data.mm
            var plan = loadPlan("../qml/inputs/two_tools.nc", [])
            setOffset(plan, 25.4, 0, -1.5)
            show(summaryPlanComponent, { plan: plan })
            compare(find("planPlacementText").text, data.text)
        }

        // A generated plan whose inputs changed since planning asks first.
        // The question speaks of the preview only where the 3D view shows it.
        function test_outOfDateGeneratedPlanAsksBeforeMilling_data() {
            return [
                { tag: "with the view", view: true,
                  question: "Begin milling anyway with current GCode shown in the preview?" },
                { tag: "without the view", view: false, question: "Begin milling anyway with current GCode?" }
            ]
        }
        function test_outOfDateGeneratedPlanAsksBeforeMilling(data) {
            if (data.view) root.millScene = root
            var generated = Qt.createQmlObject("import Zentraloq 1.0; OConversationalCAMPlan {}", root)
            verify(generated.needsGCodeRegenerated)
            show(summaryPlanComponent, { plan: generated })
            verify(find("planOutOfDateText").visible)
            page.millSingleFile()
            var question = find("planOutOfDateQuestion")
            tryCompare(question, "opened", true)
            compare(question.title, "Warning: GCode out of date?")
            compare(question.text, "There have been changes to the inputs for this plan since its GCode was last generated. "
                    + data.question + "\n"
                    + "Click OK to start milling, or CANCEL and return to the FILE SETUP tab to re-generate Plan GCode.")
            compare(sm.calls, [])
            question.reject()
            compare(sm.calls, [])
            page.millSingleFile()
            tryCompare(question, "opened", true)
            question.accept()
            compare(sm.cutPlans, [generated])
            page.destroy()
            page = null
            generated.destroy()

            // A G-code plan has nothing to regenerate.
            var plain = loadPlan("../qml/inputs/two_tools.nc", [libraryTool(0), libraryTool(1)])
            show(summaryPlanComponent, { plan: plain })
            compare(find("planOutOfDateText").visible, false)
            sm.calls = []
            page.millSingleFile()
            compare(sm.cutPlans, [plain])
            compare(find("planOutOfDateQuestion").opened, false)
        }

        // The file's lines give a Warning (an unknown M10) and a Failure (an
        // unreadable move, after the unmapped tool's); without a machine's
        // limits the moves count as leaving the travel (Problems with a help
        // link).
        function test_warningsListFailuresFirstThenProblemsThenWarnings() {
            var plan = loadPlan("inputs/mixed_messages.nc", [libraryTool(0)])
            show(warningsComponent, { plan: plan })
            var texts = page.ordered.map(function(m) { return m.message })
            var failures = plan.messages.failures.length, problems = plan.messages.problems.length
            compare(plan.messages.warnings.length, 1)
            verify(problems > 0)
            compare(texts.length, failures + problems + 1)
            compare(failures, 2)
            compare(texts[0], "Milling tool(s) not selected")
            compare(texts[1], "Line 6 was skipped: Expected start of gcode word, parameter, or comment but found 'Q'; "
                    + "lost with it: G1 X2. Without it the rest of the program would run differently, so it is not milled.")
            compare(texts[texts.length - 1], "Line 4 was skipped: Invalid or unsupported command \"M10\".")
            // Each line as its entry, a help link only where the message has one.
            for (var i = 0; i < texts.length; ++i) {
                var entry = findChild(page, "planMessage_" + i)
                compare(entry.message, texts[i])
                compare(findChild(entry, "messageHelpLink").visible, String(page.ordered[i].url) !== "")
            }
            verify(page.ordered.some(function(m) { return String(m.url) !== "" }))
            // The heading says what the list is: a plan that cannot be milled, or warnings only.
            compare(page.title, "CANNOT BE MILLED")
            page.plan = { messages: { failures: [], problems: [], warnings: [{ message: "w" }], tips: [] } }
            compare(page.title, "WARNINGS")
            compare(page.visible, true)
            // Nothing to say: no card.
            page.plan = { messages: { failures: [], problems: [], warnings: [], tips: [] } }
            compare(page.visible, false)
        }

        function test_messagesInOrderTakesEachPriorityInTurn() {
            var messages = { tips: [{ message: "tip" }], warnings: [{ message: "w1" }, { message: "w2" }],
                             problems: [{ message: "p" }], failures: [{ message: "f" }] }
            compare(Rules.messagesInOrder(messages).map(function(m) { return m.message }), ["f", "p", "w1", "w2", "tip"])
            compare(Rules.messagesInOrder({ tips: [{ message: "only" }] }).length, 1)
            compare(Rules.messagesInOrder(null), [])
        }

        function test_messageLineShowsHelpOnlyForAUrl_data() {
            return [
                { tag: "with a url", url: "https://support.korvex-tools.com/hc/a", link: true },
                { tag: "empty url", url: "", link: false },
            ]
        }
        function test_messageLineShowsHelpOnlyForAUrl(data) {
            show(entryComponent, { item: { message: "Toolpaths may cause collision with bed", url: data.url } })
            compare(find("messageText").text, "Toolpaths may cause collision with bed")
            var link = find("messageHelpLink")
            compare(link.visible, data.link)
            if (data.link) {
                verify(link.text.indexOf(">Help</a>") > 0, link.text)
                verify(link.text.indexOf("   - ") === 0, link.text)
                compare(String(link.linkColor), "#bbbbff")
            }
            page.item = { message: "", url: data.url }
            compare(page.visible, false)
        }

        // --- Summary tab

        // Field texts are read in the field's locale.
        function test_fieldTextsParseInTheirLocale_data() {
            return [
                { tag: "point", locale: "C", texts: ["12.5", "-3", "0.25"], parse: true, nonZero: true },
                { tag: "comma", locale: "de_DE", texts: ["12,5", "-3", "0,25"], parse: true, nonZero: true },
                { tag: "a zero", locale: "C", texts: ["12.5", "0", "1"], parse: true, nonZero: false },
                { tag: "empty", locale: "C", texts: ["12.5", "", "1"], parse: false, nonZero: false },
                { tag: "a lone minus", locale: "de_DE", texts: ["-", "1", "1"], parse: false, nonZero: false },
            ]
        }
        function test_fieldTextsParseInTheirLocale(data) {
            compare(Rules.allParse(data.texts, Qt.locale(data.locale)), data.parse)
            compare(Rules.allNonZero(data.texts, Qt.locale(data.locale)), data.nonZero)
        }

        function test_lengthsInTheSummary_data() {
            return [
                { tag: "25.4 mm", mm: 25.4, unitsInMM: true, text: "25.40 mm" },
                { tag: "25.4 mm in inches", mm: 25.4, unitsInMM: false, text: "1.000 in" },
                { tag: "negative", mm: -1.005, unitsInMM: true, text: "-1.00 mm" },
                { tag: "zero", mm: 0, unitsInMM: false, text: "0.000 in" },
            ]
        }
        function test_lengthsInTheSummary(data) {
            compare(Rules.lengthText(data.mm, data.unitsInMM), data.text)
        }

        function test_machineSummaryOfBoxAndCylinder() {
            setStock(25.4, 50.8, 3)
            Ui.setVector(Document.stock.placement, "offset", { x: 10, y: 20, z: 0 })
            show(machineComponent)
            compare(find("summaryMaterialText").text, "Size:  W 25.40 mm, H 50.80 mm, T 3.00 mm")
            Document.stock.placement.anchorRight = true
            Document.stock.placement.anchorBack = false
            compare(find("summaryAlignmentText").text, "Alignment:  Right, Front")
            compare(find("summaryOffsetText").text, "Offset:  X 10.00 mm, Y 20.00 mm, Z 0.00 mm")
            compare(find("summaryFixturingText").text, "Fixturing: Not Installed")
            root.cncBracketInUse = true
            compare(find("summaryFixturingText").text, "Fixturing: Installed\n• L-bracket in use: x 30.00mm, y 40.00mm")
            Document.stock.placement.anchorRight = false
            Settings.unitsInMM = false
            compare(find("summaryMaterialText").text, "Size:  W 1.000 in, H 2.000 in, T 0.118 in")
            Settings.unitsInMM = true
            Mill.millSetup.isUsingCylindricalStock = true
            Document.stock.placement.anchorCenterYZ = true
            Ui.setVector(Document.cylindricalStock, "size", { x: 10, y: 80 })
            compare(find("summaryMaterialText").text, "Size:  Diameter 20.00 mm, Length 80.00 mm")
            // Said as the plans are placed: from the free end, not a corner.
            compare(find("summaryAlignmentText").text,
                    "Alignment:  Left end in the chuck, centred on the 4th axis; plans placed from the right end")
        }
    }
}
