import QtQuick 2.11
import QtTest 1.2
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "../../../../qrc2/qml/MachineRules.js" as MachineRules

// The machine pages' decisions from tables: readouts, captions, the status
// grid, the banner, homing and rapid variables.
TestCase {
    id: testCase
    name: "MachineRules"

    OTheme { id: theme }
    ODROLabel { id: label }
    OMachineWarning { id: warning }
    OMachineError { id: errorBanner }

    function init() { Settings.unitsInMM = true }

    function test_droLabel_data() {
        return [
            { tag: "unknown", raw: NaN, mm: true, noConversion: false, unit: "", text: "\u2013 \u2013 \u2013 mm Z" },
            { tag: "millimetres", raw: 12.345, mm: true, noConversion: false, unit: "", text: "12.35mm Z" },
            { tag: "inch", raw: 25.4, mm: false, noConversion: false, unit: "", text: "1.000in Z" },
            { tag: "degrees in inch mode", raw: 90.5, mm: false, noConversion: true, unit: "\u00b0", text: "90.50\u00b0 Z" },
            { tag: "unknown degrees", raw: NaN, mm: false, noConversion: true, unit: "\u00b0", text: "\u2013 \u2013 \u2013 \u00b0 Z" }
        ]
    }
    function test_droLabel(data) {
        Settings.unitsInMM = data.mm
        label.label = "Z"
        label.unitoverride = data.unit
        label.noConversion = data.noConversion
        label.rawValue = data.raw
        compare(label.text, data.text)
    }

    function test_displayedPosition_data() {
        var stock = function(right, back) {
            return { anchoredRight: right, anchoredBack: back, offset: { x: 10, y: 20, z: 1 }, size: { x: 50, y: 40, z: 6 } }
        }
        var spans = { leftRight: 200, frontBack: 150 }
        var mpos = { x: 100, y: 80, z: -30 }
        var fix = { x: 5, y: 7, z: 0 }
        return [
            { tag: "bed-relative", stock: stock(false, false), rel: false, valid: true, x: 95, y: 73, z: -5 },
            { tag: "no tool offset", stock: stock(false, false), rel: false, valid: false, x: 95, y: 73, z: NaN },
            { tag: "stock front-left", stock: stock(false, false), rel: true, valid: true, x: 85, y: 53, z: -12 },
            // Anchored right: the zero is at the stock's left edge, 200 - 10 - 50 = 140 from the left.
            { tag: "stock right and back", stock: stock(true, true), rel: true, valid: true, x: -45, y: -17, z: -12 }
        ].map(function(c) { c.mpos = mpos; c.fix = fix; c.spans = spans; return c })
    }
    function test_displayedPosition(data) {
        var p = MachineRules.displayedPosition(data.mpos, data.fix, data.stock, data.rel, data.spans, data.valid, 25)
        compare(p.x, data.x)
        compare(p.y, data.y)
        if (isNaN(data.z)) verify(isNaN(p.z))
        else compare(p.z, data.z)
    }

    function test_frameCaption_data() {
        return [
            { tag: "spoilboard", name: "spoilboard", rel: false, panel: false, text: "bed-relative" },
            { tag: "spoilboard on the panel", name: "spoilboard", rel: false, panel: true, text: "(bed-relative)" },
            { tag: "bracket", name: "bracket", rel: false, panel: true, text: "bracket-relative" },
            { tag: "stock", name: "bracket", rel: true, panel: false, text: "stock-origin-relative" },
            { tag: "stock on the panel", name: "bracket", rel: true, panel: true, text: "(stock-origin-relative)" }
        ]
    }
    function test_frameCaption(data) {
        compare(MachineRules.frameCaption(data.name, data.rel, data.panel), data.text)
    }

    function test_statusTexts() {
        compare(MachineRules.feedrateText(500, 1.2, 1, true), "500*1.2mm/min  (Fn)")
        compare(MachineRules.feedrateText(500, 1.0, 1, false), "500in/min  (Fn)")
        compare(MachineRules.feedrateText(2, 1.0, 0, true), "1/2min  (Fn)")
        compare(MachineRules.feedrateText(0.1, 1.0, 2, true), "0.1mm/rev  (Fn)")
        compare(MachineRules.spindleModeText(0), "spindle-off  (M5)")
        compare(MachineRules.spindleModeText(1), "spindle-ccw  (M4)")
        compare(MachineRules.spindleModeText(2), "spindle-cw  (M3)")
        compare(MachineRules.workOffsetText(1), "(G55)")
        compare(MachineRules.spindleSpeedText(12000, 0.5), "12000*0.5rpm  (Sn)")
        compare(MachineRules.distanceModeText(true), "inc (G91)")
        compare(MachineRules.feedrateModeText(1), "units/min (G94)")
        compare(MachineRules.planeText(2), "yz (G19)")
        compare(MachineRules.pathModeText(1), "exact (G61.1)")
        compare(MachineRules.unitsText(false), "inch (G20)")
        compare(MachineRules.lineNumberText(42), "#42  (Nn)")
        compare(MachineRules.bracketRotationText(true, 0.25), "0.250\u00ba")
        compare(MachineRules.bracketRotationText(false, 0.25), "n/a")
    }

    function test_bannerPriority_data() {
        return [
            { tag: "state error first", set: ["stateError", "disconnected", "estop"], text: "Oops! Korvex Tools made a mistake. Recovering..." },
            { tag: "disconnected over the rest", set: ["disconnected", "estop", "windowOut", "unhomed"], text: "Machine Disconnected" },
            { tag: "estop", set: ["estop", "windowOut"], text: "Emergency Stop Button Pressed" },
            { tag: "vfd and cover", set: ["vfdOut", "windowOut"], text: "VFD Timeout due to Safety Cover Open" },
            { tag: "spindle drive", set: ["vfdOut2", "unhomed"], text: "Spindle Drive Fault" },
            { tag: "cover", set: ["windowOut", "unhomed"], text: "Safety Cover is Open" },
            { tag: "paused", set: ["jobPaused"], text: "Job Paused" }
        ]
    }
    function test_bannerPriority(data) {
        var inputs = ["disconnected", "initializing", "estop", "windowOut", "vfdOut", "vfdOut2", "escRebooting",
                      "stateError", "unhomed", "jobPaused"]
        inputs.forEach(function(name) { warning[name] = false })
        data.set.forEach(function(name) { warning[name] = true })
        compare(warning.text, data.text)
        verify(warning.anyCondition)
    }

    // The job page's words for a hold the controller made: the cause the
    // flags showed when it began, the drive's timeout with the cover first.
    function test_controllerHoldText_data() {
        return [
            { tag: "cover and drive timeout", c: { vfdOut: true, windowOut: true },
              cause: "the safety cover was opened and the spindle drive timed out" },
            { tag: "drive timeout", c: { vfdOut: true, vfdOut2: true }, cause: "the spindle drive stopped answering" },
            { tag: "drive fault", c: { vfdOut2: true, windowOut: true }, cause: "the spindle drive reported a fault" },
            { tag: "cover", c: { windowOut: true, escRebooting: true }, cause: "the safety cover was opened" },
            { tag: "spindle controller", c: { escRebooting: true }, cause: "the spindle controller restarted" },
            { tag: "no flag", c: {}, cause: "the machine's feed hold was pressed" }
        ]
    }
    function test_controllerHoldText(data) {
        compare(MachineRules.controllerHoldText(data.c),
                "The machine holds the job: " + data.cause + ". It goes on when you resume it.")
    }

    function test_bannerKeepsItsTextWhileFading() {
        ["disconnected", "initializing", "estop", "windowOut", "vfdOut", "vfdOut2", "escRebooting", "stateError",
         "unhomed", "jobPaused"].forEach(function(name) { warning[name] = false })
        tryCompare(warning, "visible", false)
        warning.windowOut = true
        compare(warning.text, "Safety Cover is Open")
        tryCompare(warning, "opacity", 1)
        warning.windowOut = false
        compare(warning.text, "Safety Cover is Open")
        tryCompare(warning, "visible", false)
        compare(warning.text, "Safety Cover is Open")
    }

    function test_homingVarsRefuseUnknownLimits() {
        compare(MachineRules.homingVars({ min: { x: 0, y: 0, z: -60.5 }, max: { x: 146, y: 119.5, z: 0 } }),
                { xmax: "147.000", ymax: "120.500", zmin: "-61.500" })
        compare(MachineRules.homingVars({ min: { x: NaN, y: NaN, z: NaN }, max: { x: NaN, y: NaN, z: NaN } }), null)
        compare(MachineRules.homingVars({ min: { x: 0, y: 0, z: -Infinity }, max: { x: 1, y: 1, z: 0 } }), null)
    }

    function test_rapidTargets() {
        compare(MachineRules.axisWord("A", 0), "A0.000")
        compare(MachineRules.axisWord("X", NaN), "")
        compare(MachineRules.axisWord("Y", 1e-7), "Y0.000")
        compare(MachineRules.axisWord("A", MachineRules.aAxisHomeTarget(359.5)), "A0.000")
        compare(MachineRules.axisWord("A", MachineRules.aAxisHomeTarget(360.2)), "A360.000")
        compare(MachineRules.aAxisHomeTarget(725), 720)
        compare(MachineRules.aAxisHomeTarget(-725), -720)
        var limits = { min: { x: 0, y: 0, z: -60 }, max: { x: 146, y: 120, z: 0 } }
        var mpos = { x: 30, y: 40, z: -10 }
        compare(MachineRules.loadingTarget(limits, mpos, true, true, false), { x: 73, y: 115 })
        compare(MachineRules.loadingTarget(limits, mpos, false, true, false), { x: 30, y: 78 })
        compare(MachineRules.loadingTarget(limits, mpos, false, true, true), { x: 30, y: 115 })
        compare(MachineRules.loadingTarget(limits, mpos, false, false, false), { x: 30, y: 115 })
        verify(!MachineRules.rapidNeeded({ x: 30, y: 40.0005, a: NaN }, { x: 30, y: 40, z: 0.0002, a: 5 }))
        verify(MachineRules.rapidNeeded({ x: 30, y: 40, a: NaN }, { x: 30, y: 40, z: -1, a: 5 }))
        verify(MachineRules.rapidNeeded({ x: NaN, y: NaN, a: 0 }, { x: 30, y: 40, z: 0, a: 5 }))
    }

    function test_jogSteps() {
        compare(MachineRules.jogStepMm(1, false, "x"), 0.254)
        compare(MachineRules.jogStepMm(2, false, "y"), 2.54)
        compare(MachineRules.jogStepMm(0, true, "z"), 0.01)
        compare(MachineRules.jogStepMm(1, false, "a"), 0.1)
    }

    function test_errorBannerShowsTheMessageAsItIs() {
        Mill.gcodeState.errorMessage = "Bad word \"G1 X<b>\" at line 3"
        compare(findChild(errorBanner, "machineErrorText").text, "Mill Error: \"Bad word \"G1 X<b>\" at line 3\"")
        compare(findChild(errorBanner, "machineErrorText").textFormat, Text.PlainText)
        Mill.gcodeState.errorMessage = ""
        compare(errorBanner.message, "")
    }
    // A notice of what the user did reads as itself, in another colour
    // than an error; an error arriving meanwhile is shown first.
    function test_errorBannerShowsANoticeAsNoError() {
        var text = findChild(errorBanner, "machineErrorText")
        Mill.gcodeState.notice = "Probing was cancelled; nothing was changed."
        compare(errorBanner.message, "Probing was cancelled; nothing was changed.")
        compare(errorBanner.isError, false)
        compare(text.text, "Probing was cancelled; nothing was changed.")
        verify(!Qt.colorEqual(errorBanner.color, theme.ourRed), String(errorBanner.color))
        Mill.gcodeState.errorMessage = "Bad word \"G1 X<b>\" at line 3"
        compare(errorBanner.isError, true)
        compare(text.text, "Mill Error: \"Bad word \"G1 X<b>\" at line 3\"")
        verify(Qt.colorEqual(errorBanner.color, theme.ourRed), String(errorBanner.color))
        Mill.gcodeState.errorMessage = ""
        Mill.gcodeState.notice = ""
        compare(errorBanner.message, "")
    }

    function test_touchOffStops_data() {
        return [
            { tag: "large model", minZ: -215, collet: -150, short: false, slow: -215, medium: -98, fast: -48 },
            { tag: "circuit-board or small model", minZ: -60.5, collet: -150, short: true, slow: -60.5, medium: -116, fast: -103.3 },
            { tag: "unknown collet offset", minZ: -60.5, collet: NaN, short: true, none: true },
            { tag: "unknown limits", minZ: Infinity, collet: -150, short: false, none: true }
        ]
    }
    function test_touchOffStops(data) {
        var stops = MachineRules.touchOffStops(data.minZ, data.collet, data.short)
        if (data.none) {
            compare(stops, null)
            return
        }
        compare(stops.slow, data.slow)
        fuzzyCompare(stops.medium, data.medium, 1e-9)
        fuzzyCompare(stops.fast, data.fast, 1e-9)
        // From Z 0 the fast pass moves to its stop, the medium one between the stops.
        fuzzyCompare(stops.medium - stops.fast, data.short ? -12.7 : -50, 1e-9)
    }

    function test_overrideLines_data() {
        return [
            { tag: "above 100 %", value: 1.5, lines: ["{\"fro\":1.500}", "{\"tro\":1.0}"] },
            { tag: "below", value: 0.85, lines: ["{\"fro\":0.850}", "{\"tro\":0.850}"] },
            { tag: "exactly 100 %", value: 1.0, lines: ["{\"fro\":1.000}", "{\"tro\":1.000}"] }
        ]
    }
    function test_overrideLines(data) {
        compare(MachineRules.feedOverrideLines(data.value), data.lines)
        compare(MachineRules.spindleOverrideLines(data.value), ["{\"spo\":" + data.value.toFixed(3) + "}"])
    }

    function test_jobProgress() {
        compare(MachineRules.jobProgress(5, 0), 0)
        compare(MachineRules.jobProgress(25, 100), 0.25)
        compare(MachineRules.jobProgress(140, 100), 1)
    }

    function test_jobProblem_data() {
        var tool = { name: "1/8in flat end mill" }
        var plan = function(count, rows) { return { name: "board.nc", workplanCount: count, tools: rows } }
        var row = function(label, optional, t, inLibrary) {
            return { label: label, optional: optional, tool: t, inLibrary: inLibrary }
        }
        return [
            { tag: "runs", plans: [plan(2, [row("T1", false, tool, true)])], text: "" },
            { tag: "nothing chosen", plans: [], text: "There is nothing to cut: no plan was chosen." },
            { tag: "no toolpaths", plans: [plan(0, [])], text: "There is nothing to cut: the chosen plans hold no toolpaths." },
            { tag: "unmapped tool", plans: [plan(1, [row("T2", false, null, false)])],
              text: "The plan \u201cboard.nc\u201d has no tool chosen for T2. Choose one in its tool list, then start again." },
            { tag: "tool missing from the library", plans: [plan(1, [row("T1", false, tool, false)])],
              text: "The plan \u201cboard.nc\u201d needs the tool \u201c1/8in flat end mill\u201d, which is not in the tool library. Choose another tool, then start again." },
            // A generated plan's slots: only the first is required.
            { tag: "optional slots left empty",
              plans: [plan(3, [row("Tool 1", false, tool, true), row("Tool 2", true, null, false), row("Tool 3", true, null, false)])],
              text: "" },
            { tag: "required slot empty, named as in the tool list",
              plans: [plan(3, [row("Tool 1", false, null, false), row("Tool 2", true, tool, true), row("Tool 3", true, null, false)])],
              text: "The plan \u201cboard.nc\u201d has no tool chosen for Tool 1. Choose one in its tool list, then start again." },
            { tag: "optional slot with a tool missing from the library",
              plans: [plan(3, [row("Tool 1", false, tool, true), row("Tool 2", true, tool, false), row("Tool 3", true, null, false)])],
              text: "The plan \u201cboard.nc\u201d needs the tool \u201c1/8in flat end mill\u201d, which is not in the tool library. Choose another tool, then start again." }
        ]
    }
    function test_jobProblem(data) {
        compare(MachineRules.jobProblem(data.plans), data.text)
    }

    // Moves the pages write stay in fixed notation at any size, where
    // toFixed itself writes "1e+21".
    function test_gcodeNumberNeverInExponentForm_data() {
        return [
            { tag: "thousandths", value: 12.5, decimals: 3, text: "12.500" },
            { tag: "below a thousandth", value: -1e-7, decimals: 3, text: "-0.000" },
            { tag: "1e21", value: 1e21, decimals: 3, text: "1000000000000000000000.000" },
            { tag: "-2.5e22 whole", value: -2.5e22, decimals: 0, text: "-25000000000000000000000" }
        ]
    }
    function test_gcodeNumberNeverInExponentForm(data) {
        compare(MachineRules.gcodeNumber(data.value, data.decimals), data.text)
        compare(MachineRules.axisWord("X", data.value), "X" + MachineRules.gcodeNumber(data.value, 3))
        compare(/e/i.test(MachineRules.axisWord("X", data.value)), false)
        var vars = MachineRules.homingVars({ min: { x: 0, y: 0, z: -data.value }, max: { x: data.value, y: 1, z: 0 } })
        compare(/e/i.test(vars.xmax + vars.ymax + vars.zmin), false)
    }

    // A plan that cannot be cut (its program names several work offsets) is
    // refused with its own sentence, after the tools and the toolpaths.
    function test_jobProblemOfAFailingPlan_data() {
        var tool = { name: "1/8in flat end mill" }
        var offsets = "The program selects more than one work offset (G54, G56), but a job cuts only where its plan is placed."
        var plan = function(rows, failures) {
            return { name: "fixtures.nc", workplanCount: 2, tools: rows, failures: failures }
        }
        return [
            { tag: "no failure", plans: [plan([{ label: "T1", optional: false, tool: tool, inLibrary: true }], [])], text: "" },
            { tag: "several work offsets", plans: [plan([{ label: "T1", optional: false, tool: tool, inLibrary: true }], [offsets])],
              text: "The plan \u201cfixtures.nc\u201d cannot be cut. " + offsets },
            { tag: "unmapped tool first", plans: [plan([{ label: "T2", optional: false, tool: null, inLibrary: false }], [offsets])],
              text: "The plan \u201cfixtures.nc\u201d has no tool chosen for T2. Choose one in its tool list, then start again." },
            { tag: "no toolpaths first", plans: [{ name: "empty.nc", workplanCount: 0, tools: [], failures: ["no data"] }],
              text: "There is nothing to cut: the chosen plans hold no toolpaths." }
        ]
    }
    function test_jobProblemOfAFailingPlan(data) {
        compare(MachineRules.jobProblem(data.plans), data.text)
    }
}
