import QtQuick 2.11
import QtTest 1.2
import Zentraloq 1.0
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "MachineSteps.js" as Steps
import "../../shell/qml_support/UiSteps.js" as Ui

// Esc on the control screen's tool installation wizard against the
// simulator: the control screen has none of the main window's keyboard
// commands, so the wizard itself ends the change on Esc as CANCEL does.
TestCase {
    id: testCase
    name: "ToolChangeKeys"
    when: windowShown

    OTheme { id: theme }
    OToolInstallWizard { id: mainWizard }
    OToolInstallWizard { id: wizard; objectName: "controlToolInstallWizard"; onControlScreen: true }
    OStateMachine {
        id: sm
        toolChangeUI: mainWizard
        toolChangeUIcontrol: wizard
        controlOpen: true
    }
    SignalSpy { id: failedSpy; target: wizard.stateMachine; signalName: "failed" }

    property var pages: []
    Connections {
        target: wizard
        function onCurrentIndexChanged() { Steps.recordPage(testCase.pages, wizard.currentIndex) }
        function onOpened() { Steps.recordPage(testCase.pages, wizard.currentIndex) }
    }

    function cleanup() {
        Sim.stop()
        tryCompare(sm, "connected", false, Steps.waitLimit)
    }

    function waitFor(condition, timeout) { Steps.waitFor(testCase, sm, condition, timeout) }

    function test_escCancelsTheUserSteps_data() {
        return [ { tag: "choosing the tool", page: 2 }, { tag: "over the touch-off spot", page: 3 } ]
    }
    function test_escCancelsTheUserSteps(data) {
        Steps.startMachine(testCase, sm, { type: 6, bedZ: -200, toolLength: 20 })
        Steps.moveTo(testCase, 50, 60)
        Mill.millSetup.lastProbePosition = Qt.vector2d(300, 100)
        failedSpy.clear()
        pages = []
        sm.setupTool(null)
        waitFor(function() { return wizard.currentIndex === 2 })
        compare(mainWizard.visible, false)
        // The tool chosen as a person does, which leaves the focus on the list.
        var combo = findChild(wizard.currentPage, "controlToolInstallWizardToolCombo")
        Ui.click(testCase, combo)
        tryVerify(function() { return combo.popup.opened })
        Ui.click(testCase, findChild(combo.popup.contentItem, "controlToolInstallWizardToolComboRow0"))
        tryVerify(function() { return !!wizard.toolPopUpSelection && !combo.popup.visible })
        if (data.page === 3) {
            Ui.click(testCase, findChild(wizard.footer, "nextButton"))
            waitFor(function() { return wizard.stateMachine.verifyPosition.active })
        }
        compare(wizard.currentIndex, data.page)
        verify(wizard.shows(wizard.cancelButton))

        var from = Sim.mark()
        keyClick(Qt.Key_Escape)
        waitFor(function() { return sm.idle })
        compare(failedSpy.count, 1)
        compare(wizard.visible, false)
        compare(pages[pages.length - 1], 5)
        var lines = Steps.linesUpToFence(testCase, from)
        compare(Steps.motionLines(lines).slice(-2), ["G53G00Z0", "G53G00X50.000Y60.000"], lines.join(" | "))
        verify(Steps.near(Mill.gcodeState.mpos.x, 50) && Steps.near(Mill.gcodeState.mpos.y, 60))
    }
}
