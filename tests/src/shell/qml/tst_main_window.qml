import QtQuick 2.11
import QtTest 1.2
import "../qml_support"
import "../qml_support/UiSteps.js" as Ui
import "../../../../qrc2/qml/Components"

// Drives the real main.qml, reaching its controls by objectName.
TestCase {
    id: testCase
    name: "MainWindow"
    when: windowShown

    property var win: null
    property var sm: null
    property var scene: null
    property var sentLines: []

    OTheme { id: theme }
    Component { id: stateMachineComponent; TestStateMachine {} }
    Component { id: sceneComponent; TestScene {} }
    Connections {
        target: Mill.commandLog.sourceModel
        function onRequestSendLine(line) { testCase.sentLines = testCase.sentLines.concat([line]) }
    }

    function initTestCase() {
        var component = Qt.createComponent("../../../../qrc2/qml/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win)
        tryCompare(win, "visible", true)
    }
    function cleanupTestCase() { win.destroy() }

    function init() {
        Document.reset()
        sm = stateMachineComponent.createObject(testCase)
        scene = sceneComponent.createObject(testCase)
        win.stateMachine = sm
        win.millScene = scene
        sentLines = []
        Mill.hardwareVersionString = ""
        Mill.machineState.connected = false
        Mill.gcodeState.mpos.a = 0
        Mill.firmwareFlasher.readyToFlash = false
        Mill.firmwareFlasher.starts = []
        Mill.outOfDateFirmware = false
        Mill.reboots = 0
        find("firmwareUpdateWizard").outOfDateVersionChecked = false
        Settings.unitsInMM = true
        Settings.promptMaintenance = true
        win.navigation.setCurrentPage("home")
    }
    function cleanup() {
        ["kxpQueryDialog", "workspaceClearConfirmation", "relaunchForHWChange", "planNeedsRegenDialog",
         "aaxisResetRefused", "machineTypeRestartDialog", "fileErrorDialog"].forEach(function(name) {
            var dialog = find(name)
            if (dialog && dialog.visible) dialog.close()
        })
        find("maintenanceDialog").visible = false
        // A firmware wizard left open by a failed test would cover the window.
        find("firmwareUpdateWizard").close()
        find("controlFirmwareUpdateWizard").close()
        find("controlWindow").visible = false
        find("versionUpdaterWindow").visible = false
        win.stateMachine = null
        win.millScene = null
        sm.destroy()
        scene.destroy()
    }

    function find(name) { return TestSupport.find(win, name) }
    // A plan as the shell reads it; plain JavaScript, so that its string
    // form names the plan class as a real plan's does.
    function plan(props) {
        var p = { className: "OGCodePlan", name: "plan", visible: true, readyToCut: true,
                  needsGCodeRegenerated: false, tools: null, generateCount: 0 }
        for (var key in props) p[key] = props[key]
        p.generateGcodeNow = function() { p.generateCount++ }
        p.toString = function() { return p.className + "(0x0)" }
        return p
    }
    function click(name) { Ui.click(testCase, find(name), name) }

    // Navigation.
    function test_pages_show_their_stack_index_data() {
        return [
            { tag: "file setup", page: "estimate", index: 0 },
            { tag: "material setup", page: "materialSetup", index: 1 },
            { tag: "plan setup", page: "millingJobSetup", index: 2 },
            { tag: "summary", page: "summaryRun", index: 3 },
            { tag: "settings", page: "settings", index: 4 }
        ]
    }
    function test_pages_show_their_stack_index(data) {
        win.stackCollapsed = true
        click(data.page)
        compare(win.navigation.currentPage, data.page)
        compare(find("panelStack").currentIndex, data.index)
        verify(find("workArea").visible)
        verify(!find("homeScreen").visible)
        compare(win.stackCollapsed, false, "a tab click unfolds the stack")
        click("home")
        verify(find("homeScreen").visible)
        verify(!find("workArea").visible)
    }
    function test_file_setup_next_and_back_routes() {
        click("estimate")
        var panel = find("estimatePanel")
        panel.nextClicked()
        compare(win.navigation.currentPage, "millingJobSetup")
        win.navigation.setCurrentPage("estimate")
        panel.backClicked()
        compare(win.navigation.currentPage, "materialSetup")
    }
    function test_help_window_follows_the_panel() {
        click("settings")
        var help = find("helpWindow")
        var panel = find("settingsPanel")
        panel.helpRequested(panel.helpPage)
        tryCompare(help, "opened", true)
        compare(help.title, "SETTINGS")
        tryVerify(function() { return HelpWindowController.htmlText.indexOf("Settings") >= 0 })
        click("estimate")
        compare(help.title, "FILE SETUP")
        tryVerify(function() { return HelpWindowController.htmlText.indexOf("File Setup") >= 0 })
        help.close()
    }

    // Actions.
    function test_mill_all_visible_data() {
        var refused = { failures: [{ message: "Line 7 was skipped." }] }
        return [
            { tag: "visible ready, hidden not ready", enabled: true, milled: ["a"], heldBy: "",
              plans: [{ name: "a" }, { name: "b", visible: false, readyToCut: false, messages: refused }] },
            { tag: "every plan hidden", enabled: false, heldBy: "No plan is selected for milling.",
              plans: [{ name: "a", visible: false }, { name: "b", visible: false }] },
            { tag: "the only plan refused", enabled: false,
              heldBy: "\u201cb\u201d cannot be milled: Line 7 was skipped.",
              plans: [{ name: "b", readyToCut: false, messages: refused }] },
            { tag: "a visible plan not ready", enabled: false, heldBy: "\u201cb\u201d is not ready yet.",
              plans: [{ name: "a" }, { name: "b", readyToCut: false }] },
            { tag: "machine busy", enabled: false, idle: false, heldBy: "", plans: [{ name: "a" }] },
            // A tool would not make it millable: the refusal is named.
            { tag: "refused and without a tool", enabled: false,
              heldBy: "\u201cR_g92.nc\u201d cannot be milled: Line 3 was skipped.",
              plans: [{ name: "R_g92.nc", readyToCut: false,
                        messages: { failures: [{ message: "Milling tool(s) not selected" },
                                               { message: "Line 3 was skipped." }] } }] }
        ]
    }
    function test_mill_all_visible(data) {
        sm.idle = data.idle !== false
        Document.plans.items = data.plans.map(function(p) { return plan(p) })
        var action = win.actions.cutAllVisible
        compare(action.enabled, data.enabled)
        // Beside the button on the summary page: why the plans hold it.
        click("summaryRun")
        var heldBy = find("millAllHeldBy")
        compare(heldBy.text, data.heldBy)
        compare(heldBy.visible, data.heldBy !== "")
        compare(find("millAllButton").enabled, data.enabled)
        if (!data.enabled) return
        action.trigger()
        compare(sm.cutPlans.map(function(p) { return p.name }), data.milled)
    }
    // The question speaks of the preview only where the 3D view shows it.
    function test_out_of_date_generated_plans_ask_first_data() {
        return [
            { tag: "with the view", view: true, question: "Begin milling anyway with current GCode shown in the preview?" },
            { tag: "without the view", view: false, question: "Begin milling anyway with current GCode?" }
        ]
    }
    function test_out_of_date_generated_plans_ask_first(data) {
        if (!data.view) win.millScene = null
        var svg = plan({ name: "svg", className: "OSVGPlan", needsGCodeRegenerated: true })
        Document.plans.items = [svg, plan({ name: "nc" })]
        verify(win.somePlanNeedsGen)
        win.actions.cutAllVisible.trigger()
        var dialog = find("planNeedsRegenDialog")
        tryCompare(dialog, "opened", true)
        compare(dialog.text, "There have been changes to the inputs for one or more visible plans since their GCode "
                + "was last generated. " + data.question
                + "\nClick OK to start milling, or CANCEL and return to the FILE SETUP tab to re-generate Plan GCode.")
        compare(sm.calls, [])
        dialog.accept()
        compare(sm.cutPlans.map(function(p) { return p.name }), ["svg", "nc"])
        win.actions.genAllPlans.trigger()
        compare(svg.generateCount, 1)
    }
    // A plan that failed to plan shows on "Generate All GCode...", as on its
    // card: by the icon, also beside a plan still to generate, and by why on
    // hover, also once nothing is left to generate and the button is disabled.
    function test_generate_all_shows_a_failed_plan_data() {
        var failure = "Planning failed: too large"
        var failed = { name: "board.gtl", className: "OGerberPlan", planningFailure: failure }
        return [
            { tag: "out of date", enabled: true, icon: "brick-x-icon.svg", tip: "",
              plans: [{ name: "art.svg", className: "OSVGPlan", needsGCodeRegenerated: true }] },
            { tag: "generated", enabled: false, icon: "brick-solid-icon.svg", tip: "",
              plans: [{ name: "art.svg", className: "OSVGPlan" }] },
            { tag: "failed", enabled: false, icon: "brick-failed-icon.svg", plans: [failed],
              tip: "\u201cboard.gtl\u201d: " + failure },
            { tag: "failed beside one out of date", enabled: true, icon: "brick-failed-icon.svg",
              plans: [failed, { name: "art.svg", className: "OSVGPlan", needsGCodeRegenerated: true }],
              tip: "\u201cboard.gtl\u201d: " + failure }
        ]
    }
    function test_generate_all_shows_a_failed_plan(data) {
        Document.plans.items = data.plans.map(function(p) { return plan(p) })
        var action = win.actions.genAllPlans
        compare(action.enabled, data.enabled)
        var icon = String(action.iconSource)
        compare(icon.substring(icon.lastIndexOf("/images/")), "/images/" + data.icon)
        compare(action.tip, data.tip)
        click("estimate")
        var button = find("genAllPlansButton")
        tryCompare(button, "visible", true)
        if (data.tip === "") return
        Ui.reveal(testCase, button)
        mouseMove(button, button.width / 2, button.height / 2)
        var tip = find("genAllPlansButtonTip")
        tryCompare(tip, "visible", true)
        compare(tip.text, data.tip)
    }
    function test_jog_right_at_limit_data() {
        return [
            { tag: "0.004 mm below max", x: 199.996, enabled: false },
            { tag: "0.006 mm below max", x: 199.994, enabled: true }
        ]
    }
    function test_jog_right_at_limit(data) {
        Mill.gcodeState.mpos.x = data.x
        compare(win.actions.jogRight.enabled, data.enabled)
        verify(win.actions.jogLeft.enabled)
        Mill.gcodeState.mpos.x = 100
    }
    function test_space_pauses_then_resumes() {
        sm.runningJob = true
        sm.cutting = true
        win.requestActivate()
        tryCompare(win, "active", true)
        TestSupport.keyClick(win, Qt.Key_Space)
        compare(sm.calls, ["pause"])
        TestSupport.keyClick(win, Qt.Key_Space)
        compare(sm.calls, ["pause", "resume"])
    }
    // The warm-up offers no cancel button while the spindle runs; Esc stops it.
    function test_escape_cancels_the_warm_up() {
        compare(win.actions.cancelJob.enabled, false)
        sm.warmingUp = true
        win.requestActivate()
        tryCompare(win, "active", true)
        TestSupport.keyClick(win, Qt.Key_Escape)
        compare(sm.calls, ["cancel"])
    }
    // The machine control panel in a window of its own: with the focus there
    // Esc still stops what the machine does and Space still pauses and resumes.
    function test_the_detached_machine_control_takes_the_machine_keys() {
        var panel = find("machineControlLoader")
        var window = find("machineControlWindow")
        panel.state = "window"
        panel.shown = true
        tryCompare(window, "visible", true)
        window.requestActivate()
        // A tool window counts as active while its main window has the focus: wait for the focus itself.
        tryVerify(function() { return window.activeFocusItem !== null })
        sm.probingSomething = true
        TestSupport.keyClick(window, Qt.Key_Escape)
        compare(sm.calls, ["cancel"])
        sm.probingSomething = false
        sm.runningJob = true
        sm.cutting = true
        TestSupport.keyClick(window, Qt.Key_Space)
        sm.cutting = false
        TestSupport.keyClick(window, Qt.Key_Space)
        compare(sm.calls, ["cancel", "pause", "resume"])
        // Nothing under way: the keys do nothing.
        sm.runningJob = false
        TestSupport.keyClick(window, Qt.Key_Escape)
        TestSupport.keyClick(window, Qt.Key_Space)
        compare(sm.calls, ["cancel", "pause", "resume"])
        panel.shown = false
        panel.state = "popup"
    }
    // Detached, the panel's window opens where the panel stood in the main
    // window: beside the navigation tabs, not over them.
    function test_the_detached_machine_control_opens_where_the_panel_stood() {
        var panel = find("machineControlLoader")
        var window = find("machineControlWindow")
        win.machineControlOpen()
        tryCompare(panel, "visible", true)
        var stood = panel.mapToGlobal(0, 0)
        click("machineControlDetach")
        tryCompare(window, "visible", true)
        var tabsRight = win.navigation.mapToGlobal(win.navigation.width, 0).x
        verify(window.x >= tabsRight, "window at " + window.x + ", tabs end at " + tabsRight)
        compare([window.x, window.y], [stood.x, stood.y])
        click("machineControlDetach")
        tryCompare(window, "visible", false)
        win.machineControlClose()
        tryCompare(panel, "visible", false)
    }
    function test_camera_rule_data() {
        return [
            { tag: "current and moved: reset", current: 0, moved: true, expected: ["reset 0"] },
            { tag: "current, not moved: switch", current: 0, moved: false, expected: ["switch 0"] },
            { tag: "another camera: switch", current: 2, moved: true, expected: ["switch 0"] }
        ]
    }
    function test_camera_rule(data) {
        scene.currentCamera = data.current
        scene.cameraChanged = data.moved
        win.actions.camFrontView.trigger()
        compare(scene.calls, data.expected)
        compare(win.actions.camFrontView.checked, true)
    }
    function test_ctrl_i_acts_only_with_single_monitor_or_experimental_features() {
        compare(win.experimentalFeaturesOn, false)
        win.actions.launchZERIDemo.trigger()
        wait(0)
        compare(find("controlWindow").visible, false)
    }
    function test_step_labels_follow_units() {
        compare(win.actions.tinyJogStep.text, "0.01mm")
        Settings.unitsInMM = false
        compare([win.actions.tinyJogStep.text, win.actions.mediumJogStep.text, win.actions.largeJogStep.text],
                ["0.001in", "0.01in", "0.1in"])
        win.actions.mediumJogStep.trigger()
        compare(Document.stepSize, 1)
        verify(win.actions.mediumJogStep.checked)
    }

    // Machine prompts.
    function test_restart_prompt_once_per_change() {
        var dialog = find("relaunchForHWChange")
        var opened = 0
        var count = function() { if (dialog.visible) { opened++; dialog.close() } }
        Mill.hardwareVersionString = "Korvex Mk2"
        count()
        Mill.hardwareVersionString = "Korvex Tools PCB Milling Machine"
        tryCompare(dialog, "opened", true)
        count()
        compare(opened, 1)
        Mill.hardwareVersionString = win.versionBeforeConnect
        count()
        compare(opened, 1)
    }
    function test_maintenance_prompt_data() {
        return [
            { tag: "20 h since", last: 1000, total: 1000 + 72000, opens: false },
            { tag: "20 h and a second", last: 1000, total: 1000 + 72001, opens: true },
            { tag: "none recorded", last: -1, total: 1e7, opens: false }
        ]
    }
    function test_maintenance_prompt(data) {
        Mill.configuration.lastMaintenanceTime = data.last
        Mill.totalMilledTime = data.total
        compare(find("maintenanceDialog").visible, data.opens)
        Mill.totalMilledTime = 0
    }
    function test_maintenance_prompt_is_not_reopened_while_shown() {
        var dialog = find("maintenanceDialog")
        var shown = 0
        var onShown = function() { if (dialog.visible) shown++ }
        dialog.visibleChanged.connect(onShown)
        Mill.configuration.lastMaintenanceTime = 0
        Mill.totalMilledTime = 80000
        Mill.totalMilledTime = 80001
        dialog.visibleChanged.disconnect(onShown)
        compare(shown, 1)
        Mill.totalMilledTime = 0
    }
    function test_maintenance_prompt_goes_to_the_control_screen_when_it_is_open() {
        find("controlWindow").visible = true
        Mill.configuration.lastMaintenanceTime = 0
        Mill.totalMilledTime = 72001
        compare(find("controlMaintenanceDialog").visible, true)
        compare(find("maintenanceDialog").visible, false)
        find("controlMaintenanceDialog").close()
        Mill.totalMilledTime = 0
    }
    // SKIP and DOING IT NOW! record the maintenance, REMIND ME does not.
    function test_maintenance_dialog_buttons_data() {
        return [
            { tag: "SKIP", button: "maintenanceSkip", done: 1 },
            { tag: "REMIND ME", button: "maintenanceRemindMe", done: 0 },
            { tag: "DOING IT NOW!", button: "maintenanceDoingItNow", done: 1 }
        ]
    }
    function test_maintenance_dialog_buttons(data) {
        var dialog = find("maintenanceDialog")
        Mill.configuration.maintenanceDoneCount = 0
        Mill.configuration.lastMaintenanceTime = 0
        // 25 h 3 min 4.9 s.
        Mill.totalMilledTime = 25 * 3600 + 3 * 60 + 4.9
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "Mill Maintenance Suggested")
        compare(dialog.width, 800)
        compare(find("maintenanceTotalText").text.indexOf("25:03:04") > 0, true)
        var link = find("maintenanceArticleLink").text
        verify(link.indexOf("\"https://support.korvex-tools.com/hc/en-us/articles/360059977333-Belt-Tensioning\"") > 0, link)
        verify(link.indexOf("Click this link to see how to use your belt retensioning tool.") > 0, link)
        click(data.button)
        tryCompare(dialog, "visible", false)
        compare(Mill.configuration.maintenanceDoneCount, data.done)
        Mill.totalMilledTime = 0
    }
    // The error banner keeps to the visible part of the 3D view.
    function test_error_banner_leaves_the_home_screen_and_save_button_free() {
        ctx.gcode.errorMessage = "Probing was cancelled; nothing was changed."
        var banner = find("machineError")
        tryCompare(banner, "visible", true)
        var text = TestSupport.find(banner, "machineErrorText")
        var at = banner.mapToItem(null, 0, 0)
        var save = find("saveButton")
        verify(save.visible)
        var s = save.mapToItem(null, 0, 0)
        verify(at.x + banner.width <= s.x || s.x + save.width <= at.x
               || at.y + banner.height <= s.y || s.y + save.height <= at.y, "the SAVE button is free")
        var home = find("homeScreen")
        verify(home.visible)
        verify(at.x >= home.mapToItem(null, 0, 0).x + home.width, "the home screen hides none of it")
        verify(!text.truncated, text.text)
        click("settings")
        verify(!text.truncated, text.text)
        ctx.gcode.errorMessage = ""
        verify(!banner.visible)
    }
    // The home screen's own condition banner stays on it, its text whole.
    function test_home_warning_keeps_within_the_home_screen_data() {
        return [
            { tag: "disconnected", error: false, text: "Machine Disconnected" },
            { tag: "longest", error: true, text: "Oops! Korvex Tools made a mistake. Recovering..." }
        ]
    }
    function test_home_warning_keeps_within_the_home_screen(data) {
        sm.error = data.error
        var warning = find("homeMachineWarning")
        var text = TestSupport.find(warning, "machineWarningText")
        tryCompare(text, "text", data.text)
        tryCompare(warning, "opacity", 1)
        var home = find("homeScreen")
        var h = home.mapToItem(null, 0, 0)
        var w = warning.mapToItem(null, 0, 0)
        verify(w.x + warning.width <= h.x + home.width, "right edge " + (w.x + warning.width) + " within " + (h.x + home.width))
        var t = text.mapToItem(null, 0, 0)
        var across = (text.width - text.contentWidth) / 2
        verify(t.x + across >= w.x && t.x + across + text.contentWidth <= w.x + warning.width + 0.5,
               "text within the banner's width")
        tryVerify(function() { return text.mapToItem(null, 0, 0).y >= w.y
                               && text.mapToItem(null, 0, 0).y + text.contentHeight <= w.y + warning.height + 0.5 },
                  5000, "text within the banner's height")
        sm.error = false
    }
    function test_a_axis_reset_data() {
        var tail = ["G28.3 A0", "G10 L20 P2 A0", "G10 L20 P1 A0", "{\"g55\":n}"]
        return [
            { tag: "725 degrees", a: 725, idle: true, sent: ["G0 A720"].concat(tail) },
            { tag: "-30 degrees", a: -30, idle: true, sent: ["G0 A0"].concat(tail) },
            { tag: "unknown position", a: NaN, idle: true, sent: [], refused: "not known" },
            { tag: "machine busy", a: 725, idle: false, sent: [], refused: "busy" }
        ]
    }
    function test_a_axis_reset(data) {
        Mill.gcodeState.mpos.a = data.a
        sm.idle = data.idle
        var dialog = find("queryAaxisReset")
        dialog.open()
        tryCompare(dialog, "opened", true)
        dialog.accept()
        compare(sentLines, data.sent)
        var refused = find("aaxisResetRefused")
        compare(refused.visible, data.refused !== undefined)
        if (data.refused) verify(refused.text.indexOf(data.refused) >= 0, refused.text)
    }

    // The jog panel's rotary zero: four lines, only while the machine is
    // still idle when the (non-modal) confirmation is accepted.
    function test_set_a0_data() {
        return [
            { tag: "idle", a: 12.5, idle: true, sent: ["G28.3 A0", "G10 L20 P2 A0", "G10 L20 P1 A0", "{\"g55\":n}"] },
            { tag: "busy by then", a: 12.5, idle: false, sent: [] },
            { tag: "unknown position", a: NaN, idle: true, sent: [] }
        ]
    }
    function test_set_a0(data) {
        Mill.millSetup.aaxis.attached = true
        Mill.gcodeState.mpos.a = data.a
        win.machineControlOpen()
        var button = find("machineControlSetA0")
        verify(button.visible)
        verify(button.enabled)
        button.clicked()
        var dialog = find("setA0Confirmation")
        tryCompare(dialog, "opened", true)
        compare(dialog.modal, false)
        sm.idle = data.idle
        dialog.accept()
        compare(sentLines, data.sent)
        Mill.millSetup.aaxis.attached = false
        win.machineControlClose()
    }

    // Firmware update: of the main window's wizard and the control screen's,
    // only one reacts to the machine.
    function firmwareWizards(controlOpen) {
        find("controlWindow").visible = controlOpen
        var main = find("firmwareUpdateWizard")
        var control = find("controlFirmwareUpdateWizard")
        return controlOpen ? { wanted: control, other: main } : { wanted: main, other: control }
    }
    function waitForWizardPage(wizard, index) {
        tryCompare(wizard, "opened", true)
        tryCompare(wizard, "currentIndex", index)
    }
    function clickIn(wizard, name) { Ui.click(testCase, findChild(wizard.footer, name), name) }
    function test_firmware_triggers_reach_one_wizard_data() {
        return [
            { tag: "boot loader, control window closed", control: false, bootLoader: true },
            { tag: "boot loader, control window open", control: true, bootLoader: true },
            { tag: "old firmware, control window closed", control: false, bootLoader: false },
            { tag: "old firmware, control window open", control: true, bootLoader: false }
        ]
    }
    function test_firmware_triggers_reach_one_wizard(data) {
        var w = firmwareWizards(data.control)
        if (data.bootLoader) Mill.firmwareFlasher.readyToFlash = true
        else Mill.outOfDateFirmware = true
        verify(!w.other.running)
        waitForWizardPage(w.wanted, 0)
        clickIn(w.wanted, "startButton")
        // A connected controller reboots into its boot loader first; its
        // coming back there reaches only the running wizard.
        if (!data.bootLoader) {
            waitForWizardPage(w.wanted, 1)
            Mill.firmwareFlasher.readyToFlash = true
        }
        waitForWizardPage(w.wanted, 2)
        Mill.firmwareFlasher.success()
        waitForWizardPage(w.wanted, 4)
        clickIn(w.wanted, "okButton")
        tryCompare(w.wanted, "running", false)
        tryCompare(w.wanted, "visible", false)
        verify(!w.other.running)
        verify(!w.other.visible)
        compare(Mill.reboots, data.bootLoader ? 0 : 1)
        compare(Mill.firmwareFlasher.starts, ["built-in"])
    }
    function test_idle_wizards_follow_the_control_window() {
        var sequence = [true, false, true]
        for (var i = 0; i < sequence.length; ++i) {
            var w = firmwareWizards(sequence[i])
            Mill.firmwareFlasher.readyToFlash = true
            verify(!w.other.running, i)
            waitForWizardPage(w.wanted, 0)
            clickIn(w.wanted, "cancelButton")
            tryCompare(w.wanted, "running", false)
            tryCompare(w.wanted, "visible", false)
            Mill.firmwareFlasher.readyToFlash = false
        }
        compare(Mill.firmwareFlasher.starts, [])
    }
    function test_a_flash_keeps_its_wizard_when_the_control_window_changes_data() {
        return [{ tag: "control window opens", control: false }, { tag: "control window closes", control: true }]
    }
    function test_a_flash_keeps_its_wizard_when_the_control_window_changes(data) {
        var w = firmwareWizards(data.control)
        Mill.firmwareFlasher.readyToFlash = true
        waitForWizardPage(w.wanted, 0)
        clickIn(w.wanted, "startButton")
        waitForWizardPage(w.wanted, 2)
        find("controlWindow").visible = !data.control
        // The controller leaves and re-enters its boot loader mid-flash, and
        // reports old firmware.
        Mill.firmwareFlasher.readyToFlash = false
        Mill.firmwareFlasher.readyToFlash = true
        Mill.outOfDateFirmware = true
        verify(!w.other.running)
        verify(w.wanted.running)
        compare(w.wanted.currentIndex, 2)
        Mill.firmwareFlasher.success()
        tryCompare(w.wanted, "currentIndex", 4)
        w.wanted.accept()
        tryCompare(w.wanted, "running", false)
        compare(Mill.firmwareFlasher.starts, ["built-in"])
        // Once it has ended, the next trigger reaches the other copy.
        Mill.firmwareFlasher.readyToFlash = false
        Mill.firmwareFlasher.readyToFlash = true
        waitForWizardPage(w.other, 0)
        verify(!w.wanted.running)
        w.other.reject()
        tryCompare(w.other, "running", false)
    }
    // Its state machine starts on the next turn of the event loop: a trigger
    // before then still finds the wizard busy.
    function test_a_wizard_about_to_start_keeps_the_machine() {
        var w = firmwareWizards(false)
        Mill.firmwareFlasher.readyToFlash = true
        find("controlWindow").visible = true
        Mill.outOfDateFirmware = true
        verify(!w.other.running)
        waitForWizardPage(w.wanted, 0)
        verify(!w.other.running)
        w.wanted.reject()
        tryCompare(w.wanted, "running", false)
    }
    function test_update_firmware_action_opens_the_wizard_of_the_open_screen_data() {
        return [{ tag: "control window closed", control: false }, { tag: "control window open", control: true }]
    }
    function test_update_firmware_action_opens_the_wizard_of_the_open_screen(data) {
        var w = firmwareWizards(data.control)
        sm.connected = true
        verify(win.actions.updateFirmware.enabled)
        win.actions.updateFirmware.trigger()
        waitForWizardPage(w.wanted, 0)
        verify(!w.other.running)
        w.wanted.reject()
        tryCompare(w.wanted, "running", false)
    }
    // The prompt for old firmware shows once in the run, whichever copy
    // showed it or ran an update before.
    function test_old_firmware_prompt_shows_once_across_both_wizards_data() {
        return [{ tag: "prompt cancelled", update: false }, { tag: "update run", update: true }]
    }
    function test_old_firmware_prompt_shows_once_across_both_wizards(data) {
        var w = firmwareWizards(true)
        if (data.update) {
            sm.connected = true
            win.actions.updateFirmware.trigger()
            waitForWizardPage(w.wanted, 0)
            Mill.firmwareFlasher.readyToFlash = true
            clickIn(w.wanted, "startButton")
            waitForWizardPage(w.wanted, 2)
            Mill.firmwareFlasher.success()
            waitForWizardPage(w.wanted, 4)
            w.wanted.accept()
        } else {
            Mill.outOfDateFirmware = true
            waitForWizardPage(w.wanted, 0)
            w.wanted.reject()
        }
        tryCompare(w.wanted, "running", false)
        firmwareWizards(false)
        Mill.outOfDateFirmware = false
        Mill.outOfDateFirmware = true
        verify(!w.other.running)
        verify(!w.wanted.running)
        verify(w.other.outOfDateVersionChecked)
    }

    // Files.
    function test_workspace_reset_removes_every_plan_then_imports_once() {
        Document.plans.items = [plan({}), plan({}), plan({})]
        Document.needsWorkspaceResetConfirmed("file:///jobs/old.kxp")
        var dialog = find("workspaceClearConfirmation")
        tryCompare(dialog, "opened", true)
        dialog.accept()
        compare(Document.plans.count, 0)
        compare(Document.imported, ["file:///jobs/old.kxp"])
        verify(!dialog.visible)
    }
    function test_project_query_buttons_data() {
        return [
            { tag: "cancel", button: "kxpCancel", stock: [], imported: [] },
            { tag: "plans only", button: "kxpPlansOnly", stock: [false], imported: ["file:///jobs/a.kxp"] },
            { tag: "plans and stock", button: "kxpPlansAndStock", stock: [true], imported: ["file:///jobs/a.kxp"] }
        ]
    }
    function test_project_query_buttons(data) {
        win.openChosenFile("file:///jobs/a.kxp")
        var dialog = find("kxpQueryDialog")
        tryCompare(dialog, "opened", true)
        click(data.button)
        compare(Document.useProjectStockCalls, data.stock)
        compare(Document.imported, data.imported)
        tryCompare(dialog, "visible", false)
    }
    function test_chosen_files_data() {
        return [
            { tag: "design file", url: "file:///d/part.nc", control: false, asks: false, stock: [], imported: ["file:///d/part.nc"] },
            { tag: "upper-case project ending", url: "file:///d/job.KXP", control: false, asks: false, stock: [], imported: ["file:///d/job.KXP"] },
            { tag: "project, control window closed", url: "file:///d/job.kxp", control: false, asks: true, stock: [], imported: [] },
            { tag: "project, control window open", url: "file:///d/job.kxp", control: true, asks: false, stock: [true], imported: ["file:///d/job.kxp"] }
        ]
    }
    function test_chosen_files(data) {
        find("controlWindow").visible = data.control
        win.openChosenFile(data.url)
        wait(0)
        compare(find("kxpQueryDialog").visible, data.asks)
        compare(Document.useProjectStockCalls, data.stock)
        compare(Document.imported, data.imported)
    }
    function test_recent_entries_data() {
        return [
            { tag: "file", url: "file:///d/part.nc", isDir: false, asks: false, imported: ["file:///d/part.nc"] },
            { tag: "project, even with the control window open", url: "file:///d/job.kxp", isDir: false,
              control: true, asks: true, imported: [] }
        ]
    }
    function test_recent_entries(data) {
        find("controlWindow").visible = data.control === true
        find("estimatePanel").selected(data.url, data.url.substring(7), data.isDir)
        wait(0)
        compare(find("kxpQueryDialog").visible, data.asks)
        compare(Document.imported, data.imported)
    }
    function test_recent_file_that_is_gone_keeps_its_name_without_icon() {
        var path = TestSupport.tempPath("gone-part.nc")
        var row = Qt.createComponent("../../../../qrc2/qml/ORecentsDelegate.qml").createObject(testCase, {
            rowFileUrl: Dir.localPathToUrl(path), rowFilePath: path, rowFileName: "gone-part.nc" })
        var icon = TestSupport.find(row, "recentIcon")
        tryVerify(function() { return icon.status !== Image.Loading })
        compare(icon.status, Image.Null)
        compare(TestSupport.find(row, "recentName").text, "gone-part.nc")
        row.destroy()
    }
    function test_recent_folder_opens_the_file_dialog_there() {
        var folder = TestSupport.tempPath("")
        var dialog = find("fileDialog")
        find("estimatePanel").selected(Dir.localPathToUrl(folder), folder, true)
        compare(String(dialog.folder), String(Dir.localPathToUrl(folder)))
        compare(dialog.selectExisting, true)
        tryCompare(dialog, "visible", true)
        dialog.close()
        compare(Document.imported, [], "cancelling changes nothing")
    }
    function test_unreadable_file_is_reported() {
        Document.planFatalLoadError("The file (file:///d/gone.nc) does not exist")
        var dialog = find("fileErrorDialog")
        tryCompare(dialog, "opened", true)
        compare(dialog.text, "The file (file:///d/gone.nc) does not exist")
    }
    function test_file_setup_next_needs_a_plan_with_a_tool() {
        click("estimate")
        compare(find("estimateNext").enabled, false)
        compare(find("estimateNextHeldBy").visible, false)
        // A plan refused with nothing to choose a tool for says so beside NEXT.
        Document.plans.items = [plan({ name: "notes.nc", readyToCut: false,
                                       messages: { failures: [{ message: "The file contains no millable data" }] } })]
        compare(find("estimateNext").enabled, false)
        var heldBy = find("estimateNextHeldBy")
        tryCompare(heldBy, "text", "\u201cnotes.nc\u201d cannot be milled: The file contains no millable data")
        verify(heldBy.visible)
        // Refused and without a tool: the refusal, not the tool.
        Document.plans.items = [plan({ name: "R_g92.nc", readyToCut: false,
                                       messages: { failures: [{ message: "Milling tool(s) not selected" },
                                                              { message: "Line 3 was skipped." }] } })]
        tryCompare(find("estimateNextHeldBy"), "text", "\u201cR_g92.nc\u201d cannot be milled: Line 3 was skipped.")
    }

    // Settings.
    function test_settings_follow_ctrl_u() {
        click("settings")
        verify(find("unitsMM").checked)
        win.requestActivate()
        tryCompare(win, "active", true)
        TestSupport.keyClick(win, Qt.Key_U, Qt.ControlModifier)
        compare(Settings.unitsInMM, false)
        verify(find("unitsInches").checked)
        verify(!find("unitsMM").checked)
        click("unitsMM")
        compare(Settings.unitsInMM, true)
        win.actions.toggleUnits.trigger()
        verify(find("unitsInches").checked)
        Settings.unitsInMM = true
    }
    function test_machine_type_buttons() {
        click("settings")
        Mill.machineState.connected = true
        compare([0, 1, 2].map(function(i) { return find("machineType_" + i).enabled }), [false, false, false])
        Mill.machineState.connected = false
        Mill.millSetup.millVersionCalls = []
        click("machineType_1")
        var dialog = find("machineTypeRestartDialog")
        tryCompare(dialog, "opened", true)
        compare(Mill.millSetup.millVersionCalls, [], "asked before it is changed")
        verify(dialog.text.indexOf("Korvex Tools Bench CNC Milling Machine.") >= 0, dialog.text)
        dialog.reject()
        tryCompare(dialog, "visible", false)
        compare(Mill.millSetup.millVersionCalls, [], "cancel changes nothing")
    }
    // OK keeps the type it was asked about, then quits for the restart.
    function test_machine_type_saved_on_ok_data() {
        return [{ tag: "PCB mill", index: 0 }, { tag: "Ardentyl", index: 2 }]
    }
    function test_machine_type_saved_on_ok(data) {
        click("settings")
        Mill.millSetup.millVersionCalls = []
        click("machineType_1")
        var dialog = find("machineTypeRestartDialog")
        tryCompare(dialog, "opened", true)
        dialog.reject()
        tryCompare(dialog, "visible", false)
        // OK quits as the close button does; the window is kept open here
        // for the tests that follow.
        var closes = 0
        function keepOpen(close) { ++closes; close.accepted = false }
        win.closing.connect(keepOpen)
        click("machineType_" + data.index)
        tryCompare(dialog, "opened", true)
        dialog.accept()
        tryCompare(dialog, "visible", false)
        win.closing.disconnect(keepOpen)
        compare(Mill.millSetup.millVersionCalls, [data.index])
        compare(closes, 1)
    }
    function test_about_times() {
        var about = find("aboutDialog")
        Mill.totalMilledTime = 36000
        Mill.configuration.lastMaintenanceTime = -1
        compare(find("totalTimeLine").text, "Total milling time since last update: 0010:00:00")
        compare(find("maintenanceTimeLine").text, "Most recent maintenance time: None recorded")
        compare(find("firmwareLine").text, "Firmware: No machine detected , ")
        Mill.totalMilledTime = 0
    }

    // Texts the user reads name the product and are spelt right.
    function test_user_texts_data() {
        return [
            { tag: "model change", name: "relaunchForHWChange", property: "text",
              part: "then restart the Korvex Tools application." },
            { tag: "model change, bed in use", name: "relaunchForHWChange", property: "text",
              part: "Its bed, travel and visualization are in use already: jobs are placed and cut for it." },
            { tag: "corner probing", name: "rectangularOuterCorner", property: "descText",
              part: "Probe an outer corner of a rectangular feature" },
            { tag: "screen mount", name: "rotateScreenMountLabel", property: "text", part: "Rotate Screen Mount:" }
        ]
    }
    function test_user_texts(data) {
        var item = findChild(win, data.name)
        verify(item, data.name)
        var text = String(item[data.property])
        verify(text.indexOf(data.part) >= 0, text)
    }

    // The stock question's three buttons stand on one line, inside the dialog.
    function test_stock_question_buttons_stand_in_one_row() {
        var dialog = find("kxpQueryDialog")
        dialog.open()
        tryCompare(dialog, "opened", true)
        var names = ["kxpCancel", "kxpPlansOnly", "kxpPlansAndStock"]
        var tops = names.map(function(name) { var b = find(name); return b.mapToItem(null, 0, 0).y })
        var bottoms = names.map(function(name) { var b = find(name); return b.mapToItem(null, 0, b.height).y })
        compare(tops[1], tops[0])
        compare(tops[2], tops[0])
        compare(bottoms[2], bottoms[0])
        // Inside the dialog, with its padding below.
        var bottom = dialog.background.mapToItem(null, 0, dialog.background.height).y
        verify(bottoms[2] <= bottom - dialog.dialogPadding, bottoms[2] + " above " + bottom)
    }

    // The position readout and the installed tool lie on backings dark and
    // opaque enough that toolpaths behind them never drown white text.
    function test_readouts_over_the_view_have_backings_data() {
        return [
            {tag: "position", backing: "droBacking", texts: ["droX", "droY", "droZ", "droCaption"]},
            {tag: "installed tool", backing: "installedToolBacking", texts: ["installedTool"]},
        ]
    }
    function test_readouts_over_the_view_have_backings(data) {
        click("estimate")
        var backing = find(data.backing)
        verify(backing, data.backing)
        tryVerify(function() { return backing.visible && backing.width > 0 })
        verify(backing.color.a >= 0.75, "opaque enough: " + backing.color.a)
        verify(Math.max(backing.color.r, backing.color.g, backing.color.b) <= 0.15, "dark: " + backing.color)
        var b = backing.mapToItem(null, 0, 0)
        data.texts.forEach(function(name) {
            var text = find(name)
            verify(text.visible && text.width > 0, name)
            var t = text.mapToItem(null, 0, 0)
            verify(t.x >= b.x && t.y >= b.y && t.x + text.width <= b.x + backing.width
                   && t.y + text.height <= b.y + backing.height, name + " lies on its backing")
        })
    }

    // A window that is open but covered by the main window is brought
    // forward, never hidden, and one that shows comes to the front.
    // In front: the window the keys go to.
    function inFront(window) { return window.visible && window.contentItem.activeFocus }
    function coverWithMainWindow(window) {
        win.requestActivate()
        tryVerify(function() { return inFront(win) && !inFront(window) })
    }
    function test_a_firmware_wizard_that_opens_by_itself_brings_its_window_forward_data() {
        return [{ tag: "control window", control: true }, { tag: "main window", control: false }]
    }
    function test_a_firmware_wizard_that_opens_by_itself_brings_its_window_forward(data) {
        var w = firmwareWizards(data.control)
        var window = data.control ? find("controlWindow") : win
        // The main window covers the control window; the version window the main window.
        var cover = data.control ? win : find("versionUpdaterWindow")
        if (data.control) tryVerify(function() { return inFront(window) })  // as it shows
        cover.show()
        cover.raise()
        cover.requestActivate()
        tryVerify(function() { return inFront(cover) && !inFront(window) })
        Mill.firmwareFlasher.readyToFlash = true
        waitForWizardPage(w.wanted, 0)
        tryVerify(function() { return inFront(window) })
        clickIn(w.wanted, "cancelButton")
        tryCompare(w.wanted, "visible", false)
        Mill.firmwareFlasher.readyToFlash = false
        find("versionUpdaterWindow").hide()
    }
    function test_the_control_keys_bring_a_covered_control_window_forward() {
        var control = find("controlWindow")
        control.visible = true
        tryVerify(function() { return inFront(control) })
        coverWithMainWindow(control)
        win.actions.showFullScreenOrHide(control)
        tryVerify(function() { return inFront(control) })
        verify(control.visible)
        // In front, the keys hide it.
        win.actions.showFullScreenOrHide(control)
        verify(!control.visible)
    }
    function test_check_for_updates_brings_a_covered_version_window_forward() {
        var window = find("versionUpdaterWindow")
        win.actions.checkForVersionUpdates.trigger()
        tryVerify(function() { return inFront(window) })
        coverWithMainWindow(window)
        win.actions.checkForVersionUpdates.trigger()
        tryVerify(function() { return inFront(window) })
        window.hide()
    }
    function test_launch_brings_a_covered_detached_console_forward() {
        if (!win.debugConsoleShown) win.toggleDebugConsole()
        var loader = find("debugConsoleLoader")
        loader.state = "window"
        var window = find("debugConsoleWindow")
        tryVerify(function() { return inFront(window) })
        coverWithMainWindow(window)
        win.toggleDebugConsole()
        tryVerify(function() { return inFront(window) })
        verify(win.debugConsoleShown)
        // In front, LAUNCH hides it.
        win.toggleDebugConsole()
        verify(!win.debugConsoleShown)
        verify(!window.visible)
        loader.state = "popup"
        win.toggleDebugConsole()
        verify(!win.debugConsoleShown)
    }
}
