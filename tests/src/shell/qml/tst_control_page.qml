import QtQuick 2.11
import QtTest 1.2
import "../qml_support"
import "../qml_support/UiSteps.js" as Ui

// The control screen's page in the real main.qml's control window, reached
// by objectName, over a stand-in state machine.
TestCase {
    id: testCase
    name: "ControlPage"
    when: windowShown

    property var win: null
    property var sm: null
    property var page: null

    Component { id: stateMachineComponent; TestStateMachine {} }

    function initTestCase() {
        var component = Qt.createComponent("../../../../qrc2/qml/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        win = component.createObject(null)
        tryCompare(win, "visible", true)
        page = find("controlPage")
        verify(page)
    }
    function cleanupTestCase() { win.destroy() }

    function init() {
        sm = stateMachineComponent.createObject(testCase)
        win.stateMachine = sm
        Settings.unitsInMM = true
        var window = find("controlWindow")
        window.show()
        tryCompare(window, "visible", true)
        tryCompare(page, "opened", true)
        page.showPage(0, "KORVEX TOOLS CONTROL DEMO", true)
    }
    function cleanup() {
        ["fileDialog", "controlWindow", "networkManagerWindow", "downloadManagerWindow"].forEach(function(name) {
            var shown = find(name)
            if (shown.visible) shown.close()
        })
        find("controlMaterialPlacementDialog").visible = false
        Mill.millSetup.bracket.attached = false
        Mill.millSetup.aaxis.attached = false
        Mill.millSetup.lpv.attached = false
        page.longJog = false
        win.stateMachine = null
        sm.destroy()
    }

    function find(name) { return TestSupport.find(win, name) }
    function click(name) { Ui.click(testCase, find(name), name) }
    function compareView(index, title) {
        compare(page.currentIndex, index, "page")
        compare(page.title, title)
    }
    function settingsAndReturn(index, title) {
        mouseClick(TestSupport.find(page, "settingsButton"))
        compareView(3, "SETTINGS")
        click("controlReturn")
        compareView(index, title)
    }

    function test_pages_titles_and_return() {
        compareView(0, "KORVEX TOOLS CONTROL DEMO")
        settingsAndReturn(0, "KORVEX TOOLS CONTROL DEMO")
        click("controlOpenFile")
        compareView(1, "PROBE MATERIAL")
        var dialog = find("fileDialog")
        compare(dialog.selectExisting, true)
        tryCompare(dialog, "visible", true)
        dialog.close()
        settingsAndReturn(1, "PROBE MATERIAL")
        click("controlContinue")
        compareView(2, "RUNNING JOB")
        settingsAndReturn(2, "RUNNING JOB")
        click("controlReturnToProbe")
        compareView(1, "PROBE MATERIAL")
        click("controlBack")
        compareView(0, "KORVEX TOOLS CONTROL")
        settingsAndReturn(0, "KORVEX TOOLS CONTROL")
    }
    function test_the_header_eye_hides_the_window() {
        page.closeClicked()
        verify(!find("controlWindow").visible)
    }
    function test_page_and_title_persist_while_the_window_is_hidden() {
        click("controlOpenFile")
        find("fileDialog").close()
        var window = find("controlWindow")
        window.hide()
        window.show()
        tryCompare(window, "visible", true)
        compareView(1, "PROBE MATERIAL")
    }

    function test_stop_and_return_to_probe_only_outside_or_inside_a_job() {
        page.showPage(2, "RUNNING JOB", true)
        compare(find("controlStopButton").enabled, false, "no job: STOP disabled")
        compare(find("controlReturnToProbe").enabled, true)
        sm.runningJob = true
        sm.cutting = true
        compare(find("controlStopButton").enabled, true)
        compare(find("controlReturnToProbe").enabled, false, "a job runs: no return")
    }
    // The open plans are listed instead of the request to open one, and
    // lead on to the probing page.
    function test_the_first_page_lists_the_open_plans() {
        var heading = find("controlOpenPlansHeading")
        compare(heading.text, "Please open a file or project to run.")
        compare(find("controlToProbing").visible, false)
        Document.plans.items = [{ name: "bracket.nc" }, { name: "lid.svg" }]
        compare(heading.text, "Open plans:")
        compare(find("controlOpenPlan_0").text, "bracket.nc")
        compare(find("controlOpenPlan_1").text, "lid.svg")
        click("controlToProbing")
        compareView(1, "PROBE MATERIAL")
        Document.reset()
        page.showPage(0, "KORVEX TOOLS CONTROL", true)
        compare(heading.text, "Please open a file or project to run.")
    }
    // A job started from either window shows here once it is under way,
    // whatever page was open.
    function test_a_job_that_starts_shows_its_page() {
        click("controlOpenFile")
        find("fileDialog").close()
        compareView(1, "PROBE MATERIAL")
        // Not while it asks whether to start.
        sm.runningJob = true
        compareView(1, "PROBE MATERIAL")
        sm.jobUnderway = true
        compareView(2, "RUNNING JOB")
        compare(find("controlStopButton").enabled, true)
    }
    // At the program's own stop the page says so, with the program's
    // message, and offers CONTINUE, which resumes.
    function test_a_program_stop_offers_continue() {
        page.showPage(2, "RUNNING JOB", true)
        sm.runningJob = true
        sm.cutting = true
        Mill.machineState.programStopMessage = "Turn the part over"
        Mill.machineState.programStop = true
        var pause = find("controlPauseButton")
        var text = find("controlProgramStopText")
        compare(pause.text, "CONTINUE")
        compare(text.visible, true)
        compare(text.text, "The program stops here (M0) and waits: \u201cTurn the part over\u201d. Press CONTINUE to go on.")
        tryCompare(pause, "enabled", true, 5000)
        click("controlPauseButton")
        compare(sm.calls, ["resume"])
        Mill.machineState.programStop = false
        Mill.machineState.programStopMessage = ""
        compare(pause.text, "PAUSE JOB")
        compare(text.visible, false)
    }
    function test_pause_resume_and_stop_reach_the_state_machine() {
        page.showPage(2, "RUNNING JOB", true)
        sm.runningJob = true
        sm.cutting = true
        var pause = find("controlPauseButton")
        compare(pause.text, "PAUSE JOB")
        // An earlier test's click may still hold the lockout.
        tryCompare(pause, "enabled", true, 5000)
        click("controlPauseButton")
        compare(sm.calls, ["pause"])
        compare(pause.text, "RESUME JOB")
        compare(pause.enabled, false, "locked out after a click")
        click("controlStopButton")
        compare(sm.calls, ["pause", "cancel"])
        compare(pause.text, "PAUSE JOB", "stop turns resume back to pause")
    }
    function test_a_pause_of_the_job_turns_the_button_to_resume() {
        page.showPage(2, "RUNNING JOB", true)
        sm.runningJob = true
        sm.cutting = false
        sm.paused = true
        var pause = find("controlPauseButton")
        compare(pause.text, "RESUME JOB")
        tryCompare(pause, "enabled", true, 5000)
        click("controlPauseButton")
        compare(sm.calls, ["resume"])
        compare(pause.text, "PAUSE JOB")
    }
    function test_run_milling_job_mills_the_visible_plans() {
        page.showPage(2, "RUNNING JOB", true)
        var plan = { name: "a", visible: true, readyToCut: true, needsGCodeRegenerated: false,
                     toString: function() { return "OGCodePlan(0x0)" } }
        Document.plans.items = [plan]
        click("controlRunJob")
        // Started here, the job asks nothing more.
        compare(sm.calls, ["cutAtControl"])
        compare(sm.cutPlans, [plan])
        sm.idle = false
        compare(find("controlRunJob").enabled, false)
        Document.reset()
    }

    function test_locate_l_bracket_enabling_data() {
        return [
            { tag: "idle, nothing attached", idle: true, attached: "", enabled: true },
            { tag: "busy", idle: false, attached: "", enabled: false },
            { tag: "PCB bracket attached", idle: true, attached: "bracket", enabled: false },
            { tag: "rotary axis attached", idle: true, attached: "aaxis", enabled: false },
            { tag: "vise attached", idle: true, attached: "lpv", enabled: false }
        ]
    }
    function test_locate_l_bracket_enabling(data) {
        page.showPage(1, "PROBE MATERIAL", true)
        sm.idle = data.idle
        if (data.attached !== "") Mill.millSetup[data.attached].attached = true
        var button = find("controlLocateBracket")
        compare(button.enabled, data.enabled)
        if (!data.enabled) return
        click("controlLocateBracket")
        compare(sm.calls, ["setupFixturingCNC"])
    }
    function test_idle_only_buttons_of_the_probe_page() {
        page.showPage(1, "PROBE MATERIAL", true)
        click("controlMaterialProbing")
        verify(find("controlMaterialPlacementDialog").visible)
        click("controlInstallTool")
        compare(sm.calls, ["setupTool"])
        sm.idle = false
        compare([find("controlMaterialProbing").enabled, find("controlInstallTool").enabled], [false, false])
    }

    // A long controller message wraps on the narrow screen instead of being cut.
    function test_error_banners_show_the_whole_message() {
        ctx.gcode.errorMessage = "The machine's travel limits or collet offset are not known, so the tool cannot be touched off."
        ;[[1, "controlMachineError1"], [2, "controlMachineError2"]].forEach(function(shown) {
            page.showPage(shown[0], "", false)
            var banner = find(shown[1])
            tryCompare(banner, "visible", true)
            var text = TestSupport.find(banner, shown[1] + "Text")
            // Laid out once its page shows.
            tryVerify(function() { return text.width > 0 })
            verify(text.lineCount > 1, text.lineCount + " lines")
            verify(!text.truncated, text.text)
            verify(text.height <= banner.height)
        })
        ctx.gcode.errorMessage = ""
    }
    function test_step_mode_steps_and_jog_mode_holds() {
        page.showPage(1, "PROBE MATERIAL", true)
        compare(page.longJog, false)
        click("controlJogPlusX")
        compare(sm.calls, ["jog x+ step"])
        click("controlJogMode")
        compare(page.longJog, true)
        var names = ["controlJogMinusX", "controlJogPlusX", "controlJogPlusY", "controlJogMinusY",
                     "controlJogPlusZ", "controlJogMinusZ"]
        var button = find("controlJogMinusY")
        mousePress(button)
        compare(sm.calls, ["jog x+ step", "jog y- hold"])
        mouseRelease(button)
        // Released before the shortest jog: every jog button waits for its end.
        verify(page.anyLongJogWait)
        compare(names.map(function(n) { return find(n).enabled }), [false, false, false, false, false, false])
        tryVerify(function() { return sm.calls.length === 3 }, 5000, "the jog is cancelled")
        compare(sm.calls[2], "cancel")
        tryVerify(function() { return names.every(function(n) { return find(n).enabled }) }, 5000)
    }
    function test_rotary_jog_buttons_only_with_the_axis() {
        page.showPage(1, "PROBE MATERIAL", true)
        compare([find("controlJogPlusA").visible, find("controlJogMinusA").visible], [false, false])
        Mill.millSetup.aaxis.attached = true
        compare([find("controlJogPlusA").visible, find("controlJogMinusA").visible], [true, true])
    }

    function test_settings_page() {
        page.showPage(3, "SETTINGS", false)
        click("controlUnitsInches")
        compare(Settings.unitsInMM, false)
        click("controlUnitsMM")
        compare(Settings.unitsInMM, true)
        var cleanup = Settings.promptCleanup
        click("controlPromptCleanup")
        compare(Settings.promptCleanup, !cleanup)
        Settings.promptCleanup = cleanup
        // Not the panel computer: no screen rotation, scripts or not.
        Mill.canRotateLeftMount = true
        compare(["controlRotateLeft", "controlRotateRight", "controlRotateTop"].map(function(n) {
            return find(n).enabled
        }), [false, false, false])
        Mill.canRotateLeftMount = false
        click("controlNetworkManager")
        tryCompare(find("networkManagerWindow"), "visible", true)
        compare(find("networkManagerPage").title, "Network Manager")
        click("controlSoftwareUpdate")
        tryCompare(find("downloadManagerWindow"), "visible", true)
    }

    // The control screen has a homing prompt of its own, shown with the main
    // window's while the machine is connected and not homed.
    function test_homing_prompt_on_the_control_screen() {
        var prompt = find("controlHomeMachine")
        compare(prompt.opened, false)
        sm.connected = true
        sm.unhomed = true
        tryCompare(prompt, "opened", true)
        compare(find("homeMachine").opened, true)
        click("controlHomeMachineStart")
        compare(sm.calls, ["home"])
        sm.unhomed = false
        tryCompare(prompt, "opened", false)
        tryCompare(find("homeMachine"), "opened", false)
    }
}
