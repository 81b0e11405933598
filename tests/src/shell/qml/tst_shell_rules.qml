import QtQuick 2.11
import QtTest 1.2
import "../../../../qrc2/qml/ShellRules.js" as Rules

TestCase {
    name: "ShellRules"

    function test_durations_data() {
        return [
            { tag: "clean-up query", seconds: 3725.9, digits: 2, expected: "01:02:05" },
            { tag: "About, ten hours", seconds: 36000, digits: 4, expected: "0010:00:00" },
            { tag: "zero", seconds: 0, digits: 4, expected: "0000:00:00" },
            { tag: "longer than the width", seconds: 360000, digits: 2, expected: "100:00:00" }
        ]
    }
    function test_durations(data) {
        compare(Rules.durationText(data.seconds, data.digits), data.expected)
    }

    function test_recorded_time_of_none_reads_none_recorded() {
        compare(Rules.recordedTimeText(-1), "None recorded")
        compare(Rules.recordedTimeText(36000), "0010:00:00")
    }

    function test_a_axis_reset_data() {
        var tail = ["G28.3 A0", "G10 L20 P2 A0", "G10 L20 P1 A0", "{\"g55\":n}"]
        return [
            { tag: "725 degrees", a: 725, expected: ["G0 A720"].concat(tail) },
            { tag: "-30 degrees", a: -30, expected: ["G0 A0"].concat(tail) },
            { tag: "-400 degrees", a: -400, expected: ["G0 A-360"].concat(tail) },
            { tag: "unknown position", a: NaN, expected: [] }
        ]
    }
    function test_a_axis_reset(data) {
        compare(Rules.aAxisResetLines(data.a), data.expected)
    }

    function test_maintenance_data() {
        return [
            { tag: "20 h after", total: 100000 + 72000, last: 100000, prompt: true, due: false },
            { tag: "one second more", total: 100000 + 72001, last: 100000, prompt: true, due: true },
            { tag: "none recorded", total: 1e9, last: -1, prompt: true, due: false },
            { tag: "reminder off", total: 100000 + 72001, last: 100000, prompt: false, due: false }
        ]
    }
    function test_maintenance(data) {
        compare(Rules.maintenanceDue(data.total, data.last, data.prompt), data.due)
    }

    function test_restart_data() {
        return [
            { tag: "nothing connected", name: "", atStart: "A", expected: false },
            { tag: "Mk2 never", name: "Korvex Mk2", atStart: "A", expected: false },
            { tag: "same as at start", name: "A", atStart: "A", expected: false },
            { tag: "another model", name: "Korvex Tools Bench CNC Milling Machine", atStart: "A", expected: true }
        ]
    }
    function test_restart(data) {
        compare(Rules.restartNeeded(data.name, data.atStart), data.expected)
    }

    function test_step_labels() {
        compare([0, 1, 2].map(function(s) { return Rules.stepLabel(s, true) }), ["0.01mm", "0.1mm", "1mm"])
        compare([0, 1, 2].map(function(s) { return Rules.stepLabel(s, false) }), ["0.001in", "0.01in", "0.1in"])
    }

    function test_project_ending_is_case_sensitive() {
        verify(Rules.isProject("file:///a/job.kxp"))
        verify(!Rules.isProject("file:///a/job.KXP"))
        verify(!Rules.isProject("file:///a/job.kxm"))
    }

    function test_cut_all_data() {
        return [
            { tag: "no plans", plans: [], expected: false },
            { tag: "visible ready and hidden not ready", expected: true,
              plans: [{ visible: true, readyToCut: true }, { visible: false, readyToCut: false }] },
            { tag: "all hidden", expected: false,
              plans: [{ visible: false, readyToCut: true }, { visible: false, readyToCut: true }] },
            { tag: "a visible one not ready", expected: false,
              plans: [{ visible: true, readyToCut: true }, { visible: true, readyToCut: false }] }
        ]
    }
    function test_cut_all(data) {
        compare(Rules.canCutAll(data.plans), data.expected)
    }

    // What stands beside MILL ALL: each selected plan that holds it, why.
    function test_cut_all_held_by_data() {
        function p(name, visible, readyToCut, failure) {
            return { name: name, visible: visible, readyToCut: readyToCut, failures: failure ? [failure] : [] }
        }
        return [
            { tag: "no plans", plans: [], expected: "" },
            { tag: "selected ones ready, a hidden one refused",
              plans: [p("a.nc", true, true, ""), p("b.nc", false, false, "Line 7 was skipped.")], expected: "" },
            { tag: "none selected", plans: [p("a.nc", false, true, "")], expected: "No plan is selected for milling." },
            { tag: "refused and not ready yet",
              plans: [p("a.nc", true, false, "Line 7 was skipped."), p("b.nc", true, true, ""), p("c.svg", true, false, "")],
              expected: "\u201ca.nc\u201d cannot be milled: Line 7 was skipped.\n\u201cc.svg\u201d is not ready yet." },
            { tag: "refused without a tool, the tool's failure first",
              plans: [{ name: "R_g92.nc", visible: true, readyToCut: false,
                        failures: [Rules.toolsNotSelected, "Line 3 was skipped."] }],
              expected: "\u201cR_g92.nc\u201d cannot be milled: Line 3 was skipped." },
            { tag: "only a tool missing",
              plans: [{ name: "a.nc", visible: true, readyToCut: false, failures: [Rules.toolsNotSelected] }],
              expected: "\u201ca.nc\u201d cannot be milled: " + Rules.toolsNotSelected }
        ]
    }
    function test_cut_all_held_by(data) {
        compare(Rules.cutAllHeldBy(data.plans), data.expected)
        // Said exactly when the plans keep MILL ALL off.
        compare(data.expected === "", Rules.canCutAll(data.plans) || data.plans.length === 0)
    }

    // Why FILE SETUP's NEXT is off: a refusal before the tool it would ask for.
    function test_file_setup_next_held_by_data() {
        var tools = Rules.toolsNotSelected
        return [
            { tag: "no plans", plans: [], expected: "" },
            { tag: "a tool to choose", plans: [{ name: "a.nc", tools: 1, failures: [tools] }],
              expected: "Choose a milling tool for \u201ca.nc\u201d to go on." },
            { tag: "refused with a tool to choose",
              plans: [{ name: "a.nc", tools: 1, failures: [tools, "Line 7 was skipped."] }],
              expected: "\u201ca.nc\u201d cannot be milled: Line 7 was skipped." },
            { tag: "nothing to mill, beside another",
              plans: [{ name: "notes.nc", tools: 0, failures: ["The file contains no millable data"] },
                      { name: "b.nc", tools: 2, failures: [] }],
              expected: "\u201cnotes.nc\u201d cannot be milled: The file contains no millable data\n"
                        + "Choose a milling tool for \u201cb.nc\u201d to go on." },
            { tag: "no tools and no failure", plans: [{ name: "c.nc", tools: 0, failures: [] }],
              expected: "\u201cc.nc\u201d has nothing to mill." },
            // NEXT is on once one plan has a tool; the others are still told.
            { tag: "beside a plan with its tool, one refused and one without a tool",
              plans: [{ name: "a.nc", tools: 1, hasTool: true, failures: [] },
                      { name: "R_g92.nc", tools: 1, failures: [tools, "Line 3 was skipped."] },
                      { name: "b.nc", tools: 1, failures: [tools] }],
              expected: "\u201cR_g92.nc\u201d cannot be milled: Line 3 was skipped.\n"
                        + "Choose a milling tool for \u201cb.nc\u201d to mill it." },
            { tag: "refused with its tool", plans: [{ name: "a.nc", tools: 1, hasTool: true, failures: ["Line 3 was skipped."] }],
              expected: "\u201ca.nc\u201d cannot be milled: Line 3 was skipped." },
            { tag: "every plan with its tool", plans: [{ name: "a.nc", tools: 1, hasTool: true, failures: [] }],
              expected: "" }
        ]
    }
    function test_file_setup_next_held_by(data) {
        compare(Rules.fileSetupNextHeldBy(data.plans), data.expected)
    }

    // What "Generate All GCode..." tells of failed plans: only what their
    // cards show (visible, not out of date again), each by its name.
    function test_planning_failures_data() {
        function p(name, visible, outOfDate, failure) {
            return { name: name, visible: visible, outOfDate: outOfDate, failure: failure }
        }
        return [
            { tag: "no plans", plans: [], expected: "" },
            { tag: "none failed", plans: [p("a.gtl", true, false, ""), p("b.svg", true, true, "")], expected: "" },
            { tag: "a failed one", plans: [p("a.gtl", true, false, "Planning failed: too large")],
              expected: "\u201ca.gtl\u201d: Planning failed: too large" },
            { tag: "hidden or changed since", expected: "",
              plans: [p("a.gtl", false, false, "Planning failed: too large"),
                      p("b.gtl", true, true, "Planning failed: too large")] },
            { tag: "two failed, one generated", expected: "\u201ca.gtl\u201d: Planning failed: too large\n"
                                                        + "\u201cc.stl\u201d: Planning failed: no model",
              plans: [p("a.gtl", true, false, "Planning failed: too large"), p("b.svg", true, false, ""),
                      p("c.stl", true, false, "Planning failed: no model")] }
        ]
    }
    function test_planning_failures(data) {
        compare(Rules.planningFailures(data.plans), data.expected)
    }

    function test_jog_limit_data() {
        return [
            { tag: "0.004 below max", position: 199.996, direction: 1, atLimit: true },
            { tag: "0.006 below max", position: 199.994, direction: 1, atLimit: false },
            { tag: "0.004 above min", position: 0.004, direction: -1, atLimit: true },
            { tag: "0.006 above min", position: 0.006, direction: -1, atLimit: false }
        ]
    }
    function test_jog_limit(data) {
        compare(Rules.atLimit(data.position, 0, 200, data.direction, 0.005), data.atLimit)
    }

    function test_history_keeps_200_newest_first() {
        var history = []
        for (var i = 1; i <= 201; ++i) history = Rules.pushHistory(history, "cmd " + i, 200)
        compare(history.length, 200)
        compare(history[0], "cmd 201")
        compare(history[199], "cmd 2")
        compare(Rules.pushHistory(history, "", 200), history)
    }

    // A rotary axis turned past 1e21 degrees still gets a G-code number.
    function test_a_axis_reset_far_out() {
        compare(Rules.aAxisResetLines(1e22)[0], "G0 A10000000000000000000000")
    }

    function test_folder_of_a_chosen_file_data() {
        return [
            { tag: "in a folder", url: "file:///home/ann/boards/top.gtl", expected: "file:///home/ann/boards/" },
            { tag: "at the root", url: "file:///job.kxp", expected: "file:///" },
            { tag: "spaces kept encoded", url: "file:///home/ann/my%20jobs/a.nc", expected: "file:///home/ann/my%20jobs/" },
            { tag: "nothing chosen", url: "", expected: "" }
        ]
    }
    function test_folder_of_a_chosen_file(data) {
        compare(Rules.folderOf(data.url), data.expected)
    }
    // The dialog gives a url value, not text.
    function test_folder_of_a_url_value() {
        compare(Rules.folderOf(Qt.resolvedUrl("file:///home/ann/boards/top.gtl")), "file:///home/ann/boards/")
    }

    function test_window_placement_data() {
        return [
            { tag: "1920 x 1080: corner, maximized", screen: { virtualX: 0, virtualY: 0, width: 1920, height: 1080 },
              expected: { x: 0, y: 0, maximized: true } },
            { tag: "larger screen: at the offset", screen: { virtualX: 0, virtualY: 0, width: 2560, height: 1440 },
              expected: { x: 10, y: 55, maximized: false } },
            { tag: "exactly room for the offset", screen: { virtualX: 0, virtualY: 0, width: 1930, height: 1135 },
              expected: { x: 10, y: 55, maximized: false } },
            { tag: "second screen, too short", screen: { virtualX: 2560, virtualY: 100, width: 2560, height: 1080 },
              expected: { x: 2560, y: 100, maximized: true } }
        ]
    }
    function test_window_placement(data) {
        compare(Rules.windowPlacement(data.screen, 1920, 1080, 10, 55), data.expected)
    }

    // A 694 x 546 window; the tabs end at x 130 of the desktop.
    function test_detached_window_placement_data() {
        var screen = { virtualX: 0, virtualY: 0, width: 1920, height: 1080 }
        return [
            { tag: "where the panel stood", at: { x: 660, y: 135 }, screen: screen, expected: { x: 660, y: 135 } },
            { tag: "past the right edge: against it", at: { x: 1500, y: 135 }, screen: screen,
              expected: { x: 1226, y: 135 } },
            { tag: "past the bottom: against it", at: { x: 660, y: 700 }, screen: screen, expected: { x: 660, y: 534 } },
            { tag: "over the tabs: beside them", at: { x: 40, y: -20 }, screen: screen, expected: { x: 130, y: 0 } },
            { tag: "screen too narrow: beside the tabs", at: { x: 660, y: 135 },
              screen: { virtualX: 0, virtualY: 0, width: 720, height: 720 }, expected: { x: 130, y: 135 } },
            { tag: "second screen", at: { x: 1930, y: 135 }, screen: { virtualX: 1920, virtualY: 0, width: 1920, height: 1080 },
              expected: { x: 1930, y: 135 } }
        ]
    }
    function test_detached_window_placement(data) {
        compare(Rules.detachedWindowPlacement(data.at, 130, data.screen, 694, 546), data.expected)
    }
}
