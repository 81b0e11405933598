import QtQuick 2.11
import QtTest 1.2
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "ProbePath.js" as ProbePath
import "../qml/MachineSteps.js" as Steps
import "../../shell/qml_support/UiSteps.js" as Ui

// What the probing tests share: the machine state machine with every
// probing wizard, the scene, and the steps of a run (connect with a scene,
// install the tool, place the stock, drive the wizard, compare the moves).
TestCase {
    id: testCase
    when: windowShown
    width: 1400
    height: 1000

    OTheme { id: theme }
    OStateMachine {
        id: sm
        probeMaterialUI: materialWizard
        probeCornerUI: cornerWizard
        probeRectUI: rectWizard
        probePocketUI: pocketWizard
        probeBossUI: bossWizard
        probeBoreUI: boreWizard
        probeMaterial4AlengthUI: lengthWizard
        probeMaterial4AradiusUI: radiusWizard
        cantProbeWithoutTool: toolDialog
    }
    QtObject { id: controlPanel; property bool forceOpen: false }
    OProbeMaterialWizard { id: materialWizard; machineControl: controlPanel }
    OProbeCornerWizard { id: cornerWizard; machineControl: controlPanel }
    OProbeRectWizard { id: rectWizard; machineControl: controlPanel }
    OProbePocketWizard { id: pocketWizard; machineControl: controlPanel }
    OProbeBossWizard { id: bossWizard; machineControl: controlPanel }
    OProbeBoreWizard { id: boreWizard; machineControl: controlPanel }
    OProbeMaterial4AlengthWizard { id: lengthWizard; machineControl: controlPanel }
    OProbeMaterial4AradiusWizard { id: radiusWizard; machineControl: controlPanel }
    OMessageDialog { id: toolDialog; title: "Tool needed before probing" }
    ProbingScene { id: scene }

    // For the test files built on this one.
    readonly property alias sm: sm
    readonly property alias scene: scene
    readonly property alias toolDialog: toolDialog
    readonly property alias controlPanel: controlPanel
    readonly property alias materialWizard: materialWizard
    readonly property alias cornerWizard: cornerWizard
    readonly property alias rectWizard: rectWizard
    readonly property alias pocketWizard: pocketWizard
    readonly property alias bossWizard: bossWizard
    readonly property alias boreWizard: boreWizard
    readonly property alias lengthWizard: lengthWizard
    readonly property alias radiusWizard: radiusWizard
    readonly property real s: scene.shank
    // The controller of type 5 keeps a tool length relative to 127 mm.
    readonly property real storedToolOffset: scene.toolOffset - 127
    property var plan: null
    property var pages: []

    function recordPage(index) { if (pages[pages.length - 1] !== index) pages.push(index) }
    readonly property var wizards: [materialWizard, cornerWizard, rectWizard, pocketWizard, bossWizard, boreWizard,
                                    lengthWizard, radiusWizard]
    function initTestCase() {
        wizards.forEach(function(w) { w.currentIndexChanged.connect(function() { testCase.recordPage(w.currentIndex) }) })
    }
    // Every test starts on the bare spoilboard with plain stock, whatever
    // the tests before it attached; a file with an init of its own calls
    // this first, since its init replaces this one.
    function resetSetup() {
        pages = []
        scene.fix = { x: 2.0, y: 2.2 }
        Mill.clearError()
        var setup = Mill.millSetup
        setup.aaxis.attached = false
        setup.lpv.attached = false
        setup.bracket.attached = false
        setup.minipcb.attached = false
        setup.isUsingCylindricalStock = false
        Document.stock.placement.anchorCenterYZ = false
    }
    function init() { resetSetup() }
    // From here on a plain move that leaves the tool inside something of
    // the scene fails the test: set once the tool stands at its start.
    property int collisionsFrom: -1
    function cleanup() {
        if (collisionsFrom >= 0) {
            var collisions = Sim.movesInsideBodiesSince(collisionsFrom)
            collisionsFrom = -1
            compare(collisions, [], "plain moves that ended inside a body")
        }
        Sim.stop()
        tryCompare(sm, "connected", false)
        if (plan) Document.removePlan(plan)
        plan = null
        toolDialog.close()
    }

    // The firmware's own interval of status reports: a few functions run at
    // it (`statusInterval` of prepare), so that a routine that needs a report
    // sooner than it comes is still seen; the rest take one every 50 ms.
    readonly property int firmwareStatusInterval: 250
    // Connects to a simulator with the scene, homes, installs the tool and
    // moves to `start` (relative to the fixturing origin); the stock gets
    // the given placement and size.
    function prepare(options) {
        // The tool in the spindle: the chosen probe unless `toolRadius` says otherwise.
        var start = { bedZ: scene.mz(options.bed || 0), solids: options.solids,
                      toolRadius: options.toolRadius || (options.chosenTool || eighthInchProbe).radius }
        if (options.noBed) delete start.bedZ
        if (options.speed) start.speed = options.speed
        if (options.statusInterval) start.statusInterval = options.statusInterval
        if (options.inputs) start.inputs = options.inputs
        // A longer tool: its tip lies that much lower, its recorded length with it.
        if (options.toolLength) start.toolLength = options.toolLength
        Steps.startMachine(testCase, sm, start)
        // Set up at `speed`, then on at `thenSpeed` (a real machine's by default).
        if (options.speed) verify(Sim.command("speed " + (options.thenSpeed || 1)))
        if (!options.noTool) installTool(options.noOffset, options.chosenTool, options.toolLength || 0)
        var fix = Mill.millSetup.fixturingOffset
        fuzzyCompare(fix.x, scene.fix.x, 1e-9)
        fuzzyCompare(fix.y, scene.fix.y, 1e-9)
        setStock(options.stock || {})
        if (options.start) moveTo(scene.machine(options.start))
        collisionsFrom = Sim.mark()
    }
    function resumeUntil(condition, timeout) { Steps.resumeUntil(testCase, condition, timeout) }
    // Probes of the tool library: the words of their uuid the controller
    // keeps, their shank radius and diameter as the pages show it.
    readonly property var eighthInchProbe: ({ lastWord: "0x34ED2C48", radius: 1.5875, across: "3.18" })
    readonly property var quarterInchProbe: ({ lastWord: "0x34ED2C49", radius: 3.175, across: "6.35" })
    // Installs the chosen probe (the 1/8" one unless `chosen` says otherwise),
    // `toolLength` longer than the stored one: its tip lies that much lower.
    function installTool(noOffset, chosen, toolLength) {
        var log = Mill.commandLog.sourceModel
        var probe = chosen || eighthInchProbe
        var length = toolLength || 0
        log.requestSendLine('{"uda":{"0":"0x4F159146","1":"0x00284E45","2":"0xA0F80C2C","3":"' + probe.lastWord + '"}}')
        log.requestSendLine('{"g55":{"c":' + (noOffset ? 0 : storedToolOffset - length) + '}}')
        if (noOffset) {
            // A tool recorded without its length counts as no tool.
            fence()
            verify(!ctx.gcode.toolOffset.valid)
            return
        }
        tryVerify(function() { return !!Mill.gcodeState.tool }, Steps.waitLimit)
        tryVerify(function() { return ctx.gcode.toolOffset.valid }, Steps.waitLimit)
        fuzzyCompare(ctx.gcode.toolOffset.value, scene.toolOffset - length, 1e-9)
        tryVerify(function() { return !!ctx.tool && Math.abs(ctx.tool.shankRadius - probe.radius) < 1e-9 }, Steps.waitLimit,
                  "the chosen probe's shank radius")
    }
    function setStock(stock) {
        var placement = Document.stock.placement
        placement.anchorRight = !!stock.anchorRight
        placement.anchorBack = !!stock.anchorBack
        Ui.setVector(placement, "offset", stock.offset || { x: 10, y: 10, z: 0 })
        Ui.setVector(Document.stock, "size", stock.size || { x: 100, y: 90, z: 20 })
    }
    // As a user jogs there: up to machine Z 0, across, then down, so that
    // the way there passes through nothing of the scene.
    function moveTo(p) {
        var log = Mill.commandLog.sourceModel
        log.requestSendLine("G53 G0 Z0")
        log.requestSendLine("G53 G0 X" + p.x.toFixed(4) + " Y" + p.y.toFixed(4))
        log.requestSendLine("G53 G0 Z" + p.z.toFixed(4))
        tryVerify(function() {
            var m = ctx.gcode.mpos
            return Math.abs(m.x - p.x) < 0.001 && Math.abs(m.y - p.y) < 0.001 && Math.abs(m.z - p.z) < 0.001
        }, Steps.waitLimit)
    }
    function importPlan() {
        plan = Document.importFile(Qt.resolvedUrl("probe_plan.gcode"))
        verify(plan)
        Ui.setVector(plan.placement, "offset", { x: 1, y: 2, z: 3 })
        return plan
    }

    function button(wizard, name) {
        var found = findChild(wizard.footer, name) || findChild(wizard.header, name)
        verify(found, name)
        return found
    }
    function click(wizard, name) { Ui.click(testCase, button(wizard, name), name) }
    function pick(wizard, name) { Ui.click(testCase, findChild(wizard.contentItem, name), name) }
    // From the introduction through the choice page (when there is one)
    // and the jog prompt's Start; `typed` goes into the length field of the
    // page that holds it.
    function startThrough(wizard, choice, typed) {
        tryCompare(wizard, "opened", true)
        compare(wizard.currentIndex, 0)
        recordPage(0)
        click(wizard, "nextButton")
        function typeLength() {
            var field = findChild(wizard.contentItem, "probeInputField")
            if (typed === undefined || !field || !field.visible) return
            typeInto(field, typed)
            typed = undefined
        }
        if (choice !== undefined) {
            tryCompare(wizard, "currentIndex", 9)
            if (choice) pick(wizard, choice)
            typeLength()
            click(wizard, "nextButton")
        }
        tryCompare(wizard, "currentIndex", 1)
        compare(controlPanel.forceOpen, true)
        typeLength()
        click(wizard, "startButton")
    }
    function compareMoves(from, path) {
        var sent = ProbePath.sentMoves(Sim.linesSince(from))
        verify(ProbePath.sameMoves(sent, path.moves, 0.002),
               "sent:\n" + ProbePath.describe(sent) + "\nexpected:\n" + ProbePath.describe(path.moves))
    }
    function near(actual, expected, what) {
        verify(Math.abs(actual - expected) <= 0.001, what + ": " + actual + " instead of " + expected)
    }

    function fence() {
        var from = Sim.mark()
        Mill.refreshStatus()
        tryVerify(function() { return Sim.linesSince(from).indexOf("{\"sr\":\"\"}") >= 0 }, Steps.waitLimit)
    }
    function probeLines(from) {
        return Sim.linesSince(from).filter(function(l) { return /^G38/.test(l) })
    }
    function stockState() {
        var st = Document.stock
        return JSON.stringify([st.size, st.placement.offset, Document.cylindricalStock.size])
    }
    function planState() { return plan ? JSON.stringify(plan.placement.offset) : "" }

    function attachRotaryAxis() {
        Mill.millSetup.aaxis.attached = true
        // As located mid-bed, so that both sides of the stock are in reach.
        Mill.millSetup.aaxis.updateCenterOrigin(33, 60, 65)
        var fix = Mill.millSetup.fixturingOffset
        scene.fix = { x: fix.x, y: fix.y }
    }

    function typeInto(field, text) { Ui.typeInto(testCase, field, text) }
}
