import QtQuick 2.11
import QtQuick.Window 2.11
import QtTest 1.2
import Zentraloq 1.0
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "../../../../qrc2/qml/ContentViewRules.js" as Rules

// The 3D view page in a window of its own with the shared actions: its
// readouts over the plans, its switches, and the keyboard commands that
// reach the view through the actions.
TestCase {
    id: testCase
    name: "ContentView"
    when: windowShown

    property var plans: []
    // The render context as the page uses it.
    property QtObject ctx: QtObject {
        property bool renderEnabled: false
        property var tool: null
        property QtObject gcode: QtObject { property string errorMessage: "" }
    }

    OTheme { id: theme }
    OActions { id: actions }

    // Records what the actions ask of the view.
    QtObject {
        id: recorder
        property int currentCamera: 2
        property int previewMode: 2
        property bool highResCutPreviews: false
        property bool moved: false
        property var calls: []
        function record(call) { calls = calls.concat([call]) }
        function isCameraChanged() { return moved }
        function switchUserCamera(camera) { record("switch " + camera); currentCamera = camera }
        function resetUserCamera(camera) { record("reset " + camera); moved = false }
        function zoomDeltaAboutCenter(delta) { record("zoom " + delta) }
        function zoomToFit() { record("fit") }
    }

    Window {
        id: mainWindow
        width: 900
        height: 700
        visible: true
        property var millScene: null
        property var stateMachine: null
        property var smFlags: ({ connected: true, homed: true })
        function documentPlans() { return testCase.plans }
        function settledPlans() { return testCase.plans }

        OContentView {
            id: page
            anchors.fill: parent
        }
    }

    function plan(visible, runningTime, progress, failure) {
        return { visible: visible, runningTime: runningTime, progress: progress, planningFailure: failure }
    }

    function init() {
        plans = []
        page.isRenderEnabled = true
        mainWindow.millScene = page
    }

    function test_page_registers_itself_and_sets_the_render_switch_once() {
        compare(mainWindow.millScene, page)
        compare(ctx.renderEnabled, true)
        page.isRenderEnabled = false
        compare(ctx.renderEnabled, true)
    }

    function test_running_time_sums_the_visible_plans_only() {
        plans = [plan(true, 60, 100), plan(false, 1000, 100), plan(true, 30.5, 100)]
        compare(page.totalRuntime, 90.5)
        compare(Rules.totalRuntime([]), 0)
    }

    // A plan that failed to plan has no time: the estimate shows dashes, not
    // the time of the others as if it were the whole job. A G-code plan has
    // no failure property at all.
    function test_estimate_is_dashes_while_a_visible_plan_failed_data() {
        return [
            { tag: "all planned", plans: [plan(true, 3725, 100, ""), plan(true, 0, 100)], shown: "01:02:05" },
            { tag: "one failed", plans: [plan(true, 3725, 100, ""), plan(true, 0, 100, "Planning failed: x")],
              shown: "--:--:--" },
            { tag: "the failed one hidden", plans: [plan(true, 3725, 100), plan(false, 0, 100, "Planning failed: x")],
              shown: "01:02:05" },
            { tag: "nothing open", plans: [], shown: "00:00:00" }
        ]
    }
    function test_estimate_is_dashes_while_a_visible_plan_failed(data) {
        plans = data.plans
        var label = findChild(page, "millingTime")
        var texts = []
        for (var i = 0; i < label.children.length; ++i) texts.push(label.children[i].text)
        compare(texts.join(""), data.shown)
    }

    function test_no_plans_is_finished_and_idle() {
        compare(page.planProgressPercent, 100)
        compare(page.plansInProgress, false)
        compare(findChild(page, "planningBusy").running, false)
        compare(findChild(page, "planningPercent").visible, false)
    }

    function test_progress_data() {
        return [
            { tag: "one at 40", plans: [plan(true, 0, 40), plan(true, 0, 100)], busy: true, percent: 40 },
            { tag: "one at 0 and one in progress", plans: [plan(true, 0, 0), plan(true, 0, 70)], busy: true,
              percent: 0 },
            { tag: "only one at 0", plans: [plan(true, 0, 0)], busy: false, percent: 0 },
            { tag: "all done", plans: [plan(true, 0, 100), plan(false, 0, 100)], busy: false, percent: 100 }
        ]
    }
    function test_progress(data) {
        plans = data.plans
        compare(page.plansInProgress, data.busy)
        compare(page.planProgressPercent, data.percent)
        compare(findChild(page, "planningBusy").running, data.busy)
        if (data.busy) compare(findChild(page, "planningPercent").text, data.percent + "%")
    }

    function test_status_line_data() {
        return [
            { tag: "all known", hw: "Mk3", fw: "101.02", expected: "2.6.2 / Mk3 / FW:101.02" },
            { tag: "no firmware yet", hw: "Mk3", fw: "", expected: "2.6.2 / Mk3" },
            { tag: "nothing connected", hw: "", fw: "", expected: "2.6.2" }
        ]
    }
    function test_status_line(data) {
        compare(Rules.statusLine("2.6.2", data.hw, data.fw), data.expected)
    }

    function test_render_switch_off_shows_the_grey_cover_and_hides_the_button_boxes() {
        compare(findChild(page, "renderCover").visible, false)
        compare(findChild(page, "cameraBox").visible, true)
        mouseClick(findChild(page, "renderButton"))
        compare(page.isRenderEnabled, false)
        compare(findChild(page, "renderCover").visible, true)
        compare(String(findChild(page, "renderCover").color), "#808080")
        compare(findChild(page, "cameraBox").visible, false)
        compare(findChild(page, "previewBox").visible, false)
        compare(ctx.renderEnabled, true)
        mouseClick(findChild(page, "renderButton"))
        compare(page.isRenderEnabled, true)
    }

    function test_keyboard_reaches_the_view_actions() {
        mainWindow.millScene = recorder
        recorder.calls = []
        recorder.moved = false
        tryCompare(mainWindow, "active", true)
        var keys = [Qt.Key_0, Qt.Key_1, Qt.Key_2, Qt.Key_3, Qt.Key_4, Qt.Key_5, Qt.Key_6, Qt.Key_9]
        var modes = []
        keys.forEach(function(key) {
            TestSupport.keyClick(mainWindow, key, Qt.ControlModifier)
            modes.push(recorder.previewMode)
        })
        compare(recorder.calls, ["fit", "switch 0", "switch 1", "switch 2"])
        compare(modes.slice(4, 7), [2, 0, 1])
        compare(recorder.highResCutPreviews, true)
        // A second click on the active camera puts it back.
        recorder.moved = true
        TestSupport.keyClick(mainWindow, Qt.Key_3, Qt.ControlModifier)
        compare(recorder.calls.slice(4), ["reset 2"])
    }

    function rectOf(item) {
        var p = item.mapToItem(page, 0, 0)
        return Qt.rect(p.x, p.y, item.width, item.height)
    }
    function overlaps(a, b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height
    }

    // Without a machine the condition banner and the controller's error sit
    // centred at the bottom, above the status line, and leave the milling
    // time row, its busy indicator and percentage in sight.
    function test_banners_sit_above_the_status_line_clear_of_the_milling_time() {
        plans = [plan(true, 60, 40)]
        mainWindow.smFlags = { connected: false }
        ctx.gcode.errorMessage = "bad"
        var warning = findChild(page, "machineWarning")
        var error = findChild(page, "machineError")
        tryCompare(warning, "visible", true)
        tryCompare(warning, "opacity", 1)
        compare(error.visible, true)
        compare(warning.text, "Machine Disconnected")
        var status = rectOf(findChild(page, "statusLine"))
        var time = rectOf(findChild(page, "millingTimeRow"))
        var percent = findChild(page, "planningPercent")
        compare(percent.visible, true)
        var w = rectOf(warning), e = rectOf(error)
        compare(w.x, 20)
        compare(page.width - w.x - w.width, 20)
        compare(e.y, w.y + w.height + 20)
        compare(e.y + e.height, status.y - 20)
        verify(time.width > 0)
        for (var i = 0; i < 2; i++) {
            var banner = [w, e][i]
            verify(!overlaps(banner, time), "a banner covers the milling time row")
            verify(!overlaps(banner, rectOf(percent)), "a banner covers the planning percentage")
            verify(!overlaps(banner, rectOf(findChild(page, "planningBusy"))), "a banner covers the busy indicator")
        }
        // Right of what covers the view's left part.
        page.coveredLeft = 300
        compare(rectOf(warning).x, 320)
        page.coveredLeft = 0
        ctx.gcode.errorMessage = ""
        mainWindow.smFlags = { connected: true, homed: true }
        tryCompare(warning, "visible", false)
    }
}
