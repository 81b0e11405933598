import QtQuick 2.11
import QtQuick.Controls 2.4
import QtTest 1.2
import Zentraloq 1.0
import "../qml_support"
import "../qml_support/UiSteps.js" as Ui

// The debug console, the tool library and the folding of the work panels,
// driven through the real main.qml by objectName.
TestCase {
    id: testCase
    name: "MainPages"
    when: windowShown

    property var win: null
    property var sm: null
    property var sentLines: []
    readonly property var log: Mill.commandLog.sourceModel

    Component { id: stateMachineComponent; TestStateMachine {} }
    Connections {
        target: testCase.log
        function onRequestSendLine(line) { testCase.sentLines = testCase.sentLines.concat([line]) }
    }
    ComboBox { id: planToolCombo; model: OMillToolLibrary; textRole: "display" }
    SignalSpy { id: comboActivated; target: planToolCombo; signalName: "activated" }

    function initTestCase() {
        var component = Qt.createComponent("../../../../qrc2/qml/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        win = component.createObject(null)
        tryCompare(win, "visible", true)
    }
    function cleanupTestCase() { win.destroy() }
    function init() {
        sm = stateMachineComponent.createObject(testCase)
        win.stateMachine = sm
        sentLines = []
        Settings.unitsInMM = true
    }
    function cleanup() {
        win.stateMachine = null
        sm.destroy()
        if (win.debugConsoleShown) win.toggleDebugConsole()
        var library = find("toolLibrary")
        library.visible = false
        var model = OMillToolLibrary.customToolModel
        while (model.rowCount() > 0) OMillToolLibrary.removeCustomTool(model.get(0))
        library.select(OMillToolLibrary.noNullModel.get(0))
        find("toolEditFlick").contentY = 0
    }

    function find(name) { return TestSupport.find(win, name) }
    function click(name) { Ui.click(testCase, find(name), name) }
    function openConsole() {
        if (!win.debugConsoleShown) win.toggleDebugConsole()
        tryVerify(function() { var c = find("debugConsole"); return c && c.visible && c.width > 0 })
        return find("debugConsole")
    }
    function activate() {
        win.requestActivate()
        tryCompare(win, "active", true)
    }

    // Debug console.
    function test_console_history_keeps_200_commands() {
        var console_ = openConsole()
        var input = find("consoleInput")
        for (var i = 1; i <= 201; ++i) {
            input.text = "G0 X" + i
            console_.send()
        }
        compare(console_.history.length, 200)
        compare(console_.history[0], "G0 X201")
        compare(console_.history[199], "G0 X2")
        compare(sentLines.length, 201)
        input.text = ""
        console_.send()
        compare(sentLines[201], "", "an empty send is still sent")
        compare(console_.history.length, 200)
    }
    function test_console_keys() {
        var console_ = openConsole()
        console_.history = []
        var input = find("consoleInput")
        activate()
        input.forceActiveFocus()
        input.text = "G0 X1"
        input.cursorPosition = input.length
        TestSupport.keyClick(win, Qt.Key_Return)
        compare(input.text, "G0 X1\n", "Return breaks the line")
        compare(sentLines, [])
        input.text = "G0 X1"
        input.cursorPosition = input.length
        TestSupport.keyClick(win, Qt.Key_Return, Qt.AltModifier)
        compare(sentLines, ["G0 X1"])
        compare(input.text, "")
        TestSupport.keyClick(win, Qt.Key_Up)
        compare(input.text, "G0 X1", "Up recalls the last command")
        TestSupport.keyClick(win, Qt.Key_Down)
        compare(input.text, "", "Down after the newest empties the field")
    }
    function test_console_filter_ignores_case() {
        openConsole()
        log.clear()
        log.addLine("G0 X10", 0)
        log.addLine("ok", 1)
        log.addLine("g0 y5", 0)
        var filter = find("consoleFilter")
        filter.text = "G0"
        compare(Mill.commandLog.rowCount(), 2)
        click("clearFilterButton")
        compare(filter.text, "")
        compare(Mill.commandLog.rowCount(), log.rowCount())
    }
    function test_console_save_failure_is_shown() {
        var console_ = openConsole()
        ignoreWarning("Failed to open file.")
        console_.saveTo("file:///no/such/folder/console.log")
        var error = find("consoleSaveError")
        verify(error.visible)
        verify(error.text.indexOf("/no/such/folder/console.log") >= 0, error.text)
    }
    function test_console_detach_and_attach() {
        openConsole()
        click("consoleDetach")
        var loader = find("debugConsoleLoader")
        compare(loader.state, "window")
        tryVerify(function() { var c = find("debugConsole"); return c && c.detached && c.visible })
        click("consoleDetach")
        compare(loader.state, "popup")
        tryVerify(function() { var c = find("debugConsole"); return c && !c.detached && c.visible })
        click("consoleClose")
        verify(!win.debugConsoleShown)
        compare(win.actions.toggleDebugConsole.text, "Show Debug Console")
    }

    // Tool library.
    function openLibrary() {
        var library = find("toolLibrary")
        win.actions.launchToolLibrary.trigger()
        tryVerify(function() { return library.visible })
        activate()
        return library
    }
    function test_built_in_tools_are_read_only() {
        var library = openLibrary()
        var endMill = OMillToolLibrary.noNullModel.get(0)
        library.select(endMill)
        compare(endMill.isCustom, false)
        compare(["toolName", "typeEndmill", "toolDiameter", "toolFluteCount", "speedsAndFeedsCard"].map(function(n) {
            return find(n).enabled
        }), [false, false, false, false, false])
        compare(find("toolRemove").enabled, false)
        compare(find("toolCopy").enabled, true)
    }
    function test_probe_shows_twice_its_shank_radius() {
        var library = openLibrary()
        library.select(OMillToolLibrary.toolForName("1/4\" Diameter Probe"))
        compare(find("toolDiameter").value, "6.35")
        compare(find("toolCopy").enabled, false)
    }
    function test_add_gives_an_unnamed_end_mill_kept_selected_after_renaming() {
        var library = openLibrary()
        click("toolAdd")
        var tool = library.selectedTool
        compare(tool.name, "")
        compare(tool.diameter, 3.175)
        compare(find("toolDiameter").value, "3.175")
        compare(library.isEndmill, true)
        var list = find("toolList")
        compare(list.currentItem.contentItem.text, "[No name]")
        var name = find("toolName")
        verify(name.activeFocus, "the name field has the focus")
        // Typed, as a person renames it: the field keeps following the
        // selected tool afterwards.
        Ui.typeInto(testCase, name, "Aardvark cutter")
        keyClick(Qt.Key_Return)
        compare(tool.name, "Aardvark cutter")
        compare(library.selectedTool, tool)
        compare(list.currentIndex, OMillToolLibrary.noNullModel.indexOf(tool))
    }
    function test_remove_selects_the_neighbour() {
        var library = openLibrary()
        var tools = ["Custom A", "Custom B", "Custom C"].map(function(n) {
            var t = OMillToolLibrary.addCustomTool()
            t.setName(n)
            return t
        })
        library.select(tools[2])
        click("toolRemove")
        compare(library.selectedTool, tools[1], "the last row gives way to the one above")
        library.select(tools[0])
        click("toolRemove")
        compare(library.selectedTool, tools[1], "the next tool moves into the row")
    }
    function test_switching_to_engraving_bit() {
        var library = openLibrary()
        click("toolAdd")
        click("typeEngraving")
        compare(library.isEngraving, true)
        verify(find("toolTaperAngle").visible)
        compare(find("toolTaperAngle").value, "45")
        verify(!find("toolFluteLength").visible)
        compare(find("toolDiameter").title, "Point Diameter (p)")
        verify(String(find("toolPicture").source).indexOf("tools_engraving-bit.svg") >= 0)
    }
    function test_diameter_50_is_shown_in_error() {
        var library = openLibrary()
        click("toolAdd")
        var field = find("toolDiameter")
        field.textField.forceActiveFocus()
        field.textField.text = "50"
        field.textField.editingFinished()
        compare(library.selectedTool.diameter, 50)
        verify(field.hasError)
        verify(find("geometryError").visible)
    }
    function test_confirm_sets_the_callers_tool_choice() {
        var library = openLibrary()
        var tool = OMillToolLibrary.noNullModel.get(3)
        library.select(tool)
        library.targetCombo = planToolCombo
        comboActivated.clear()
        click("toolConfirm")
        compare(planToolCombo.currentIndex, OMillToolLibrary.indexOf(tool))
        compare(comboActivated.count, 1)
        verify(!library.visible)
        library.targetCombo = null
    }
    function test_parameter_warnings_data() {
        return [
            { tag: "spindle above 28000", key: "spindle_speed", value: 28001, warning: "Warning: Spindle Speed may be clamped to max supported by mill" },
            { tag: "stepover below 5 %", key: "stepover", value: 0.049, warning: "Warning: Small stepover may lead to long CAM generation delay" },
            { tag: "pass depth above 36", key: "pass_depth", value: 36.5, warning: "Warning: Pass Depth may be too large for tool" },
            { tag: "ramp angle above 2", key: "ramp_angle", value: 2.5, warning: "Warning: This is an unusually large Ramp Angle for helixing operations." },
            { tag: "ramp angle out of bounds", key: "ramp_angle", value: 120, warning: "Warning: Ramp Angle outside accepted bounds" }
        ]
    }
    function test_parameter_warnings(data) {
        var library = openLibrary()
        click("toolAdd")
        compare(library.paramWarnings(), [])
        library.storeParam(data.key, data.value)
        compare(library.paramWarnings(), [data.warning])
    }
    // Types into a field of the tool page and leaves it with Return.
    function typeIntoToolField(name, text) {
        var field = find(name)
        Ui.click(testCase, field.textField, name, { reveal: true })
        Ui.typeInto(testCase, field, text)
        keyClick(Qt.Key_Return)
        return field
    }
    // A new tool holds values its own form accepts: nothing refused, and
    // it can be confirmed at once.
    function test_a_new_tool_starts_with_values_its_form_accepts() {
        var library = openLibrary()
        click("toolAdd")
        var tool = library.selectedTool
        compare(tool.fluteCount, 2)
        compare(find("toolFluteCount").value, "2")
        library.forceCommitEdits()
        compare(library.refusingFields.map(function(f) { return f.objectName }), [])
        compare(find("toolFluteCount").shownRefusal, "")
        verify(find("toolConfirm").enabled)
        compare(library.paramWarnings(), [])
    }
    // CONFIRM waits while a field refuses what was typed (or what it
    // holds); the refused value is never stored.
    function test_a_refused_field_blocks_confirm_data() {
        return [
            { tag: "no flutes", field: "toolFluteCount", typed: "0", refusal: "Must be greater than 0.",
              stored: function(t, l) { return t.fluteCount }, valid: "4", shown: "2", unit: "" },
            { tag: "ten flutes", field: "toolFluteCount", typed: "10", refusal: "Must be from 1 to 9.",
              stored: function(t, l) { return t.fluteCount }, valid: "3", shown: "2", unit: "" },
            { tag: "a diameter that is no number", field: "toolDiameter", typed: "abc", refusal: "\"abc\" is not a number.",
              stored: function(t, l) { return t.diameter }, valid: "2", shown: "3.175", unit: " mm" },
            { tag: "no stepover", field: "stepover", typed: "0", refusal: "Must be from 1 to 999,99.".replace(",", Qt.locale().decimalPoint),
              stored: function(t, l) { return l.params.stepover }, valid: "30", unit: " %" }
        ]
    }
    function test_a_refused_field_blocks_confirm(data) {
        var library = openLibrary()
        click("toolAdd")
        var tool = library.selectedTool
        var before = data.stored(tool, library)
        var field = typeIntoToolField(data.field, data.typed)
        compare(field.shownRefusal, data.refusal)
        // The field shows the value it went back to, and says so: the
        // number shown is not taken for the one typed.
        if (data.shown) compare(field.value, data.shown)
        verify(find(data.field + "Refusal").visible)
        compare(find(data.field + "Refusal").text, data.refusal + " The field went back to " + field.value + data.unit + ".")
        compare(data.stored(tool, library), before)
        verify(!find("toolConfirm").enabled)
        verify(find("toolRefusalNote").visible)
        // Confirming in any other way keeps the page open.
        library.confirm()
        verify(library.visible)
        typeIntoToolField(data.field, data.valid)
        compare(field.shownRefusal, "")
        tryVerify(function() { return find("toolConfirm").enabled })
        verify(!find("toolRefusalNote").visible)
    }
    // Closed with the close button, the page puts every edit since it was
    // opened or last confirmed back, a refused text too; CONFIRM keeps
    // them, also through a later close.
    function test_close_puts_back_what_was_not_confirmed_data() {
        return [
            { tag: "flute length", edit: function() { typeIntoToolField("toolFluteLength", "8") },
              read: function(t) { return t.fluteLength } },
            { tag: "name", edit: function() { Ui.typeInto(testCase, find("toolName"), "Aardvark cutter"); keyClick(Qt.Key_Return) },
              read: function(t) { return t.name } },
            { tag: "type", edit: function() { click("typeEngraving") }, read: function(t) { return [t.group, t.taperAngleDegrees] } },
            { tag: "number of flutes", edit: function() { typeIntoToolField("toolFluteCount", "4") },
              read: function(t) { return t.fluteCount } },
            { tag: "stepover", edit: function() { typeIntoToolField("stepover", "30") },
              read: function(t) { return [OMillingParameterLibrary.hasNonDefaultProperties(t), find("stepover").value] } },
            { tag: "a refused diameter", edit: function() { typeIntoToolField("toolDiameter", "abc") },
              read: function(t) { return [t.diameter, find("toolDiameter").shownRefusal, find("toolDiameter").value] },
              refused: true }
        ]
    }
    function test_close_puts_back_what_was_not_confirmed(data) {
        var library = openLibrary()
        click("toolAdd")
        var tool = library.selectedTool
        var before = data.read(tool)
        data.edit()
        var edited = data.read(tool)
        verify(JSON.stringify(edited) !== JSON.stringify(before), JSON.stringify(edited))
        click("toolLibraryClose")
        verify(!library.visible)
        compare(data.read(tool), before)
        compare(library.refusingFields, [])
        compare(OMillToolLibrary.indexOf(tool) >= 0, true, "adding the tool is kept")
        if (data.refused) return
        openLibrary()
        compare(library.selectedTool, tool)
        data.edit()
        click("toolConfirm")
        verify(!library.visible)
        compare(data.read(tool), edited)
        openLibrary()
        click("toolLibraryClose")
        compare(data.read(tool), edited)
    }
    // Edits of several tools, the list's row changed between them: all put back.
    function test_close_puts_back_the_edits_of_every_tool_shown() {
        var library = openLibrary()
        var tools = ["Custom A", "Custom B"].map(function(n) {
            var t = OMillToolLibrary.addCustomTool()
            t.setName(n)
            return t
        })
        library.select(tools[0])
        typeIntoToolField("toolFluteLength", "8")
        library.forceCommitEdits()
        library.select(tools[1])
        typeIntoToolField("toolDiameter", "2")
        compare([tools[0].fluteLength, tools[1].diameter], [8, 2])
        click("toolLibraryClose")
        compare([tools[0].fluteLength, tools[1].diameter], [6, 3.175])
        compare(tools.map(function(t) { return t.name }), ["Custom A", "Custom B"])
    }
    // A copy is made at once, with the speeds of its original: the close
    // button keeps both.
    function test_close_keeps_a_copy_with_its_speeds() {
        var library = openLibrary()
        click("toolAdd")
        var tool = library.selectedTool
        typeIntoToolField("stepover", "30")
        click("toolConfirm")
        openLibrary()
        click("toolCopy")
        var copy = library.selectedTool
        verify(copy !== tool)
        click("toolLibraryClose")
        compare(OMillToolLibrary.indexOf(copy) >= 0, true)
        library.select(copy)
        compare(find("stepover").value, "30")
        library.select(tool)
        compare(find("stepover").value, "30")
    }
    // A tool from an older file with no flutes shows the refusal when
    // selected, and cannot be confirmed until a count is given.
    function test_a_stored_value_the_form_refuses_blocks_confirm() {
        var library = openLibrary()
        var tool = OMillToolLibrary.addCustomTool()
        tool.setFluteCount(0)
        library.select(tool)
        compare(find("toolFluteCount").shownRefusal, "Must be greater than 0.")
        verify(!find("toolConfirm").enabled)
        typeIntoToolField("toolFluteCount", "2")
        compare(tool.fluteCount, 2)
        tryVerify(function() { return find("toolConfirm").enabled })
    }
    // A stepover outside normal bounds is not saved until the user keeps
    // it beside CONFIRM; UNDO leaves the stored one.
    function test_a_value_outside_normal_bounds_is_kept_only_when_confirmed_data() {
        return [ { tag: "kept", keep: true, stored: 5, shown: "500" }, { tag: "undone", keep: false, stored: 0.4, shown: "40" } ]
    }
    function test_a_value_outside_normal_bounds_is_kept_only_when_confirmed(data) {
        var library = openLibrary()
        click("toolAdd")
        library.storeParam("stepover", 0.4)
        var field = typeIntoToolField("stepover", "500")
        compare(library.params.stepover, 0.4)
        compare(field.value, "500")
        verify(field.hasError)
        var check = find("toolValueCheck")
        tryVerify(function() { return check.visible })
        compare(find("toolValueCheckText").text, "Stepover 500 % is outside normal bounds: plans use 100 %. Keep it?")
        verify(!find("toolConfirm").enabled)
        // In view beside CONFIRM, within the page.
        var confirm = find("toolConfirm")
        Ui.waitForFrame(testCase, check)
        var checkTop = check.mapToItem(library, 0, 0).y
        var confirmBottom = confirm.mapToItem(library, 0, confirm.height).y
        verify(checkTop >= confirmBottom && checkTop - confirmBottom < 60, checkTop + " below " + confirmBottom)
        verify(check.mapToItem(library, 0, check.height).y <= library.height)
        click(data.keep ? "toolValueKeep" : "toolValueUndo")
        compare(library.params.stepover, data.stored)
        compare(field.value, data.shown)
        verify(!check.visible)
        verify(find("toolConfirm").enabled)
    }
    function test_bad_tool_files_are_reported_and_change_nothing_data() {
        return [
            { tag: "malformed import", file: "malformed.json", importing: true, expected: "malformed.json" },
            { tag: "unwritable export", file: "no/such/folder/tools.json", importing: false, expected: "Could not write" }
        ]
    }
    function test_bad_tool_files_are_reported_and_change_nothing(data) {
        var library = openLibrary()
        var before = OMillToolLibrary.noNullModel.rowCount()
        var url = Qt.resolvedUrl(data.file)
        if (data.importing) url = Qt.resolvedUrl("../qml_support/" + data.file)
        library.importOrExport(url, data.importing)
        var problem = find("toolFileProblem")
        verify(problem.visible)
        verify(problem.text.indexOf(data.expected) >= 0, problem.text)
        compare(OMillToolLibrary.noNullModel.rowCount(), before)
    }

    // Folding of the work panels.
    function test_stack_folds_for_wizards_and_the_job_dialog_data() {
        return [
            { tag: "wizard", cover: "probeCornerWizard", job: false, foldedAfter: false },
            { tag: "job status dialog", cover: "jobStatusDialog", job: true, foldedAfter: false },
            { tag: "tool change during a job", cover: "toolInstallWizard", job: true, foldedAfter: true },
            // A cancelled change ends the job: its page shows again.
            { tag: "tool change ending the job", cover: "toolInstallWizard", job: true, foldedAfter: true, jobEnds: true },
            { tag: "tool install without a job", cover: "toolInstallWizard", job: false, foldedAfter: false }
        ]
    }
    function test_stack_folds_for_wizards_and_the_job_dialog(data) {
        win.stackCollapsed = false
        sm.runningJob = data.job
        var cover = find(data.cover)
        cover.visible = true
        compare(win.stackCollapsed, true)
        cover.visible = false
        wait(0)
        tryCompare(win, "stackCollapsed", data.foldedAfter)
        if (data.jobEnds) {
            sm.runningJob = false
            tryCompare(win, "stackCollapsed", false)
        }
        win.stackCollapsed = false
    }
    function test_set_origin_wizards_hold_the_machine_control_panel_open() {
        var wizard = find("setOriginWizard")
        var panel = find("machineControlLoader")
        wizard.visible = true
        verify(panel.shown)
        wizard.visible = false
        verify(!panel.shown)
    }
}
