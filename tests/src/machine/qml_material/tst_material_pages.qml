import QtQuick 2.11
import QtQuick.Controls 2.4
import QtTest 1.2
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "../../../../qrc2/qml/MaterialRules.js" as Rules
import "../../shell/qml_support/UiSteps.js" as Ui

// The material setup tab, its fixtures and placement cards, the stock
// probing palette and the bed swap, on the real bed setup, stock and
// document, with a stand-in for the machine's state machine.
Item {
    id: root
    width: 1200
    height: 1000

    OTheme { id: theme }
    QtObject {
        id: sm
        property bool idle: true
        property bool homed: true
        property bool connected: true
        property bool canRapidToLoading: true
        property var calls: []
        function record(name) { calls = calls.concat([name]) }
        function setupFixturingCNC() { record("setupFixturingCNC") }
        function setupFixturing() { record("setupFixturing") }
        function setupLPV() { record("setupLPV") }
        function setupLPVendstop() { record("setupLPVendstop") }
        function setupDuvePCB() { record("setupDuvePCB") }
        function setupAaxis() { record("setupAaxis") }
        function probeMaterial(zOnly) { record("probeMaterial(" + zOnly + ")") }
        function probeMaterial4Alength() { record("probeMaterial4Alength") }
        function probeMaterial4Aradius() { record("probeMaterial4Aradius") }
        function startRapidToLoading() { record("startRapidToLoading") }
    }
    QtObject {
        id: stepDialog
        property int whichStep: -1
        property int openCount: 0
        function open() { openCount++ }
    }
    QtObject { id: singleAxisWizard; property int openCount: 0; function open() { openCount++ } }
    QtObject { id: manualWizard; property int openCount: 0; function open() { openCount++ } }

    // What the main window gives the tab's cards.
    property bool hardwareIsMk3: false
    QtObject { id: mainWindow; property bool wizardOpen: false }
    QtObject { id: materialPlacementDialog; property int openCount: 0; function open() { openCount++ } }

    property bool cncBracketInUse: false
    property real cncBracketX: 12.5
    property real cncBracketY: 7
    property bool compact: false
    property bool cnc: true
    property bool experimental: false
    property var swapRequests: []

    Row {
        OMaterialFixturingCNC {
            id: fixtures
            width: 480
            expanded: true
            stateMachine: sm
            aaxison: Mill.millSetup.aaxis.attached
            setupIsCNC: root.cnc
            setupIsCompact: root.compact
            experimentalFeaturesOn: root.experimental
            cncBracketInUse: root.cncBracketInUse
            cncBracketX: root.cncBracketX
            cncBracketY: root.cncBracketY
            stepChangeDialog: stepDialog
            onBedSwapRequested: {
                root.swapRequests = root.swapRequests.concat([[toFixturing, toPCB]])
                swapWizard.toFixturing = toFixturing
                swapWizard.toPCB = toPCB
                swapWizard.open()
            }
            onLBracketRemoved: root.cncBracketInUse = false
        }
        OMaterialSetup {
            id: setupTab
            width: 498
            height: 1000
            stateMachine: sm
            aaxison: Mill.millSetup.aaxis.attached
            probingPalette: palette
            stepChangeDialog: stepDialog
        }
    }
    // The job summary's machine card, which reads the main window's names.
    OSummaryMachine { id: machineSummary; x: 980; width: 220 }
    OMaterialPlacementPalette {
        id: palette
        x: 700
        stateMachine: sm
        aaxison: Mill.millSetup.aaxis.attached
        wizards: ({ singleAxis: singleAxisWizard, manual: manualWizard })
    }
    OPlateSwapWizard { id: swapWizard; x: 700; stateMachine: sm; smallMachine: root.compact }

    TestCase {
        id: testCase
        name: "MaterialPages"
        when: windowShown

        function init() {
            sm.idle = true
            sm.homed = true
            sm.connected = true
            sm.calls = []
            root.cncBracketInUse = false
            root.compact = false
            root.cnc = true
            root.experimental = false
            root.swapRequests = []
            stepDialog.openCount = 0
            var s = Mill.millSetup
            s.aaxis.attached = false
            s.bracket.attached = false
            s.lpv.attached = false
            s.minipcb.attached = false
            s.fixturingPlateAttached = false
            s.thirdPalletAttached = false
            s.isUsingCylindricalStock = false
            var p = Document.stock.placement
            p.anchorRight = false
            p.anchorBack = false
            p.anchorCenterYZ = false
            Ui.setVector(p, "offset", { x: 10, y: 20, z: 0 })
            Ui.setVector(Document.stock, "size", { x: 100, y: 90, z: 20 })
            Settings.unitsInMM = true
        }
        function cleanup() {
            swapWizard.close()
            palette.close()
            tryCompare(swapWizard, "visible", false)
            tryCompare(palette, "visible", false)
            var dialog = findChild(fixtures, "fixtureConfirmDialog")
            if (dialog.visible) dialog.close()
            Document.clearWorkspace()
        }

        function item(parent, name) {
            var found = findChild(parent, name)
            verify(found, name)
            return found
        }
        function click(parent, name) { Ui.click(testCase, item(parent, name), name, { reveal: true }) }
        function confirmDialog() { return findChild(fixtures, "fixtureConfirmDialog") }
        function answer(ok) {
            var dialog = confirmDialog()
            tryCompare(dialog, "opened", true)
            if (ok) dialog.accept()
            else dialog.reject()
            tryCompare(dialog, "visible", false)
        }
        function attach(what) {
            var s = Mill.millSetup
            if (what.indexOf("bracket") >= 0) s.bracket.attached = true
            // As installing it does: the stock centred on the axis.
            if (what.indexOf("rotary") >= 0) {
                s.aaxis.attached = true
                Document.stock.placement.anchorCenterYZ = true
            }
            if (what.indexOf("vise") >= 0) s.lpv.attached = true
            if (what.indexOf("horizontalVise") >= 0) s.lpv.horizontal = true
            if (what.indexOf("verticalVise") >= 0) s.lpv.horizontal = false
            if (what.indexOf("pins") >= 0) s.minipcb.attached = true
            if (what.indexOf("lBracket") >= 0) root.cncBracketInUse = true
        }

        // Which of the card's buttons are enabled, by fixture and machine state.
        function test_fixture_buttons_data() {
            var all = ["lBracketLocate", "lBracketRemove", "pcbBracketLocate", "pcbBracketRemove", "viseLocate", "viseEndstop",
                       "viseRemove", "pinsLocate", "pinsRemove", "rotaryInstall", "rotaryCalibrate", "rotaryRemove"]
            function row(tag, attached, state, enabled, model) {
                var expect = {}
                all.forEach(function(b) { expect[b] = enabled.indexOf(b) >= 0 })
                return { tag: tag, attached: attached, state: state, expect: expect, model: model || "cnc" }
            }
            var idle = { idle: true, homed: true, connected: true }
            var busy = { idle: false, homed: true, connected: true }
            return [
                row("nothing, idle", [], idle, ["lBracketLocate", "pcbBracketLocate", "viseLocate", "rotaryInstall"]),
                row("nothing, busy", [], busy, ["rotaryInstall"]),
                row("nothing, small machine", [], idle, ["lBracketLocate", "pcbBracketLocate", "viseLocate", "pinsLocate"], "compact"),
                row("L-bracket, busy", ["lBracket"], busy, []),
                row("L-bracket, not homed", ["lBracket"], { idle: false, homed: false, connected: true }, ["lBracketRemove"]),
                row("L-bracket, idle", ["lBracket"], idle, ["lBracketLocate", "lBracketRemove"]),
                row("PCB bracket, busy", ["bracket"], busy, []),
                row("PCB bracket, not homed", ["bracket"], { idle: false, homed: false, connected: true }, ["pcbBracketRemove"]),
                row("PCB bracket, disconnected only", ["bracket"], { idle: false, homed: true, connected: false }, []),
                row("PCB bracket, idle", ["bracket"], idle, ["pcbBracketLocate", "pcbBracketRemove"]),
                row("vise, disconnected", ["vise"], { idle: false, homed: true, connected: false }, ["viseRemove"]),
                row("vise, idle", ["vise"], idle, ["viseEndstop", "viseRemove"]),
                row("pins, small machine, idle", ["pins"], idle, ["lBracketLocate", "pcbBracketLocate", "pinsLocate", "pinsRemove"], "compact"),
                row("pins, small machine, busy", ["pins"], busy, [], "compact"),
                row("rotary axis, busy", ["rotary"], busy, ["rotaryRemove"]),
                row("rotary axis, idle", ["rotary"], idle, ["rotaryCalibrate", "rotaryRemove"])
            ]
        }
        function test_fixture_buttons(data) {
            root.cnc = data.model === "cnc"
            root.compact = data.model === "compact"
            sm.idle = data.state.idle
            sm.homed = data.state.homed
            sm.connected = data.state.connected
            attach(data.attached)
            for (var name in data.expect)
                compare(item(fixtures, name).enabled, data.expect[name], name)
        }

        function test_fixture_summary_data() {
            return [
                { tag: "nothing", attached: [], lines: ["Fixturing: Not Installed"], absent: ["•", " x "] },
                { tag: "L-bracket", attached: ["lBracket"], lines: ["Fixturing: Installed\n• L-bracket in use: x 12.50mm, y 7.00mm"] },
                { tag: "L-bracket in inches", attached: ["lBracket"], inches: true, lines: ["\n• L-bracket in use: x 0.492in, y 0.276in"] },
                { tag: "PCB bracket", attached: ["bracket"], lines: ["Fixturing: Installed\n• PCB bracket in use"] },
                { tag: "rotary axis", attached: ["rotary"], lines: ["• A-axis accessory in use"] },
                { tag: "vise", attached: ["vise"], lines: ["• Low-Profile Vise accessory in use"] },
                { tag: "pins", attached: ["pins"], lines: ["• Ardentyl™ PCB alignment pins in use"] }
            ]
        }
        function test_fixture_summary(data) {
            Settings.unitsInMM = !data.inches
            attach(data.attached)
            var text = fixtures.summary
            verify(text.indexOf("Probe a fixturing bracket to set a material offset if it is not practical to probe the material directly, "
                                + "or attach and align other accessories.\nFixturing: ") === 0, text)
            data.lines.forEach(function(line) { verify(text.indexOf(line) >= 0, line + " in " + text) })
            ;(data.absent || []).forEach(function(line) { verify(text.indexOf(line) < 0, line + " not in " + text) })
        }

        // The job summary tells what holds the stock and the corner it is
        // aligned to as the material setup tab does, for every fixture the
        // tab installs, with the alignment its locating leaves.
        function test_job_summary_tells_the_fixturing_as_the_material_setup_data() {
            return [
                { tag: "none", attached: [], anchors: [false, false], fixturing: "Fixturing: Not Installed", alignment: "Left, Front" },
                { tag: "PCB bracket", attached: ["bracket"], anchors: [false, false],
                  fixturing: "Fixturing: Installed\n• PCB bracket in use", alignment: "Left, Front" },
                { tag: "L-bracket at the back right", attached: ["lBracket"], anchors: [true, true],
                  fixturing: "Fixturing: Installed\n• L-bracket in use: x 12.50mm, y 7.00mm", alignment: "Right, Back" },
                { tag: "vise", attached: ["vise", "verticalVise"], anchors: [false, true],
                  fixturing: "Fixturing: Installed\n• Low-Profile Vise accessory in use", alignment: "Left, Back" },
                { tag: "pins", attached: ["pins"], anchors: [false, false],
                  fixturing: "Fixturing: Installed\n• Ardentyl™ PCB alignment pins in use", alignment: "Left, Front" },
                { tag: "rotary axis", attached: ["rotary"], anchors: [false, false],
                  fixturing: "Fixturing: Installed\n• A-axis accessory in use",
                  alignment: "Left end in the chuck, centred on the 4th axis; plans placed from the right end" },
                { tag: "horizontal vise", attached: ["vise", "horizontalVise"], anchors: [true, true],
                  fixturing: "Fixturing: Installed\n• Low-Profile Vise accessory in use", alignment: "Right, Back" },
                { tag: "L-bracket in inches", attached: ["lBracket"], anchors: [false, false], inches: true,
                  fixturing: "Fixturing: Installed\n• L-bracket in use: x 0.492in, y 0.276in", alignment: "Left, Front" }
            ]
        }
        function test_job_summary_tells_the_fixturing_as_the_material_setup(data) {
            Settings.unitsInMM = !data.inches
            attach(data.attached)
            Document.stock.placement.anchorRight = data.anchors[0]
            Document.stock.placement.anchorBack = data.anchors[1]
            var intro = "Probe a fixturing bracket to set a material offset if it is not practical to probe the material directly, "
                        + "or attach and align other accessories.\n"
            var tabFixturing = fixtures.summary.slice(intro.length)
            var tabAlignment = setupTab.placement.summary.split("\n")[0].replace(/^Alignment: /, "")
            var summaryFixturing = item(machineSummary, "summaryFixturingText").text
            var summaryAlignment = item(machineSummary, "summaryAlignmentText").text.replace(/^Alignment:  /, "")
            compare(summaryFixturing, tabFixturing)
            compare(summaryAlignment, tabAlignment)
            compare(summaryFixturing, data.fixturing)
            compare(summaryAlignment, data.alignment)
        }

        // Locating starts the routine; all but the L-bracket's measure the
        // stock from the front-left fixturing origin.
        function test_locate_starts_routine_data() {
            return [
                { tag: "L-bracket", button: "lBracketLocate", call: "setupFixturingCNC", anchorsOff: false },
                { tag: "PCB bracket", button: "pcbBracketLocate", call: "setupFixturing", anchorsOff: true },
                { tag: "vise", button: "viseLocate", call: "setupLPV", anchorsOff: true },
                { tag: "vise endstop", attached: ["vise"], button: "viseEndstop", call: "setupLPVendstop", anchorsOff: false },
                { tag: "pins", model: "compact", button: "pinsLocate", call: "setupDuvePCB", anchorsOff: true }
            ]
        }
        function test_locate_starts_routine(data) {
            if (data.model === "compact") { root.compact = true; root.cnc = false }
            attach(data.attached || [])
            Document.stock.placement.anchorRight = true
            Document.stock.placement.anchorBack = true
            click(fixtures, data.button)
            compare(sm.calls, [data.call])
            compare(Document.stock.placement.anchorRight, !data.anchorsOff)
            compare(Document.stock.placement.anchorBack, !data.anchorsOff)
        }

        function test_remove_asks_first_data() {
            return [
                { tag: "L-bracket", attached: ["lBracket"], button: "lBracketRemove", title: "Remove L-Bracket?",
                  text: "If the bracket is removed, it will need to be located before it can be used again.",
                  removed: function() { return !root.cncBracketInUse && Document.stock.placement.offset.x === 0 && Document.stock.placement.offset.y === 0 } },
                { tag: "PCB bracket", attached: ["bracket"], button: "pcbBracketRemove", title: "Remove PCB Bracket?",
                  text: "If the bracket is removed, it will need to be located before it can be used again.",
                  removed: function() { return !Mill.millSetup.bracket.attached } },
                { tag: "vise", attached: ["vise"], button: "viseRemove", title: "Remove Low Profile Vise?",
                  text: "If the low profile vise attachment is removed, it will need to be located before it can be used again.",
                  removed: function() { return !Mill.millSetup.lpv.attached && !Document.stock.placement.anchorRight } },
                { tag: "pins", attached: ["pins"], button: "pinsRemove", title: "Remove Ardentyl™ PCB Alignment Pins?",
                  text: "If pin alignment is removed, it will need to be located before it can be used again.",
                  removed: function() { return !Mill.millSetup.minipcb.attached && !Document.stock.placement.anchorRight } }
            ]
        }
        function test_remove_asks_first(data) {
            attach(data.attached)
            Document.stock.placement.anchorRight = true
            click(fixtures, data.button)
            compare(confirmDialog().title, data.title)
            compare(confirmDialog().text, data.text)
            answer(false)
            verify(!data.removed(), "Cancel removes nothing")
            click(fixtures, data.button)
            answer(true)
            verify(data.removed())
        }

        function importPlan() {
            var plan = Document.importFile(Qt.resolvedUrl("../qml_probing/probe_plan.gcode"))
            verify(plan)
            compare(Document.plans.count, 1)
        }
        function test_rotary_install_clears_plans_only_after_ok() {
            importPlan()
            Settings.stockRelCoords = true
            var fixBefore = Mill.millSetup.fixturingOffset
            click(fixtures, "rotaryInstall")
            compare(confirmDialog().title, "Install 4th Axis?")
            compare(confirmDialog().text, "After installing the 4th Axis attachment, it will need to be calibrated before use."
                    + " This will also remove all currently loaded plan files and set the material to cylindrical.")
            answer(false)
            compare(Document.plans.count, 1)
            verify(!Mill.millSetup.aaxis.attached)
            click(fixtures, "rotaryInstall")
            answer(true)
            compare(Document.plans.count, 0)
            verify(Mill.millSetup.aaxis.attached)
            verify(Mill.millSetup.isUsingCylindricalStock)
            var p = Document.stock.placement
            verify(p.anchorCenterYZ && !p.anchorBack && !p.anchorRight)
            compare(p.offset.x, 0)
            compare(p.offset.y, 0)
            compare(Document.cylindricalStock.size.y, 50.8)
            compare(Document.cylindricalStock.size.x, 6.35)
            compare(Document.stock.size.x, 50.8)
            compare(Settings.stockRelCoords, false)

            // Calibrating loads the pin again and starts locating.
            Ui.setVector(Document.cylindricalStock, "size", { x: 3, y: 20 })
            click(fixtures, "rotaryCalibrate")
            compare(Document.cylindricalStock.size.y, 50.8)
            compare(Document.cylindricalStock.size.x, 6.35)
            compare(sm.calls, ["setupAaxis"])

            importPlan()
            click(fixtures, "rotaryRemove")
            compare(confirmDialog().title, "Remove 4th Axis?")
            compare(confirmDialog().text, "If the 4th Axis attachment is removed, it will need to be located before it can be used again."
                    + " This will also remove all currently loaded plan files and set the material to rectangular.")
            answer(false)
            compare(Document.plans.count, 1)
            verify(Mill.millSetup.aaxis.attached)
            click(fixtures, "rotaryRemove")
            answer(true)
            compare(Document.plans.count, 0)
            verify(!Mill.millSetup.aaxis.attached)
            verify(!Mill.millSetup.isUsingCylindricalStock)
            verify(!Document.stock.placement.anchorCenterYZ)
            // The stock is anchored to the spoilboard again, not left where the axis was.
            compare(Mill.millSetup.fixturingOffset.x, fixBefore.x)
            compare(Mill.millSetup.fixturingOffset.y, fixBefore.y)
        }

        function test_development_rows_only_with_experimental_features() {
            var rows = item(fixtures, "developmentRows")
            compare(rows.visible, false)
            root.experimental = true
            compare(rows.visible, true)
            click(fixtures, "devDefault4A")
            verify(Mill.millSetup.aaxis.attached)
            compare(Document.cylindricalStock.size.x, 6.35)
            Mill.millSetup.aaxis.attached = false
            click(fixtures, "devViseHorizontal")
            verify(Mill.millSetup.lpv.attached && Mill.millSetup.lpv.horizontal && Document.stock.placement.anchorBack)
        }

        // The bed radios open the swap wizard for a bed not in force.
        function test_bed_radios_open_the_swap_data() {
            return [
                { tag: "T-slot to fixturing", click: "bedFixturing", request: [true, false] },
                { tag: "T-slot to PCB pallet", compact: true, click: "bedPCBPallet", request: [false, true] },
                { tag: "fixturing to T-slot", plate: true, click: "bedTslot", request: [false, false] },
                { tag: "T-slot again", click: "bedTslot", request: null },
                { tag: "fixturing again", plate: true, click: "bedFixturing", request: null }
            ]
        }
        function test_bed_radios_open_the_swap(data) {
            root.compact = !!data.compact
            Mill.millSetup.fixturingPlateAttached = !!data.plate
            click(fixtures, data.click)
            if (!data.request) {
                compare(root.swapRequests, [])
                verify(!swapWizard.visible)
                return
            }
            compare(root.swapRequests, [data.request])
            tryCompare(swapWizard, "opened", true)
            // The radios still show the bed in force.
            compare(item(fixtures, data.click).checked, false)
        }
        function test_swap_accept_and_cancel_data() {
            return [
                { tag: "to fixturing", toFixturing: true, toPCB: false, plate: true, pallet: false },
                { tag: "to PCB pallet", toFixturing: false, toPCB: true, plate: false, pallet: true },
                { tag: "to T-slot", toFixturing: false, toPCB: false, plate: false, pallet: false, from: { plate: true } },
                { tag: "cancelled after the rapid", toFixturing: true, toPCB: false, cancel: true, plate: false, pallet: false }
            ]
        }
        function test_swap_accept_and_cancel(data) {
            var s = Mill.millSetup
            s.fixturingPlateAttached = !!(data.from && data.from.plate)
            swapWizard.toFixturing = data.toFixturing
            swapWizard.toPCB = data.toPCB
            swapWizard.open()
            tryCompare(swapWizard, "opened", true)
            var intro = item(swapWizard.contentItem, "swapIntroText").text
            verify(intro.indexOf("This dialog will walk you through installing the " + Rules.swapTarget(data.toFixturing, data.toPCB)
                                 + " for your Korvex Tools Bench CNC Machine. ") === 0, intro)
            verify(intro.indexOf("Hit NEXT to move the bed forward for access.") > 0)
            var introText = item(swapWizard.contentItem, "swapIntroText")
            var cancel = item(swapWizard.footer, "cancelButton")
            tryVerify(function() {
                return introText.mapToItem(null, 0, introText.height).y <= cancel.mapToItem(null, 0, 0).y
            }, 2000, "the text runs under the buttons")
            click(swapWizard.footer, "nextButton")
            compare(sm.calls, ["startRapidToLoading"])
            compare(swapWizard.currentIndex, 1)
            compare(item(swapWizard.contentItem, "swapPlateText").text,
                    "After removing any other fixturing, remove the six large screws holding the current plate. "
                    + "Remove the old plate and affix the new one with the same six screws, being careful not to over-tighten them. "
                    + "Hit ACCEPT to switch the software visualization to the new plate.")
            var plateBefore = s.fixturingPlateAttached
            click(swapWizard.footer, data.cancel ? "cancelButton" : "acceptButton")
            tryCompare(swapWizard, "visible", false)
            compare(s.fixturingPlateAttached, data.cancel ? plateBefore : data.plate)
            compare(s.thirdPalletAttached, data.pallet)
        }
        function test_swap_on_the_small_machine_names_four_screws() {
            root.compact = true
            sm.canRapidToLoading = false
            swapWizard.toPCB = true
            swapWizard.toFixturing = false
            swapWizard.open()
            tryCompare(swapWizard, "opened", true)
            verify(item(swapWizard.contentItem, "swapIntroText").text.indexOf("Korvex Tools Ardentyl™ CNC Milling Machine. ") > 0)
            click(swapWizard.footer, "nextButton")
            compare(sm.calls, [], "no rapid while it cannot run")
            verify(item(swapWizard.contentItem, "swapPlateText").text.indexOf("remove the four large screws") > 0)
            sm.canRapidToLoading = true
        }
        function test_swap_intro_links_to_the_pallet_article_on_the_support_host_of_the_settings() {
            var article = "/hc/en-us/articles/4403387072403-Installing-the-Bench-CNC-Fixturing-Pallet\">Click here</a>"
            var intro = item(swapWizard.contentItem, "swapIntroText")
            swapWizard.toPCB = false
            swapWizard.toFixturing = true
            var before = intro.text
            verify(Settings.setValueIfChanged("v0/support/host", "127.0.0.1:8443"))
            // The text is made afresh for the other bed.
            swapWizard.toFixturing = false
            var after = intro.text
            Settings.setValueIfChanged("v0/support/host", "support.korvex-tools.com")
            verify(before.indexOf("<a href=\"https://support.korvex-tools.com" + article) > 0, before)
            verify(after.indexOf("<a href=\"https://127.0.0.1:8443" + article) > 0, after)
        }
        function test_bed_row_disabled_with_fixtures_tells_why() {
            Mill.millSetup.bracket.attached = true
            var row = item(fixtures, "bedRow")
            var tip = item(fixtures, "bedToolTip")
            compare(item(fixtures, "bedFixturing").enabled, false)
            compare(tip.text, "Remove other fixturing to swap pallet")
            compare(tip.delay, 750)
            compare(tip.timeout, 5000)
            mouseMove(row, 10, 5)
            tryCompare(tip, "visible", true)
            mouseMove(root, 1100, 900)
            tryCompare(tip, "visible", false)
        }

        // Placement card.
        function test_alignment_radios_data() {
            return [
                { tag: "nothing", attached: [], leftRight: true, frontBack: true },
                { tag: "rotary axis", attached: ["rotary"], leftRight: false, frontBack: false },
                { tag: "vertical vise", attached: ["vise", "verticalVise"], leftRight: false, frontBack: true },
                { tag: "horizontal vise", attached: ["vise", "horizontalVise"], leftRight: true, frontBack: false },
                { tag: "PCB bracket", attached: ["bracket"], leftRight: true, frontBack: false }
            ]
        }
        function test_alignment_radios(data) {
            attach(data.attached)
            var card = setupTab.placement
            card.expanded = true
            ;["alignLeft", "alignRight"].forEach(function(n) { compare(item(card, n).enabled, data.leftRight, n) })
            ;["alignFront", "alignBack"].forEach(function(n) { compare(item(card, n).enabled, data.frontBack, n) })
            compare(item(card, "materialOffsetProbingButton").visible, !Mill.millSetup.aaxis.attached)
            compare(item(card, "rotaryOffsetWarning").visible, Mill.millSetup.aaxis.attached)
            if (data.leftRight) {
                click(card, "alignRight")
                verify(Document.stock.placement.anchorRight)
                verify(item(card, "alignRight").checked && !item(card, "alignLeft").checked)
                // The radios follow the stock after a click.
                Document.stock.placement.anchorRight = false
                verify(!item(card, "alignRight").checked && item(card, "alignLeft").checked)
            }
            if (data.frontBack) {
                click(card, "alignBack")
                verify(Document.stock.placement.anchorBack)
            }
        }
        function test_placement_summary_and_validity() {
            var card = setupTab.placement
            card.expanded = true
            Document.stock.placement.anchorRight = true
            compare(card.summary, "Alignment: Right, Front\nPosition:  x 10mm, y 20mm, z 0mm")
            verify(card.isValid())
            verify(setupTab.complete)
            var next = item(setupTab, "materialSetupNext")
            verify(next.enabled)
            var x = item(card, "offsetXField")
            var y = item(card, "offsetYField")
            ;["-", "", "."].forEach(function(text) {
                x.textField.text = text
                verify(!card.isValid(), "\"" + text + "\" is not a number")
                verify(!next.enabled)
            })
            x.refresh()
            verify(card.isValid())
            verify(next.enabled)
            y.textField.text = "-"
            verify(!next.enabled)
            y.refresh()
            compare(Document.stock.placement.offset.x, 10, "nothing written")
        }
        // The tab holds the tool and size cards; a size that is not positive
        // keeps it incomplete.
        function test_material_size_card_completes_the_tab() {
            verify(item(setupTab, "toolLocation"))
            var size = Document.stock.size
            var before = { x: size.x, y: size.y, z: size.z }
            verify(setupTab.complete)
            Ui.setVector(Document.stock, "size", { x: before.x, y: 0, z: before.z })
            verify(!setupTab.complete)
            verify(!item(setupTab, "materialSetupNext").enabled)
            Ui.setVector(Document.stock, "size", before)
            verify(setupTab.complete)
            verify(item(setupTab, "materialSetupNext").enabled)
        }
        function test_vise_surface_without_tool_length_changes_at_once() {
            Mill.millSetup.lpv.attached = true
            Mill.millSetup.lpv.surface = 0
            var card = setupTab.placement
            card.expanded = true
            click(card, "placementViseSurface_1")
            var inner = item(card, "placementViseSurface_1")
            compare(Mill.millSetup.lpv.surface, 1)
            compare(stepDialog.openCount, 0)
            verify(inner.checked)
            verify(!item(card, "placementViseSurface_0").checked)
        }

        // The probing palette.
        function test_palette_buttons_data() {
            return [
                { tag: "automatic", button: "automaticStockProbing", call: "probeMaterial(false)" },
                { tag: "thickness", button: "zOnlyStockProbing", call: "probeMaterial(true)" },
                { tag: "rotary length", rotary: true, button: "rotaryLengthProbing", call: "probeMaterial4Alength" },
                { tag: "rotary diameter", rotary: true, button: "rotaryDiameterProbing", call: "probeMaterial4Aradius" },
                { tag: "single axis", button: "singleAxisStockProbing", opens: singleAxisWizard },
                { tag: "manual", button: "manualStockLocation", opens: manualWizard },
                { tag: "manual with rotary axis", rotary: true, button: "manualStockLocation", opens: manualWizard }
            ]
        }
        function test_palette_buttons(data) {
            Mill.millSetup.aaxis.attached = !!data.rotary
            palette.open()
            tryCompare(palette, "opened", true)
            var visible = {}
            ;["automaticStockProbing", "zOnlyStockProbing", "rotaryLengthProbing", "rotaryDiameterProbing",
              "singleAxisStockProbing", "manualStockLocation"].forEach(function(n) { visible[n] = item(palette.contentItem, n).visible })
            compare(visible, { automaticStockProbing: !data.rotary, zOnlyStockProbing: !data.rotary, rotaryLengthProbing: !!data.rotary,
                               rotaryDiameterProbing: !!data.rotary, singleAxisStockProbing: true, manualStockLocation: true })
            var before = data.opens ? data.opens.openCount : 0
            click(palette.contentItem, data.button)
            tryCompare(palette, "visible", false)
            if (data.call) compare(sm.calls, [data.call])
            else compare(data.opens.openCount, before + 1)
        }
        function test_palette_on_the_control_screen_and_busy() {
            palette.controlOpen = true
            Mill.millSetup.aaxis.attached = true
            palette.open()
            tryCompare(palette, "opened", true)
            compare(item(palette.contentItem, "rotaryLengthProbing").visible, false)
            compare(item(palette.contentItem, "singleAxisStockProbing").visible, false)
            compare(item(palette.contentItem, "manualStockLocation").visible, true)
            sm.idle = false
            compare(item(palette.contentItem, "manualStockLocation").enabled, false)
            palette.controlOpen = false
        }

        // The pure rules behind the Set and probe buttons.
        function test_probe_distance_data() {
            return [
                { tag: "far from the limit", args: [50, 0, 187, true], d: 38 },
                { tag: "10 from the limit", args: [177, 0, 187, true], d: 10 },
                { tag: "toward the low limit", args: [12.5, 0, 187, false], d: 12.5 },
                { tag: "no room", args: [187, 0, 187, true], d: null },
                { tag: "almost no room", args: [186.9995, 0, 187, true], d: null },
                { tag: "past the limit", args: [-0.4, 0, 187, false], d: null },
                { tag: "unknown position", args: [NaN, 0, 187, true], d: null },
                { tag: "unknown limit", args: [50, 0, undefined, true], d: null },
                { tag: "rounding noise", args: [176.99999999999997, 0, 187, true], d: 10 }
            ]
        }
        function test_probe_distance(data) {
            compare(Rules.probeDistance.apply(null, data.args), data.d)
        }
        function test_probe_program() {
            compare(Rules.probeProgram("X", true, 10), "{prbin:5}\nG54 G91 G38.3 X10 F100\n")
            compare(Rules.probeProgram("Y", false, 12.5), "{prbin:5}\nG54 G91 G38.3 Y-12.5 F100\n")
            compare(Rules.probeProgram("X", false, 0.0015), "{prbin:5}\nG54 G91 G38.3 X-0.0015 F100\n")
            compare(Rules.kProbeZProgram, "{prbin:5}\nG54 G91 G38.3 Z-100 F100\n")
        }
        function test_stock_rules_data() {
            var s = { probed: 30, rotary: false, anchored: false, span: 180, offset: 10, size: 100 }
            function w(o) { var r = {}; for (var k in s) r[k] = s[k]; for (k in o) r[k] = o[k]; return r }
            function manual(axis) { return function(x) { return Rules.manualStock(x, axis) } }
            function edge(axis, nearSide) { return function(x) { return Rules.singleAxisStock(x, axis, nearSide) } }
            return [
                { tag: "manual X", rule: manual("X"), s: s, writes: [["offsetX", 30]] },
                { tag: "manual X right-anchored", rule: manual("X"), s: w({ anchored: true }), writes: [["width", 140]] },
                { tag: "manual X right-anchored, no width", rule: manual("X"), s: w({ anchored: true, probed: 175 }), error: true },
                { tag: "manual length", rule: manual("X"), s: w({ rotary: true, probed: 60 }), writes: [["length", 60], ["offsetX", 0]] },
                { tag: "manual length, negative", rule: manual("X"), s: w({ rotary: true, probed: -2 }), error: true },
                { tag: "manual Y", rule: manual("Y"), s: w({ rotary: true }), writes: [["offsetY", 30]] },
                { tag: "manual Y back-anchored", rule: manual("Y"), s: w({ anchored: true }), writes: [["depth", 140]] },
                { tag: "left edge", rule: edge("X", true), s: s, writes: [["offsetX", 30]] },
                { tag: "left edge right-anchored", rule: edge("X", true), s: w({ anchored: true }), writes: [["width", 140]] },
                { tag: "right edge", rule: edge("X", false), s: w({ probed: 90 }), writes: [["width", 80]] },
                { tag: "right edge left of the offset", rule: edge("X", false), s: w({ probed: 5 }), error: true },
                { tag: "right edge right-anchored", rule: edge("X", false), s: w({ anchored: true, probed: 150 }), writes: [["offsetX", 30]] },
                { tag: "right end on the rotary axis", rule: edge("X", false), s: w({ rotary: true, probed: 60 }), writes: [["length", 60], ["offsetX", 0]] },
                { tag: "front edge", rule: edge("Y", true), s: s, writes: [["offsetY", 30]] },
                { tag: "front edge back-anchored", rule: edge("Y", true), s: w({ anchored: true }), writes: [["depth", 140]] },
                { tag: "back edge", rule: edge("Y", false), s: w({ probed: 70 }), writes: [["depth", 60]] },
                { tag: "back edge in front of the offset", rule: edge("Y", false), s: w({ probed: 5 }), error: true },
                { tag: "back edge on the rotary axis", rule: edge("Y", false), s: w({ rotary: true, probed: 70 }), writes: [["depth", 60]] },
                { tag: "back edge back-anchored", rule: edge("Y", false), s: w({ anchored: true, probed: 150 }), writes: [["offsetY", 30]] },
                { tag: "not a number", rule: manual("X"), s: w({ probed: NaN }), error: true }
            ]
        }
        function test_stock_rules(data) {
            var outcome = data.rule(data.s)
            if (data.error) {
                verify(!!outcome.error, JSON.stringify(outcome))
                return
            }
            compare(outcome.writes.map(function(x) { return [x.what, x.value] }), data.writes)
        }
        function test_stock_height_rule() {
            compare(Rules.stockZ(25, 5, false).writes, [{ what: "thickness", value: 20 }])
            compare(Rules.stockZ(12, 0, true).writes, [{ what: "radius", value: 12 }, { what: "thickness", value: 12 }])
            verify(!!Rules.stockZ(4, 5, false).error, "below the stock's z offset")
        }
    }
}
