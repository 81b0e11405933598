import QtQuick 2.11
import QtQuick.Window 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import Qt.labs.platform 1.1 as Platform
import QtQuick.VirtualKeyboard 2.15
import Zentraloq 1.0
import "Components"
import "ShellRules.js" as Rules
import "Components/Browser.js" as Browser
import "Components/EditRules.js" as Edits

ApplicationWindow {
    id: mainWindow
    objectName: "mainWindow"
    title: ZentraloqDisplayName
    width: 1920
    height: 1080
    minimumWidth: 720
    minimumHeight: 720
    visible: true
    color: theme.toneDarkerGray

    OTheme { id: theme }
    OActions { id: actions }
    property alias actions: actions
    property alias navigation: navigation

    // Shared state that many pages read.
    property var millScene: null
    property Item oContentView: null
    // The machine's state machine (tests of the pages put in a stand-in).
    property QtObject stateMachine: machineStateMachine
    // Its flags, readable while a test has taken it away.
    readonly property var smFlags: stateMachine || ({})
    readonly property var wizards: [toolInstallWizard, toolMultiWizard, locateBracketWizard, locateBracketCNCWizard,
        locateLPVWizard, locateLPVendstopWizard, locateDuvePCBWizard, locateAaxisWizard, probeMaterialWizard,
        probeMaterial4AlengthWizard, probeMaterial4AradiusWizard, probeCornerWizard, probeBossWizard, probeBoreWizard,
        probeRectWizard, probePocketWizard, setOriginWizard, setOriginSingleaxisWizard, setMaterialOriginWizard,
        setMaterialOriginSingleaxisWizard, warmupWizard, cleanupWizard, plateSwapWizard]
    readonly property bool wizardOpen: wizards.some(function(w) { return w.visible })
    // The set-origin wizards keep the machine control panel open.
    readonly property bool originWizardOpen: [setOriginWizard, setOriginSingleaxisWizard, setMaterialOriginWizard,
        setMaterialOriginSingleaxisWizard].some(function(w) { return w.visible })
    readonly property bool toolWizardOpen: toolInstallWizard.visible || toolMultiWizard.visible
    readonly property bool stackCoverOpen: wizardOpen || jobStatusDialog.visible
    readonly property bool controlOpen: controlWindow.visible
    // The firmware wizard that the machine's triggers and the update action
    // reach: a running one keeps them to its end, so that a flash is never
    // abandoned nor started twice; else the control screen's while it is open.
    readonly property QtObject firmwareWizard: firmwareUpdateWizard.running ? firmwareUpdateWizard
        : controlFirmwareUpdateWizard.running || controlOpen ? controlFirmwareUpdateWizard : firmwareUpdateWizard
    readonly property bool experimentalFeaturesOn: ZentraloqVersion.indexOf("dev") >= 0
    property var materialTypeGlobal
    property bool cncBracketInUse: false
    property real cncBracketX: 0.0
    property real cncBracketY: 0.0
    readonly property bool aaxison: Mill.millSetup.aaxis.attached
    readonly property real totalMilledTime: Mill.totalMilledTime
    readonly property real lastJobMillTime: Mill.lastJobMillTime
    readonly property real lastMaintenanceTime: Mill.configuration.lastMaintenanceTime
    property string versionBeforeConnect: ""
    // Re-read as plans come and go and as they change.
    readonly property bool somePlanNeedsGen: settledPlans().some(function(p) {
        return p.visible && planIsGeneratedfunc(p) && p.needsGCodeRegenerated
    })
    readonly property bool somePlansAreGenType: settledPlans().some(function(p) { return planIsGeneratedfunc(p) })
    // The field being edited shows what is not yet in effect.
    readonly property bool hasEditUnderWay: Edits.editUnderWay(activeFocusItem)
    property bool stackCollapsed: false
    readonly property bool debugConsoleShown: debugConsoleLoader.state !== "" && debugConsoleLoader.shown

    // Machine-model tests: the connected board (empty while none) and the
    // setup kept from the previous run.
    function modelIsCNC(name) { return name.indexOf("Bench CNC") >= 0 }
    function modelIsCompact(name) { return name.indexOf("Ardentyl") >= 0 }
    function modelIsMk3(name) { return name.indexOf("Elite") >= 0 && name.indexOf("CNC") >= 0 }
    function modelIsPCB(name) { return name.indexOf("PCB") >= 0 || name.indexOf("Quarvelin") >= 0 }
    readonly property bool hardwareIsCNC: modelIsCNC(Mill.hardwareVersionString)
    readonly property bool hardwareIsCompact: modelIsCompact(Mill.hardwareVersionString)
    readonly property bool hardwareIsMk3: modelIsMk3(Mill.hardwareVersionString)
    readonly property bool hardwareIsPCB: modelIsPCB(Mill.hardwareVersionString)
    readonly property bool setupIsCNC: modelIsCNC(Mill.millSetup.millVersionString)
    readonly property bool setupIsCompact: modelIsCompact(Mill.millSetup.millVersionString)
    readonly property bool setupIsMk3: modelIsMk3(Mill.millSetup.millVersionString)
    readonly property bool setupIsPCB: modelIsPCB(Mill.millSetup.millVersionString)

    function className(obj) {
        var text = String(obj)
        var open = text.indexOf("(")
        return open < 0 ? text : text.substring(0, open)
    }
    function planIsPCBfunc(plan) { var c = className(plan); return c === "OGerberPlan" || c === "OEaglePlan" }
    function planIsSTLfunc(plan) { return className(plan) === "OSTLPlan" }
    function planIsSVGfunc(plan) { return className(plan) === "OSVGPlan" }
    function planIsCCAMfunc(plan) { return className(plan) === "OConversationalCAMPlan" }
    function planIsTextCAMfunc(plan) { return className(plan) === "OGeneratedTextPlan" }
    function planIsGeneratedfunc(plan) {
        return planIsPCBfunc(plan) || planIsSTLfunc(plan) || planIsSVGfunc(plan)
               || planIsCCAMfunc(plan) || planIsTextCAMfunc(plan)
    }

    // Stack index of each page id; the home screen has none.
    readonly property var stackIndexOfPage: ({ estimate: 0, materialSetup: 1, millingJobSetup: 2, summaryRun: 3, settings: 4 })
    readonly property var stackPanels: [estimatePanel, materialSetupPanel, millingJobSetupPanel, summaryRunPanel, settingsPanel]

    // An edit ends whenever the user turns elsewhere: the field being
    // edited gives up the focus and so takes or refuses its text, as on
    // Return. Every command that acts on what the fields hold ends it first.
    function finishEdit() {
        var editor = activeFocusItem
        if (editor && editor.editingFinished !== undefined) editor.focus = false
    }

    function showPage(pageId) {
        finishEdit()
        var home = pageId === navigation.homePage
        // The page first, so that the one shown before does not make its
        // cards again while the work area appears.
        if (!home) stack.currentIndex = stackIndexOfPage[pageId]
        homeScreen.visible = home && !SingleMonitorControl
        workArea.visible = !home
    }
    function showHelp(title, fileUrl) { helpWindow.show(title, fileUrl) }
    // The pages' links open here; where no browser opens, a message gives
    // the address.
    function openLink(address) {
        var problem = Browser.open(address)
        if (problem === "") return
        browserProblemDialog.text = problem
        browserProblemDialog.open()
    }
    function showPanelHelp(index) {
        var panel = stackPanels[index]
        helpWindow.show(panel.title, Qt.resolvedUrl(panel.helpPage))
    }

    function toggleDebugConsole() {
        if (debugConsoleLoader.state === "") debugConsoleLoader.state = "popup"
        // A detached console behind this window comes forward instead.
        else if (debugConsoleLoader.state === "window" && debugConsoleLoader.shown && !actions.inFront(debugConsoleWindow))
            actions.bringToFront(debugConsoleWindow, false)
        else debugConsoleLoader.shown = !debugConsoleLoader.shown
    }
    function toggleMachineControl() {
        if (machineControlLoader.state === "") machineControlLoader.state = "popup"
        else machineControlLoader.shown = !machineControlLoader.shown
    }
    function machineControlOpen() {
        if (machineControlLoader.state === "") machineControlLoader.state = "popup"
        machineControlLoader.shown = true
    }
    function machineControlClose() {
        if (machineControlLoader.state === "") machineControlLoader.state = "popup"
        machineControlLoader.shown = false
    }

    function documentPlans() {
        var plans = []
        for (var i = 0; i < Document.plans.count; ++i) plans.push(Document.plans.get(i))
        return plans
    }
    // For summaries over all plans: none while a bundle opens, so that they
    // are worked out once for all its plans instead of again for each one.
    function settledPlans() { return Document.bundlePlansTotal > 0 ? [] : documentPlans() }

    function placeOnScreen(window, index, dx, dy) {
        var screens = Qt.application.screens
        var screen = index >= 0 && index < screens.length ? screens[index] : null
        if (!screen) return
        window.screen = screen
        window.x = screen.virtualX + dx
        window.y = screen.virtualY + dy
    }

    // The stack folds while a wizard or the job status dialog is open; after
    // a tool change during a job it stays folded for the job.
    property bool toolWizardClosedDuringJob: false
    onStackCoverOpenChanged: {
        // The home page steps aside too, so the machine shows beside the wizard.
        homeScreen.visible = !stackCoverOpen && navigation.currentPage === navigation.homePage && !SingleMonitorControl
        if (stackCoverOpen) {
            stackCollapsed = true
            toolWizardClosedDuringJob = false
        } else {
            // After the tool wizards' own handler, whichever runs first.
            Qt.callLater(function() { if (!stackCoverOpen && !toolWizardClosedDuringJob) stackCollapsed = false })
        }
    }
    onToolWizardOpenChanged: {
        if (toolWizardOpen) return
        machineControlLoader.forceOpen = false
        toolWizardClosedDuringJob = !!(stateMachine && stateMachine.runningJob)
    }
    // However the job ended (also by a cancelled tool change, whose wizard
    // may close before the job does), its page shows again.
    readonly property bool jobRunning: !!smFlags.runningJob
    onJobRunningChanged: {
        if (jobRunning) return
        toolWizardClosedDuringJob = false
        Qt.callLater(function() { if (!stackCoverOpen && !jobRunning) stackCollapsed = false })
    }
    onOriginWizardOpenChanged: machineControlLoader.forceOpen = originWizardOpen

    Component.onCompleted: {
        navigation.setCurrentPage(navigation.homePage)
        versionBeforeConnect = Mill.millSetup.millVersionString
        console.log("==got MainWindowIndex " + MainWindowIndex + " ControlWindowIndex " + ControlWindowIndex
                    + " NumScreens " + NumScreens)
        var screens = Qt.application.screens
        if (MainWindowIndex >= 0 && MainWindowIndex < screens.length) {
            var screen = screens[MainWindowIndex]
            var place = Rules.windowPlacement(screen, mainWindow.width, mainWindow.height, 10, 55)
            mainWindow.screen = screen
            mainWindow.x = place.x
            mainWindow.y = place.y
            if (place.maximized && !SingleMonitorControl) mainWindow.showMaximized()
        }
        if (SingleMonitorControl) {
            mainWindow.showFullScreen()
            navigation.visible = false
            homeScreen.visible = false
        }
    }

    // However the application is quit, the tool library keeps only
    // confirmed edits, as its close button does.
    onClosing: if (toolLibrary.visible) toolLibrary.close()

    Shortcut {
        sequence: StandardKey.FullScreen
        onActivated: mainWindow.visibility === Window.FullScreen ? mainWindow.showNormal() : mainWindow.showFullScreen()
    }

    OStateMachine {
        id: machineStateMachine
        hardwareIsMk3: mainWindow.hardwareIsMk3
        hardwareIsCNC: mainWindow.hardwareIsCNC
        hardwareIsCompact: mainWindow.hardwareIsCompact
        hardwareIsPCB: mainWindow.hardwareIsPCB
        aaxison: mainWindow.aaxison
        controlOpen: mainWindow.controlOpen
        jobStatusDialog: jobStatusDialog
        confirmDialog: confirmDialog
        queryCleanupDialog: queryCleanupDialog
        controlQueryCleanupDialog: controlQueryCleanupDialog
        queryAaxisResetDialog: queryAaxisReset
        toolChangeUI: toolInstallWizard
        toolChangeUIcontrol: controlToolInstallWizard
        confirmJobUIcontrol: controlJobConfirmationDialog
        toolMultiUI: toolMultiWizard
        locateBracketUI: locateBracketWizard
        confirmJobUI: jobConfirmationDialog
        probeMaterialUI: probeMaterialWizard
        probeMaterial4AlengthUI: probeMaterial4AlengthWizard
        probeMaterial4AradiusUI: probeMaterial4AradiusWizard
        locateBracketCNCUI: locateBracketCNCWizard
        locateBracketCNCUIcontrol: locateBracketCNCWizardControl
        cncBracketHolder: mainWindow
        locateLPVUI: locateLPVWizard
        locateLPVendstopUI: locateLPVendstopWizard
        locateDuvePCBUI: locateDuvePCBWizard
        locateAaxisUI: locateAaxisWizard
        probeCornerUI: probeCornerWizard
        probeBossUI: probeBossWizard
        probeBoreUI: probeBoreWizard
        probeRectUI: probeRectWizard
        probePocketUI: probePocketWizard
        probeMaterialUIcontrol: probeMaterialWizardControl
        cantProbeWithoutTool: cantProbeWithoutTool
        warmupUI: warmupWizard
        cleanupUI: cleanupWizard
        cleanupUIcontrol: controlCleanupWizard
    }

    // The 3D view fills the window behind everything; with the visualisation
    // disabled (read once at start, as its switch's note says) it is never
    // created and the window's plain background shows.
    Item {
        id: viewArea
        anchors.fill: parent
        anchors.leftMargin: SingleMonitorControl ? 0 : navigation.width + (workArea.visible ? workArea.width : 0)
        readonly property int contentViewMargin: 30
        Loader {
            id: contentView
            objectName: "contentViewLoader"
            anchors.fill: parent
            active: false
            sourceComponent: OContentView {
                // The home page covers the view's left part: the banners and
                // the cameras' framing keep right of it.
                coveredLeft: homeScreen.visible ? homeScreen.width : 0
            }
            Component.onCompleted: active = !Settings.disableViz
        }
        // Without the view its banners still tell the machine's condition.
        Loader {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 20 }
            active: !contentView.active
            sourceComponent: OViewBanners { coveredLeft: homeScreen.visible ? homeScreen.width : 0 }
        }
        // Left of the view's button column and below its SAVE button.
        ODRO {
            anchors {
                right: parent.right; top: parent.top
                rightMargin: viewArea.contentViewMargin + 50
                topMargin: viewArea.contentViewMargin + 52
            }
            aaxison: mainWindow.aaxison
        }
        // The panel computer's way back to its control screen, with or
        // without the view, while that screen is hidden or covered.
        Button {
            objectName: "showControlButton"
            anchors { right: parent.right; top: parent.top; margins: viewArea.contentViewMargin }
            width: 120
            height: 40
            text: qsTr("CONTROL")
            visible: PanelComputer && !SingleMonitorControl && !controlWindow.inFront
            onClicked: actions.bringToFront(controlWindow, true)
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ONavigationPanel {
            id: navigation
            objectName: "navigationPanel"
            Layout.fillHeight: true
            machineControlVisible: machineControlLoader.shown
            estimateComplete: estimatePanel.complete
            materialSetupComplete: materialSetupPanel.complete
            millingJobSetupComplete: millingJobSetupPanel.complete
            onCurrentPageChanged: if (currentPage !== null) mainWindow.showPage(currentPage)
            onTabClicked: mainWindow.stackCollapsed = false
            onJogClicked: {
                if (machineControlChecked) mainWindow.machineControlOpen()
                else mainWindow.machineControlClose()
            }
        }

        OHomeScreen {
            id: homeScreen
            objectName: "homeScreen"
            enabled: !SingleMonitorControl
            Layout.fillHeight: true
            Layout.preferredWidth: 1100
        }

        Item {
            id: workArea
            objectName: "workArea"
            visible: false
            Layout.fillHeight: true
            Layout.preferredWidth: stack.width + collapseButton.width
            StackLayout {
                id: stack
                objectName: "panelStack"
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                width: mainWindow.stackCollapsed ? 20 : 498
                onCurrentIndexChanged: if (helpWindow.visible) mainWindow.showPanelHelp(currentIndex)
                OEstimate {
                    id: estimatePanel
                    collapsed: mainWindow.stackCollapsed
                    onNextClicked: navigation.setCurrentPage(navigation.millingJobSetupPage)
                    onPlanSetupRequested: navigation.setCurrentPage(navigation.millingJobSetupPage)
                    onBackClicked: navigation.setCurrentPage(navigation.materialSetupPage)
                    onHelpRequested: mainWindow.showHelp(title, fileUrl)
                }
                OMaterialSetup {
                    id: materialSetupPanel
                    collapsed: mainWindow.stackCollapsed
                    stateMachine: mainWindow.stateMachine
                    aaxison: mainWindow.aaxison
                    setupIsCNC: mainWindow.setupIsCNC
                    setupIsCompact: mainWindow.setupIsCompact
                    experimentalFeaturesOn: mainWindow.experimentalFeaturesOn
                    cncBracketInUse: mainWindow.cncBracketInUse
                    cncBracketX: mainWindow.cncBracketX
                    cncBracketY: mainWindow.cncBracketY
                    stepChangeDialog: lpvStepChangeDialog
                    probingPalette: materialPlacementDialog
                    onBedSwapRequested: {
                        plateSwapWizard.toFixturing = toFixturing
                        plateSwapWizard.toPCB = toPCB
                        plateSwapWizard.open()
                    }
                    onLBracketRemoved: {
                        mainWindow.cncBracketInUse = false
                        mainWindow.cncBracketX = 0
                        mainWindow.cncBracketY = 0
                    }
                    onNextClicked: navigation.setCurrentPage(navigation.estimatePage)
                    onBackClicked: navigation.setCurrentPage(navigation.homePage)
                    onHelpRequested: mainWindow.showHelp(title, fileUrl)
                }
                OMillingJobSetup {
                    id: millingJobSetupPanel
                    collapsed: mainWindow.stackCollapsed
                    onNextClicked: navigation.setCurrentPage(navigation.summaryRunPage)
                    onBackClicked: navigation.setCurrentPage(navigation.estimatePage)
                    onHelpRequested: mainWindow.showHelp(title, fileUrl)
                }
                OSummaryRun {
                    id: summaryRunPanel
                    collapsed: mainWindow.stackCollapsed
                    onBackClicked: navigation.setCurrentPage(navigation.millingJobSetupPage)
                    onHelpRequested: mainWindow.showHelp(title, fileUrl)
                }
                OSettings {
                    id: settingsPanel
                    collapsed: mainWindow.stackCollapsed
                    onHelpRequested: mainWindow.showHelp(title, fileUrl)
                }
            }
            ODialogButton {
                id: collapseButton
                objectName: "collapseButton"
                anchors { left: stack.right; verticalCenter: parent.verticalCenter }
                implicitWidth: 24
                implicitHeight: 64
                buttonBorderWidth: 0
                iconSource: "../images/left_arrow.svg"
                iconRotation: mainWindow.stackCollapsed ? 180 : 0
                onClicked: mainWindow.stackCollapsed = !mainWindow.stackCollapsed
            }
        }
        Item { Layout.fillWidth: true; Layout.fillHeight: true }
    }

    // A press anywhere outside the field being edited ends its edit before
    // it reaches what lies under it; the press itself goes on.
    MouseArea {
        id: editEnder
        anchors.fill: parent
        z: 1000
        acceptedButtons: Qt.AllButtons
        onPressed: {
            var editor = mainWindow.activeFocusItem
            if (editor && !editor.contains(editor.mapFromItem(editEnder, mouse.x, mouse.y))) mainWindow.finishEdit()
            mouse.accepted = false
        }
    }

    // Floating pages beside the stack, over the 3D view.
    OToolLibrary {
        id: toolLibrary
        x: navigation.width + 40
        y: 40
        onHelpRequested: mainWindow.showHelp(title, fileUrl)
    }

    // The debug console: not loaded, over the main window, or in its own window.
    Item {
        id: debugConsoleLoader
        objectName: "debugConsoleLoader"
        property bool shown: false
        readonly property var item: state === "popup" ? popupLoader.item : (state === "window" ? windowLoader.item : null)
        anchors.fill: parent
        visible: state === "popup" && shown
        z: 10
        states: [ State { name: "popup" }, State { name: "window" } ]
        onStateChanged: shown = true
        Loader {
            id: popupLoader
            active: debugConsoleLoader.state === "popup"
            x: navigation.width + 20
            y: parent.height - height - 20
            width: 1600 + (mainWindow.width - 1920)
            height: 642
            sourceComponent: debugConsoleComponent
            onLoaded: item.detached = false
        }
    }
    Window {
        id: debugConsoleWindow
        objectName: "debugConsoleWindow"
        width: 1600
        height: 960
        minimumWidth: 1280
        minimumHeight: 800
        visible: debugConsoleLoader.state === "window" && debugConsoleLoader.shown
        color: theme.dialogColor
        onClosing: debugConsoleLoader.shown = false
        // Once it is on screen: a window not yet shown takes no keys.
        onVisibleChanged: if (visible) Qt.callLater(comeForward)
        function comeForward() {
            raise()
            requestActivate()
        }
        Loader {
            id: windowLoader
            anchors.fill: parent
            active: debugConsoleLoader.state === "window"
            sourceComponent: debugConsoleComponent
            onLoaded: item.detached = true
        }
    }
    Component {
        id: debugConsoleComponent
        ODebugConsole {
            onDetach: debugConsoleLoader.state = "window"
            onAttach: debugConsoleLoader.state = "popup"
            onCloseClicked: debugConsoleLoader.shown = false
            onHelpRequested: mainWindow.showHelp("Debug Console", Qt.resolvedUrl(fileUrl))
        }
    }

    // The machine control panel: not loaded, beside the stack, or its own
    // window. One panel moves between the two, so its step size and mode stay.
    Item {
        id: machineControlLoader
        objectName: "machineControlLoader"
        property bool shown: false
        property bool forceOpen: false
        readonly property bool detached: state === "window"
        x: navigation.width + workArea.width + (mainWindow.wizardOpen ? 720 : 20)
        y: 80
        width: 694
        height: 546
        visible: state === "popup" && shown
        states: [ State { name: "popup" }, State { name: "window" } ]
        // Detached, the panel's window opens where the panel stood, clear of the tabs.
        onStateChanged: {
            if (state !== "window") return
            var at = mapToGlobal(0, 0)
            var place = Rules.detachedWindowPlacement(at, navigation.mapToGlobal(navigation.width, 0).x,
                                                      mainWindow.screen, machineControlWindow.width,
                                                      machineControlWindow.height)
            machineControlWindow.x = place.x
            machineControlWindow.y = place.y
        }
        onForceOpenChanged: {
            if (forceOpen) mainWindow.machineControlOpen()
            else if (!navigation.machineControlChecked) shown = false
        }
        OMachineControl {
            objectName: "machineControl"
            parent: machineControlLoader.detached ? machineControlWindow.contentItem : machineControlLoader
            detached: machineControlLoader.detached
            actions: actions
            stateMachine: mainWindow.stateMachine
            wizardOpen: mainWindow.wizardOpen
            aaxison: mainWindow.aaxison
            hardwareIsMk3: mainWindow.hardwareIsMk3
            onHelpRequested: mainWindow.showHelp("Machine Control", fileUrl)
            onCloseClicked: {
                navigation.machineControlChecked = false
                mainWindow.machineControlClose()
            }
            onDetach: machineControlLoader.state = "window"
            onAttach: machineControlLoader.state = "popup"
        }
    }
    // A tool window; declared inside the main window it is transient to it,
    // so it stays above it.
    Window {
        id: machineControlWindow
        objectName: "machineControlWindow"
        title: "Machine Control"
        flags: Qt.Tool
        width: 694
        height: 546
        minimumWidth: 694
        maximumWidth: 694
        minimumHeight: 546
        maximumHeight: 546
        color: theme.panelColor
        visible: machineControlLoader.detached && machineControlLoader.shown
        // The main window's keyboard commands stop at its own border: the
        // machine's stop, pause and resume keys work with the focus here too.
        Shortcut { sequence: "Esc"; enabled: actions.cancelJob.enabled; onActivated: actions.cancelJob.trigger() }
        Shortcut { sequence: "Space"; enabled: actions.pauseJob.enabled; onActivated: actions.pauseJob.trigger() }
        Shortcut { sequence: "Space"; enabled: actions.resumeJob.enabled; onActivated: actions.resumeJob.trigger() }
        // Closed, the panel goes back into the main window, hidden as by its own close button.
        onClosing: {
            navigation.machineControlChecked = false
            mainWindow.machineControlClose()
            machineControlLoader.state = "popup"
        }
    }

    // Dialogs and wizards.
    OHelpWindow { id: helpWindow; parent: Overlay.overlay; x: navigation.width + 520; y: 60 }
    OAboutDialog { id: aboutDialog; parent: Overlay.overlay }

    OFileChooser {
        id: fileDialog
        objectName: "fileDialog"
        onAccepted: {
            if (existing) {
                Recents.addFile(file)
                mainWindow.openChosenFile(file)
            } else {
                Document.save(file)
            }
        }
    }
    function openChosenFile(url) {
        if (!Rules.isProject(url)) {
            Document.importFile(url)
        } else if (controlOpen) {
            Document.setUseProjectStock(true)
            Document.importFile(url)
        } else {
            kxpQueryDialog.fileUrl = url
            kxpQueryDialog.open()
        }
    }

    OMessageDialog {
        id: kxpQueryDialog
        objectName: "kxpQueryDialog"
        property url fileUrl: ""
        parent: Overlay.overlay
        width: 800
        title: "Load Stock Properties?"
        closeButtonVisible: false
        text: "In addition to plan files, this Korvex Project file may contain stock material properties and fixturing information. "
              + "Would you like to load stock properties from the project file, or just plans, keeping your current stock setup? "
              + "A circuit board still brings its laminate, as when it is opened on its own: a stock set up as a circuit board takes "
              + "the board's laminate at its thickness, any other stock becomes the board's own sheet. The stock keeps its place and "
              + "alignment."
              + "\n\n"
              + "Note that if you load stock properties you will usually still want to run Material Probing to make sure your stock is "
              + "aligned exactly, unless it is mounted in the exact same fixturing the project was created with."
        // The margins go round the whole row: on one button they would
        // lift it above the others.
        footer: Item {
            implicitHeight: kxpButtons.implicitHeight + kxpQueryDialog.dialogPadding
            RowLayout {
                id: kxpButtons
                anchors { left: parent.left; right: parent.right; top: parent.top; rightMargin: kxpQueryDialog.dialogPadding }
                spacing: 8
                Item { Layout.fillWidth: true }
                ODialogButton { objectName: "kxpCancel"; text: "CANCEL"; onClicked: kxpQueryDialog.close() }
                ODialogButton {
                    objectName: "kxpPlansOnly"
                    text: "LOAD PLANS ONLY"
                    onClicked: { kxpQueryDialog.close(); Document.setUseProjectStock(false); Document.importFile(kxpQueryDialog.fileUrl) }
                }
                ONextButton {
                    objectName: "kxpPlansAndStock"
                    text: "LOAD PLANS AND STOCK"
                    onClicked: { kxpQueryDialog.close(); Document.setUseProjectStock(true); Document.importFile(kxpQueryDialog.fileUrl) }
                }
            }
        }
    }

    OMessageDialog {
        id: workspaceClearConfirmation
        objectName: "workspaceClearConfirmation"
        property url planUrl: ""
        parent: Overlay.overlay
        title: "Clear workspace?"
        text: "Loading a .kxp or .kxm file will clear your current workspace. Continue?"
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: {
            mainWindow.documentPlans().forEach(function(p) { Document.removePlan(p) })
            Document.importFile(planUrl)
        }
    }
    OMessageDialog {
        id: fileErrorDialog
        objectName: "fileErrorDialog"
        parent: Overlay.overlay
        title: "Could not open the file"
        standardButtons: Dialog.Ok
    }
    // Shown while a bundle's plans are made; the window keeps drawing.
    ODialog {
        id: bundleProgressDialog
        objectName: "bundleProgressDialog"
        readonly property int total: Document.bundlePlansTotal || 0
        readonly property int made: Document.bundlePlansOpened || 0
        parent: Overlay.overlay
        x: (parent.width - width) / 2
        y: (parent.height - height) / 2
        width: 560
        title: "Opening the bundle"
        closeButtonVisible: false
        visible: total > 0
        ColumnLayout {
            anchors { left: parent.left; right: parent.right }
            spacing: 12
            OText {
                objectName: "bundleProgressText"
                text: "Making plan " + Math.min(bundleProgressDialog.made + 1, bundleProgressDialog.total)
                      + " of " + bundleProgressDialog.total + "…"
            }
            ProgressBar {
                objectName: "bundleProgressBar"
                Layout.fillWidth: true
                from: 0
                to: Math.max(1, bundleProgressDialog.total)
                value: bundleProgressDialog.made
            }
        }
    }
    // Shown while a design file is read for longer than a moment (a bundle
    // shows its own progress); the window keeps drawing, input waits.
    ODialog {
        id: readingDialog
        objectName: "readingDialog"
        parent: Overlay.overlay
        x: (parent.width - width) / 2
        y: (parent.height - height) / 2
        width: 560
        title: "Opening the file"
        closeButtonVisible: false
        visible: !!Document.readingFile && !bundleProgressDialog.visible
        ColumnLayout {
            anchors { left: parent.left; right: parent.right }
            spacing: 12
            OText {
                objectName: "readingText"
                Layout.fillWidth: true
                elide: Text.ElideMiddle
                text: "Reading \u201c" + Document.readingFile + "\u201d\u2026"
            }
            ProgressBar {
                objectName: "readingProgressBar"
                Layout.fillWidth: true
                indeterminate: true
            }
        }
    }
    Connections {
        target: Document
        function onNeedsWorkspaceResetConfirmed(planUrl) {
            workspaceClearConfirmation.planUrl = planUrl
            workspaceClearConfirmation.open()
        }
        function onPlanFatalLoadError(description) {
            fileErrorDialog.title = "Could not open the file"
            fileErrorDialog.text = description
            fileErrorDialog.open()
        }
        function onPlanFatalSaveError(description) {
            fileErrorDialog.title = "Could not save the workspace"
            fileErrorDialog.text = description
            fileErrorDialog.open()
        }
    }

    OMessageDialog {
        id: relaunchForHWChange
        objectName: "relaunchForHWChange"
        parent: Overlay.overlay
        title: "Restart to change machine type"
        text: "The Korvex Milling Machine you just connected is a different model than the one "
              + "the Korvex Tools software started with.\nIts bed, travel and visualization are in use already: "
              + "jobs are placed and cut for it. To start afresh with it, "
              + "click OK to quit, then restart the Korvex Tools application."
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: actions.quitApplication.trigger()
    }
    Connections {
        target: Mill
        function onHardwareVersionChanged() {
            if (Rules.restartNeeded(Mill.hardwareVersionString, mainWindow.versionBeforeConnect))
                relaunchForHWChange.open()
        }
        function onTotalMilledTimeChanged() { mainWindow.checkMaintenance() }
    }

    // Opened once per crossing: not again while it is shown.
    function checkMaintenance() {
        console.log("==checkTotalMilledTime, total " + Mill.totalMilledTime + " lastMaint " + lastMaintenanceTime)
        if (!Rules.maintenanceDue(Mill.totalMilledTime, lastMaintenanceTime, Settings.promptMaintenance)) return
        var dialog = controlOpen ? controlMaintenanceDialog : maintenanceDialog
        if (!dialog.visible) dialog.open()
    }

    OMessageDialog {
        id: browserProblemDialog
        objectName: "browserProblemDialog"
        parent: Overlay.overlay
        title: "No web browser"
        standardButtons: Dialog.Ok
        // Selectable, so that the address can be copied.
        contentItem: TextEdit {
            objectName: "browserProblemText"
            text: browserProblemDialog.text
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: theme.openSans_16
            color: theme.defaultTextColor
            selectionColor: theme.toneLightBlue
        }
    }
    OMessageDialog {
        id: confirmDialog
        objectName: "confirmDialog"
        parent: Overlay.overlay
        title: "Start milling?"
        text: "Milling will pause and prompt you to change the tool when necessary."
        standardButtons: Dialog.Ok | Dialog.Cancel
    }
    OMessageDialog {
        id: planNeedsRegenDialog
        objectName: "planNeedsRegenDialog"
        property var planlist: []
        parent: Overlay.overlay
        title: "Warning: GCode out of date?"
        text: "There have been changes to the inputs for one or more visible plans since their GCode was last generated. "
              + (mainWindow.millScene ? "Begin milling anyway with current GCode shown in the preview?"
                                      : "Begin milling anyway with current GCode?")
              + "\nClick OK to start milling, or CANCEL and return to the FILE SETUP tab to re-generate Plan GCode."
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: if (mainWindow.stateMachine) mainWindow.stateMachine.cut(planlist)
    }
    OMessageDialog {
        id: cantProbeWithoutTool
        objectName: "cantProbeWithoutTool"
        parent: Overlay.overlay
        title: "Tool needed before probing"
        text: "Please install and touch-off a tool before probing your material."
        standardButtons: Dialog.Ok
    }
    OMessageDialog {
        id: cantProbeRightAligned
        parent: Overlay.overlay
        title: "Probing not supported for right-aligned material"
        text: "This probing routine only supports left-aligned material placement.\n"
              + "You can change your material alignment at the bottom of the Material Setup tab."
        standardButtons: Dialog.Ok
    }
    OMessageDialog {
        id: lpvStepChangeDialog
        property int whichStep: 0
        parent: Overlay.overlay
        title: "Change Low Profile Vise Step"
        text: "Changing your fixturing origin to a different step of the Low Profile Vise requires "
              + "re-running the Install Tool procedure."
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            ODialogButton { text: "CANCEL"; onClicked: lpvStepChangeDialog.close() }
            ODialogButton {
                text: "INSTALL LATER"
                onClicked: { lpvStepChangeDialog.close(); Mill.millSetup.lpv.surface = lpvStepChangeDialog.whichStep }
            }
            ONextButton {
                text: "INSTALL NOW"
                Layout.rightMargin: 16
                Layout.bottomMargin: 16
                onClicked: {
                    lpvStepChangeDialog.close()
                    Mill.millSetup.lpv.surface = lpvStepChangeDialog.whichStep
                    if (mainWindow.stateMachine) mainWindow.stateMachine.setupTool(null)
                }
            }
        }
    }
    OMessageDialog {
        id: queryCleanupDialog
        objectName: "queryCleanupDialog"
        parent: Overlay.overlay
        title: "Run Clean-up?"
        text: "Milling job Complete! Your job ran for %1. Would you like to run the Clean-Up Wizard to ".arg(Rules.durationText(mainWindow.lastJobMillTime, 2))
              + "walk through cleaning your machine?"
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: if (mainWindow.stateMachine) mainWindow.stateMachine.runCleanup()
    }

    // Sends the rotary axis back to a whole turn and zeroes it; only while
    // the machine is idle (console lines overtake a running job) and with
    // its position known.
    function resetAaxis() {
        var lines = Rules.aAxisResetLines(Mill.gcodeState.mpos.a)
        if (lines.length === 0) {
            aaxisResetRefused.text = "The position of the A axis is not known, so nothing was sent. Reset A0 later from the Jog panel."
            aaxisResetRefused.open()
            return
        }
        if (!stateMachine || !stateMachine.idle) {
            aaxisResetRefused.text = "The machine is busy, so nothing was sent. Reset A0 later from the Jog panel."
            aaxisResetRefused.open()
            return
        }
        lines.forEach(function(line) { Mill.commandLog.sourceModel.requestSendLine(line) })
    }
    OMessageDialog {
        id: queryAaxisReset
        objectName: "queryAaxisReset"
        parent: Overlay.overlay
        title: "Reset A axis?"
        text: "The Korvex Tools Bench CNC 4th Axis Accessory needs to reset its A0 position to ensure normal operations. "
              + "\nYou can do this now by clicking Okay or you can do it later by selecting Origin and then Set A0 in the Jog panel."
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: mainWindow.resetAaxis()
    }
    OMessageDialog {
        id: aaxisResetRefused
        objectName: "aaxisResetRefused"
        parent: Overlay.overlay
        title: "A axis not reset"
        standardButtons: Dialog.Ok
    }

    OFileDialog {
        id: saveLogDialog
        objectName: "saveLogDialog"
        // It stands over the window it was opened from.
        parentWindow: debugConsoleLoader.state === "window" ? debugConsoleWindow : mainWindow
        title: "Save Logfile"
        fileMode: Platform.FileDialog.SaveFile
        nameFilters: ["*.log"]
        defaultSuffix: "log"
        onAccepted: if (debugConsoleLoader.item) debugConsoleLoader.item.saveTo(file)
        // The detached console it was opened from stays in front.
        onVisibleChanged: if (!visible && debugConsoleLoader.state === "window" && debugConsoleLoader.shown)
                              Qt.callLater(debugConsoleWindow.comeForward)
    }
    OFileDialog {
        id: saveGcodeDialog
        property var outputplan: null
        title: "Save Plan GCode"
        fileMode: Platform.FileDialog.SaveFile
        nameFilters: ["*.gcode"]
        defaultSuffix: "gcode"
        onAccepted: if (outputplan) outputplan.saveGcodeToFile(file)
    }
    OFileDialog {
        id: reloadGcodeDialog
        property var targetplan: null
        title: "Reload Plan GCode"
        fileMode: Platform.FileDialog.OpenFile
        nameFilters: ["*.gcode"]
        onAccepted: if (targetplan) targetplan.restoreGeneratedGcodeFromFile(file)
    }

    // Pages, wizards and palettes of the machine, design and update work.
    OMaintenanceDialog { id: maintenanceDialog; parent: Overlay.overlay }
    OMillingJobStatusDialog {
        id: jobStatusDialog
        parent: Overlay.overlay
        x: navigation.width + 29
        y: 29
        stateMachine: mainWindow.stateMachine
        smallModel: mainWindow.hardwareIsCompact
        aaxison: mainWindow.aaxison
        onPaused: if (mainWindow.stateMachine) mainWindow.stateMachine.pause()
        onResumed: if (mainWindow.stateMachine) mainWindow.stateMachine.resume()
        onStopped: if (mainWindow.stateMachine) mainWindow.stateMachine.cancel()
        onHelpRequested: mainWindow.showHelp("Milling Control", fileUrl)
    }
    OJobConfirmationDialog {
        id: jobConfirmationDialog
        parent: Overlay.overlay
        x: (mainWindow.width - width) / 2
        y: (mainWindow.height - height) / 2
        stateMachine: mainWindow.stateMachine
        wanted: !!mainWindow.smFlags.verifyingJob && !mainWindow.smFlags.jobAtControl
        onHelpRequested: mainWindow.showHelp(title, fileUrl)
    }
    OHomingPrompt {
        id: homeMachine
        objectName: "homeMachine"
        parent: Overlay.overlay
        stateMachine: mainWindow.stateMachine
        readonly property bool wanted: !!mainWindow.smFlags.unhomed && !!mainWindow.smFlags.connected
        // The layers of a board the user opened, why a file could not be
        // opened or saved, and the maintenance reminder come first: those
        // dialogs answer what the user just did or would be hidden by the
        // prompt, while homing moves the machine and can wait until the user
        // turns to it. A prompt put off opens once they are done; one
        // cancelled stays closed.
        readonly property bool waitsForDialog: gerberFilePicker.asking || fileErrorDialog.visible
                                               || maintenanceDialog.visible
        property bool putOff: false
        function follow(wantedChanged) {
            if (!wanted) {
                putOff = false
                close()
            } else if (waitsForDialog) {
                if (wantedChanged || visible) putOff = true
                close()
            } else if (wantedChanged || putOff) {
                putOff = false
                open()
            }
        }
        onWantedChanged: follow(true)
        onWaitsForDialogChanged: follow(false)
        onHelpRequested: mainWindow.showHelp(title, fileUrl)
    }
    OAdvSVGHowtoDialog {
        id: advSVGHowtoDialog
        parent: Overlay.overlay
        x: (mainWindow.width - width) / 2
        y: (mainWindow.height - height) / 2
    }
    OConversationalCamPalette {
        id: convCamDialog
        parent: Overlay.overlay
        x: navigation.width + workArea.width + 30
        y: 29
    }
    OGerberFilePicker {
        id: gerberFilePicker
        parent: Overlay.overlay
        x: (mainWindow.width - width) / 2
        y: (mainWindow.height - height) / 2
    }
    OAdvancedProbingPalette {
        id: probingDialog
        parent: Overlay.overlay
        x: navigation.width + 50
        y: 29
        stateMachine: mainWindow.stateMachine
        wizards: ({ singleAxis: setOriginSingleaxisWizard, manual: setOriginWizard, corner: probeCornerWizard,
                    boss: probeBossWizard, bore: probeBoreWizard, rect: probeRectWizard, pocket: probePocketWizard })
    }
    OMaterialPlacementPalette {
        id: materialPlacementDialog
        parent: Overlay.overlay
        x: navigation.width + 50
        y: 29
        stateMachine: mainWindow.stateMachine
        aaxison: mainWindow.aaxison
        controlOpen: mainWindow.controlOpen
        wizards: ({ singleAxis: setMaterialOriginSingleaxisWizard,
                    manual: mainWindow.controlOpen ? controlSetMaterialOriginWizard : setMaterialOriginWizard })
    }
    OVersionUpdaterWindow { id: versionUpdaterWindow; visible: false }
    OToolInstallWizard {
        id: toolInstallWizard
        parent: Overlay.overlay
        x: navigation.width + 29
        y: 29
        aaxison: mainWindow.aaxison
        onForceMachineControlOpenChanged: machineControlLoader.forceOpen = forceMachineControlOpen
    }
    OToolMultiWizard {
        id: toolMultiWizard
        parent: Overlay.overlay
        x: navigation.width + 29
        y: 29
        onForceMachineControlOpenChanged: machineControlLoader.forceOpen = forceMachineControlOpen
    }
    OLocateBracketWizard { id: locateBracketWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29 }
    OLocateBracketCNCWizard { id: locateBracketCNCWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29; machineControl: machineControlLoader }
    OLocateLPVWizard { id: locateLPVWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29; machineControl: machineControlLoader }
    OLocateLPVendstopWizard { id: locateLPVendstopWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29; machineControl: machineControlLoader }
    OLocateDuvePCBWizard { id: locateDuvePCBWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29; machineControl: machineControlLoader }
    OLocateAaxisWizard { id: locateAaxisWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29; machineControl: machineControlLoader }
    OProbeMaterialWizard { id: probeMaterialWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29; machineControl: machineControlLoader }
    OProbeMaterial4AlengthWizard { id: probeMaterial4AlengthWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29; machineControl: machineControlLoader }
    OProbeMaterial4AradiusWizard { id: probeMaterial4AradiusWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29; machineControl: machineControlLoader }
    OProbeCornerWizard { id: probeCornerWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29; machineControl: machineControlLoader }
    OProbeBossWizard { id: probeBossWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29; machineControl: machineControlLoader }
    OProbeBoreWizard { id: probeBoreWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29; machineControl: machineControlLoader }
    OProbeRectWizard { id: probeRectWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29; machineControl: machineControlLoader }
    OProbePocketWizard { id: probePocketWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29; machineControl: machineControlLoader }
    OSetOriginWizard { id: setOriginWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29 }
    OSetOriginSingleaxisWizard { id: setOriginSingleaxisWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29 }
    OSetMaterialOriginWizard { id: setMaterialOriginWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29 }
    OSetMaterialOriginSingleaxisWizard { id: setMaterialOriginSingleaxisWizard; parent: Overlay.overlay; x: navigation.width + 50; y: 29 }
    OWarmupWizard { id: warmupWizard; parent: Overlay.overlay; x: navigation.width + 29; y: 29 }
    OCleanupWizard { id: cleanupWizard; parent: Overlay.overlay; x: navigation.width + 29; y: 29; aaxison: mainWindow.aaxison }
    OPlateSwapWizard {
        id: plateSwapWizard
        parent: Overlay.overlay
        x: navigation.width + 50
        y: 29
        smallMachine: mainWindow.setupIsCompact
        stateMachine: mainWindow.stateMachine
    }

    // Opens by itself for a controller in its boot loader or with old firmware.
    OFirmwareUpdateWizard {
        id: firmwareUpdateWizard
        x: navigation.width + 29
        y: 29
        width: 880
        height: 620
        wanted: mainWindow.firmwareWizard === firmwareUpdateWizard
        // The out-of-date prompt shows once in this run, from either copy.
        onOutOfDateVersionCheckedChanged: controlFirmwareUpdateWizard.outOfDateVersionChecked = outOfDateVersionChecked
    }

    // The touch-sized control screen and its companion windows.
    Window {
        id: controlWindow
        objectName: "controlWindow"
        title: "Korvex Tools Control"
        width: 720
        height: 720
        minimumWidth: 720
        maximumWidth: 720
        minimumHeight: 720
        maximumHeight: 720
        // Hidden at first, full screen at start on the machine's own panel
        // computer only. Declared: the window applies it once the main window
        // shows, which would undo an earlier show().
        visible: PanelComputer
        visibility: PanelComputer ? Window.FullScreen : Window.AutomaticVisibility
        color: theme.toneDarkerGray
        Component.onCompleted: mainWindow.placeOnScreen(controlWindow, ControlWindowIndex, 0, 0)
        // Shown and taking the keys: not merely open behind the main window.
        readonly property bool inFront: visible && contentItem.activeFocus
        // Once it is on screen: a window not yet shown takes no keys.
        onVisibleChanged: if (visible) Qt.callLater(comeForward)
        function comeForward() {
            raise()
            requestActivate()
        }
        Shortcut { sequence: "Ctrl+I"; onActivated: controlWindow.hide() }
        // The job's stop, pause and resume keys work here as in the main window.
        Shortcut {
            sequence: "Esc"
            enabled: actions.cancelJob.enabled && !controlToolInstallWizard.takesEsc
            onActivated: actions.cancelJob.trigger()
        }
        Shortcut { sequence: "Space"; enabled: actions.pauseJob.enabled; onActivated: actions.pauseJob.trigger() }
        Shortcut { sequence: "Space"; enabled: actions.resumeJob.enabled; onActivated: actions.resumeJob.trigger() }
        // Each pause of the job, the interlock's too, turns the page's pause button to resume.
        function pauseEntered() { controlPage.pauseEntered() }
        Connections {
            target: mainWindow.stateMachine
            ignoreUnknownSignals: true
            function onPausedChanged() { if (mainWindow.stateMachine.paused) controlWindow.pauseEntered() }
        }
        OIMTSControl {
            id: controlPage
            parent: controlWindow.contentItem
            width: 720
            height: 720
            visible: true
            actions: actions
            stateMachine: mainWindow.stateMachine
            aaxison: mainWindow.aaxison
            smallModel: mainWindow.hardwareIsCompact
            hardwareIsMk3: mainWindow.hardwareIsMk3
            someGeneratedPlans: mainWindow.somePlansAreGenType
            setupHeldBy: estimatePanel.nextHeldBy
            extraButtonVisible: SingleMonitorControl || mainWindow.experimentalFeaturesOn
            onPaused: if (mainWindow.stateMachine) mainWindow.stateMachine.pause()
            onResumed: if (mainWindow.stateMachine) mainWindow.stateMachine.resume()
            onStopped: if (mainWindow.stateMachine) mainWindow.stateMachine.cancel()
            onCloseClicked: controlWindow.hide()
            onHelpRequested: mainWindow.showHelp("ZERI Control", fileUrl)
            onOpenFileRequested: {
                fileDialog.selectExisting = true
                fileDialog.open()
            }
            onMaterialProbingRequested: controlMaterialPlacementDialog.open()
            onNetworkManagerRequested: {
                networkManagerPage.gotoPage(0)
                networkManagerPage.title = "Network Manager"
                networkManagerWindow.showFullScreen()
            }
            onSoftwareUpdateRequested: downloadManagerWindow.showFullScreen()
            onMainWindowRequested: {
                navigation.setCurrentPage("estimate")
                actions.bringToFront(mainWindow, false)
            }
        }
        // The stock probing wizard of the control screen.
        OProbeMaterialWizard {
            id: probeMaterialWizardControl
            parent: controlWindow.contentItem
            x: 10
            y: 10
            controlScreen: true
        }
        OMaintenanceDialog {
            id: controlMaintenanceDialog
            objectName: "controlMaintenanceDialog"
            parent: controlWindow.contentItem
            width: 680
        }
        // The L-bracket wizard of the control screen.
        OLocateBracketCNCWizard {
            id: locateBracketCNCWizardControl
            parent: controlWindow.contentItem
            x: 10
            y: 10
            controlScreen: true
        }
        // The stock probing palette and manual stock wizard of the control screen.
        OMaterialPlacementPalette {
            id: controlMaterialPlacementDialog
            parent: controlWindow.contentItem
            x: 10
            y: 10
            controlScreen: true
            stateMachine: mainWindow.stateMachine
            aaxison: mainWindow.aaxison
            controlOpen: mainWindow.controlOpen
            wizards: ({ manual: controlSetMaterialOriginWizard })
        }
        OSetMaterialOriginWizard {
            id: controlSetMaterialOriginWizard
            parent: controlWindow.contentItem
            x: 10
            y: 10
            controlScreen: true
        }
        OHomingPrompt {
            id: controlHomeMachine
            objectName: "controlHomeMachine"
            parent: controlWindow.contentItem
            x: (controlWindow.width - width) / 2
            y: 20
            stateMachine: mainWindow.stateMachine
            readonly property bool wanted: homeMachine.wanted
            onWantedChanged: wanted ? open() : close()
            onHelpRequested: mainWindow.showHelp(title, fileUrl)
        }
        OToolInstallWizard {
            id: controlToolInstallWizard
            objectName: "controlToolInstallWizard"
            parent: controlWindow.contentItem
            width: 680
            x: 20
            y: 20
            onControlScreen: true
            aaxison: mainWindow.aaxison
        }
        OCleanupWizard {
            id: controlCleanupWizard
            objectName: "controlCleanupWizard"
            parent: controlWindow.contentItem
            width: 680
            x: 20
            y: 20
            aaxison: mainWindow.aaxison
        }
        OJobConfirmationDialog {
            id: controlJobConfirmationDialog
            objectName: "controlJobConfirmationDialog"
            parent: controlWindow.contentItem
            width: 680
            x: 20
            y: 100
            stateMachine: mainWindow.stateMachine
            wanted: !!mainWindow.smFlags.verifyingJob && !!mainWindow.smFlags.jobAtControl
        }
        OMessageDialog {
            id: controlQueryCleanupDialog
            objectName: "controlQueryCleanupDialog"
            parent: controlWindow.contentItem
            width: 680
            title: queryCleanupDialog.title
            text: queryCleanupDialog.text
            standardButtons: Dialog.Ok | Dialog.Cancel
            onAccepted: if (mainWindow.stateMachine) mainWindow.stateMachine.runCleanup()
        }
        OFirmwareUpdateWizard {
            id: controlFirmwareUpdateWizard
            objectName: "controlFirmwareUpdateWizard"
            parent: controlWindow.contentItem
            x: 10
            y: 10
            width: 700
            wanted: mainWindow.firmwareWizard === controlFirmwareUpdateWizard
            onOutOfDateVersionCheckedChanged: firmwareUpdateWizard.outOfDateVersionChecked = outOfDateVersionChecked
        }
    }
    Window {
        id: networkManagerWindow
        objectName: "networkManagerWindow"
        title: "Network Manager"
        width: 720
        height: 720
        minimumWidth: 720
        maximumWidth: 720
        minimumHeight: 720
        maximumHeight: 720
        visible: false
        color: theme.toneDarkerGray
        Component.onCompleted: mainWindow.placeOnScreen(networkManagerWindow, ControlWindowIndex, 0, 0)
        Shortcut { sequence: "Ctrl+N"; onActivated: networkManagerWindow.hide() }
        ONetworkManagerWindow {
            id: networkManagerPage
            anchors.fill: parent
            onCloseClicked: networkManagerWindow.hide()
        }
    }
    Window {
        id: downloadManagerWindow
        objectName: "downloadManagerWindow"
        title: "Download Manager"
        width: 720
        height: 720
        minimumWidth: 720
        maximumWidth: 720
        minimumHeight: 720
        maximumHeight: 720
        visible: false
        color: theme.toneDarkerGray
        Component.onCompleted: mainWindow.placeOnScreen(downloadManagerWindow, ControlWindowIndex, 0, 0)
        Shortcut { sequence: "Ctrl+D"; onActivated: downloadManagerWindow.hide() }
        OAppimageDownload {
            id: appimageDownloadPage
            anchors.fill: parent
            onCloseClicked: downloadManagerWindow.hide()
        }
    }
}
