import QtQuick 2.11
import QtTest 1.2
import Zentraloq 1.0
import "../qml_support"
import "../qml_support/UiSteps.js" as Ui

// The conversational palette, the Advanced SVG dialog and the Gerber layer
// dialog of the real main.qml, with real Gerber plans and the document
// test double.
TestCase {
    id: testCase
    name: "PlanDialogs"
    when: windowShown

    property var win: null
    property var plans: []
    // What the dialog had done when it was answered (its own handler runs
    // first), before any timer could fire.
    property var atAnswer: null
    // Room for a popup's shadow in the window pictures.
    readonly property int shadow: 12

    Connections {
        target: testCase.win ? testCase.find("gerberFilePicker") : null
        function onAccepted() { testCase.noteAnswer() }
        function onRejected() { testCase.noteAnswer() }
    }
    // The 3D view draws the window's background itself and has the window
    // skip clearing before each frame. With the stand-in render context it
    // draws nothing, and what a closed popup left in its place stayed in
    // every later frame. A backdrop of the window's colour draws it instead.
    Component { id: stateMachineComponent; TestStateMachine {} }
    SignalSpy { id: shows; signalName: "aboutToShow" }
    Component {
        id: viewBackdrop
        Rectangle { anchors.fill: parent; z: -1 }
    }
    function noteAnswer() {
        var picker = find("gerberFilePicker")
        atAnswer = { calls: calls(), plan: picker.plan }
    }

    function initTestCase() {
        var component = Qt.createComponent("../../../../qrc2/qml/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        win = component.createObject(null)
        tryCompare(win, "visible", true)
        verify(viewBackdrop.createObject(find("millScene"), { color: win.color }))
        // A board's layer files: top, bottom and drill; no outline.
        ;["board.gtl", "board.gbl", "board.drl"].forEach(function(name) {
            verify(TestSupport.writeFile(TestSupport.tempPath(name), "%FSLAX46Y46*%\n%MOMM*%\nM02*\n"))
        })
    }
    function cleanupTestCase() { win.destroy() }
    function init() {
        atAnswer = null
        Document.reset()
        win.navigation.setCurrentPage("estimate")
    }
    function cleanup() {
        var picker = find("gerberFilePicker")
        picker.waitingPlans = []
        if (picker.visible) picker.reject()
        tryCompare(picker, "plan", null)
        tryVerify(function() { return find("gerberLayer_0") === null }, 5000, "the rows of the plan are gone")
        ;["convCamDialog", "advSVGHowtoDialog", "gerberFilePicker", "fileErrorDialog"].forEach(function(name) {
            find(name).close()
            tryCompare(find(name), "visible", false)
        })
        plans.forEach(function(p) { TestSupport.discard(p) })
        plans = []
    }

    function find(name) { return TestSupport.find(win, name) }
    function click(name) { Ui.click(testCase, find(name), name) }
    function picture(item, name) {
        var saved = false
        verify(item.grabToImage(function(result) { saved = result.saveToFile(TestSupport.screenshotPath(name)) }))
        tryVerify(function() { return saved }, 5000, name + " saved")
    }
    // A picture of the window. Within `vacant` (if given: a rectangle of the
    // window where a popup shown before lay) the view shows nothing: every
    // sample has the colour of a spot of the view that nothing covers.
    function windowPicture(name, vacant) {
        waitForRendering(win.contentItem)
        var image = grabImage(win.contentItem)
        image.save(TestSupport.screenshotPath(name))
        if (!vacant) return
        var empty = image.pixel(win.width - 400, win.height - 150)
        for (var y = Math.ceil(vacant.y); y < vacant.y + vacant.height; y += 6) {
            for (var x = Math.ceil(vacant.x); x < vacant.x + vacant.width; x += 6) {
                if (!Qt.colorEqual(image.pixel(x, y), empty))
                    fail(name + " shows something at " + x + ", " + y + ": " + image.pixel(x, y) + " instead of " + empty)
            }
        }
    }
    // The columns of the popup of that name from top to bottom (window
    // coordinates); a popup keeps its place when closed.
    function popupBand(name, top, bottom) {
        var p = find(name)
        return { x: p.x, y: top, width: p.width, height: bottom - top }
    }
    function belowViewText() {
        var text = find("installedTool")
        return text.mapToItem(win.contentItem, 0, text.height).y + shadow
    }
    function newBoard() {
        var plan = TestSupport.newPlan("OGerberPlan")
        plan.fileUrl = "file://" + TestSupport.tempPath("board.gtl")
        plans = plans.concat([plan])
        return plan
    }
    function calls() { return Document.planCalls.map(function(c) { return c.call }) }

    // Palette.
    function test_palette_offers_five_operations() {
        click("newCamButton")
        var palette = find("convCamDialog")
        tryCompare(palette, "opened", true)
        compare(palette.title, "NEW VOVARAZOVIZOZU VIR")
        var names = ["facingSpiral", "facingSingleDirection", "facingBackAndForth", "holeUsingHelixing",
                     "rectangularPocket", "slot", "text"]
        var shown = names.filter(function(n) { return find("convCam_" + n).visible })
        compare(shown, ["facingSpiral", "facingSingleDirection", "holeUsingHelixing", "rectangularPocket", "text"])
        compare(find("convCam_facingBackAndForth").text, "Surface Facing (back and forth)")
        compare(find("convCam_slot").text, "Slot")
        compare(find("convCam_slot").descText, "Make a slot from a side of your material")
        var picker = find("gerberFilePicker")
        windowPicture("palette.png",
                      popupBand("gerberFilePicker", palette.y + palette.height + shadow, picker.y + picker.height))
    }
    function test_palette_entries_ask_the_document_data() {
        return [
            { tag: "spiral facing", entry: "facingSpiral", type: OConversationalCAMPlan.FACING, facingType: 0 },
            { tag: "single-direction facing", entry: "facingSingleDirection", type: OConversationalCAMPlan.FACING,
              facingType: 1 },
            { tag: "hole", entry: "holeUsingHelixing", type: OConversationalCAMPlan.HOLE_USING_HELIXING },
            { tag: "pocket", entry: "rectangularPocket", type: OConversationalCAMPlan.RECTANGULAR_POCKET },
            { tag: "text", entry: "text", type: OConversationalCAMPlan.TEXT }
        ]
    }
    function test_palette_entries_ask_the_document(data) {
        click("newCamButton")
        var palette = find("convCamDialog")
        tryCompare(palette, "opened", true)
        click("convCam_" + data.entry)
        compare(Document.planCalls.length, 1)
        compare(Document.planCalls[0].call, "conversational")
        compare(Document.planCalls[0].type, data.type)
        if (data.facingType !== undefined) compare(Document.planCalls[0].facingType, data.facingType)
        tryCompare(palette, "visible", false)
    }

    // Advanced SVG dialog.
    function test_advanced_svg_dialog() {
        var dialog = find("advSVGHowtoDialog")
        dialog.open()
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "Advanced SVG Support")
        compare(dialog.width, 670)
        compare(dialog.height, 610)
        waitForRendering(dialog.contentItem)
        picture(dialog.contentItem.parent, "advanced_svg_dialog.png")
        windowPicture("advanced_svg_dialog_window.png")
    }

    // Gerber layer dialog.
    function test_picker_shows_the_guessed_layers() {
        var plan = newBoard()
        Document.needsCompanionFilesForPlan(plan)
        var picker = find("gerberFilePicker")
        tryCompare(picker, "opened", true)
        compare(picker.title, "Choose Gerber Files")
        compare(picker.plan, plan)
        compare(find("gerberLayerPath_0").text, "board.gtl")
        compare(find("gerberLayerPath_1").text, "board.gbl")
        compare(find("gerberLayerPath_2").text, "<None>")
        compare(find("gerberLayerPath_3").text, "board.drl")
        verify(!find("gerberLayerChange_0").visible, "the top layer is the plan's own file")
        verify(find("gerberLayerChange_2").visible)
        windowPicture("gerber_file_picker.png", popupBand("convCamDialog", belowViewText(), picker.y - shadow))
    }
    function test_change_and_clear_a_layer() {
        var plan = newBoard()
        Document.needsCompanionFilesForPlan(plan)
        var picker = find("gerberFilePicker")
        tryCompare(picker, "opened", true)
        click("gerberLayerClear_3")
        compare(find("gerberLayerPath_3").text, "<None>")
        click("gerberLayerChange_2")
        var chooser = find("gerberChooser")
        tryCompare(chooser, "visible", true)
        compare(chooser.title, "Choose Gerber")
        compare(chooser.nameFilters, ["All Files (*)"])
        chooser.currentFile = "file://" + TestSupport.tempPath("board.gbl")
        chooser.accept()
        compare(find("gerberLayerPath_2").text, "board.gbl")
        compare(Document.planCalls, [])
    }
    function test_ok_imports_at_once_and_closes() {
        var plan = newBoard()
        Document.needsCompanionFilesForPlan(plan)
        var picker = find("gerberFilePicker")
        tryCompare(picker, "opened", true)
        click("gerberPickerOk")
        compare(atAnswer.calls, ["import"], "imported at once")
        compare(atAnswer.plan, plan, "kept while the dialog closes")
        compare(Document.planCalls[0].plan, plan)
        tryCompare(picker, "plan", null)
        compare(calls(), ["import"])
        compare(Document.plans.items, [plan])
    }
    function test_cancel_removes_the_plan_after_the_dialog_closed() {
        var plan = newBoard()
        Document.needsCompanionFilesForPlan(plan)
        var picker = find("gerberFilePicker")
        tryCompare(picker, "opened", true)
        click("gerberPickerCancel")
        compare(atAnswer.calls, [], "not at once")
        compare(atAnswer.plan, plan)
        tryCompare(picker, "plan", null)
        compare(calls(), ["remove"])
        compare(Document.planCalls[0].plan, plan)
    }
    function test_a_plan_that_fails_to_import_is_removed_like_a_cancelled_one() {
        Document.importSucceeds = false
        var plan = newBoard()
        Document.needsCompanionFilesForPlan(plan)
        var picker = find("gerberFilePicker")
        tryCompare(picker, "opened", true)
        click("gerberPickerOk")
        compare(atAnswer.calls, ["import"])
        tryCompare(picker, "plan", null)
        compare(calls(), ["import", "remove"])
    }
    function test_plans_announced_back_to_back_are_shown_one_after_the_other() {
        var first = newBoard()
        var second = newBoard()
        Document.needsCompanionFilesForPlan(first)
        Document.needsCompanionFilesForPlan(second)
        var picker = find("gerberFilePicker")
        tryCompare(picker, "opened", true)
        compare(picker.plan, first)
        compare(picker.waitingPlans, [second])
        click("gerberPickerOk")
        compare(atAnswer.plan, first)
        tryCompare(picker, "plan", second)
        tryCompare(picker, "opened", true)
        compare(picker.waitingPlans, [])
        click("gerberPickerCancel")
        tryCompare(picker, "plan", null)
        compare(calls(), ["import", "remove"])
        compare(Document.planCalls[1].plan, second)
    }
    // With the machine connected and not homed, the homing prompt waits while
    // the dialog asks for the layers of the boards the user opened, also from
    // one board to the next, or tells why a file was refused, and opens once
    // it is answered; one that the user cancelled before stays closed.
    function test_the_homing_prompt_waits_for_the_dialog_the_user_answers_data() {
        return [
            { tag: "layers, not homed while the dialog asks", boards: 1, unhomedBefore: false, shows: 1 },
            { tag: "layers of two boards", boards: 2, unhomedBefore: false, shows: 1 },
            { tag: "layers, prompt open when the dialog comes", boards: 1, unhomedBefore: true, shows: 2 },
            { tag: "layers, prompt cancelled before", boards: 1, unhomedBefore: true, cancelled: true, shows: 1 },
            { tag: "refusal, not homed while it shows", boards: 0, unhomedBefore: false, shows: 1 },
            { tag: "refusal, prompt open when it comes", boards: 0, unhomedBefore: true, shows: 2 },
            { tag: "refusal, prompt cancelled before", boards: 0, unhomedBefore: true, cancelled: true, shows: 1 }
        ]
    }
    function test_the_homing_prompt_waits_for_the_dialog_the_user_answers(data) {
        var sm = stateMachineComponent.createObject(testCase, { connected: true })
        win.stateMachine = sm
        var prompt = find("homeMachine")
        // A refused file is told once; the layers are asked for once per board.
        var dialog = find(data.boards > 0 ? "gerberFilePicker" : "fileErrorDialog")
        var answers = Math.max(1, data.boards)
        shows.target = prompt
        shows.clear()
        if (data.unhomedBefore) {
            sm.unhomed = true
            tryCompare(prompt, "opened", true)
            if (data.cancelled) click("homeMachineCancel")
        }
        for (var i = 0; i < data.boards; ++i) Document.needsCompanionFilesForPlan(newBoard())
        if (data.boards === 0) Document.planFatalLoadError("The archive is cut short.")
        tryCompare(dialog, "opened", true)
        sm.unhomed = true
        tryCompare(prompt, "visible", false)
        for (var j = 0; j < answers; ++j) {
            tryCompare(dialog, "opened", true)
            compare(shows.count, data.unhomedBefore ? 1 : 0, "not over the dialog")
            if (data.boards > 0) click("gerberPickerOk")
            else dialog.accept()
        }
        tryCompare(prompt, "waitsForDialog", false)
        // Opened, if at all, as the dialog finished.
        compare(prompt.visible, !data.cancelled)
        compare(shows.count, data.shows)
        sm.unhomed = false
        tryCompare(prompt, "visible", false)
        win.stateMachine = null
        sm.destroy()
    }
    // The dialog's closing pause outlasted by a long read: the plan that is
    // being imported stays, neither removed nor deleted under its read.
    function test_a_plan_whose_import_outlasts_the_dialogs_closing_stays() {
        Document.importTakesMs = 1000
        var plan = newBoard()
        Document.needsCompanionFilesForPlan(plan)
        var picker = find("gerberFilePicker")
        tryCompare(picker, "opened", true)
        click("gerberPickerOk")
        compare(atAnswer.calls, ["import"], "nothing else while the import ran")
        tryCompare(picker, "plan", null)
        compare(calls(), ["import"])
        compare(Document.plans.items, [plan])
    }
}
