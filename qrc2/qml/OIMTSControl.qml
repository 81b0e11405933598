import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"

// The control screen's operator panel, four pages for a 720 x 720 touch
// screen: open a job, probe and jog, run the job, settings. Forwards the
// job buttons and asks the main window for its dialogs and windows.
OWizard {
    id: page
    objectName: "controlPage"
    title: startTitle
    modal: false
    dim: false
    settingsButtonVisible: true

    property bool detached: true
    // The main window's actions and state machine.
    property var actions: null
    property var stateMachine: null
    property bool aaxison: false
    property bool smallModel: false
    property bool hardwareIsMk3: false
    property bool someGeneratedPlans: false
    // Why FILE SETUP holds the plans back (a tool to choose, a refusal); empty when it does not.
    property string setupHeldBy: ""
    property bool longJog: false
    readonly property bool anyLongJogWait: [jogLeftButton, jogRightButton, jogForwardButton, jogBackwardButton,
        jogUpButton, jogDownButton].some(function(b) { return b.jogAction && b.jogAction.explicitDisable })
    readonly property string startTitle: "KORVEX TOOLS CONTROL DEMO"
    // Where the settings page's RETURN goes.
    property int prevPage: 0
    property string prevTitle: startTitle

    readonly property bool smIdle: !!stateMachine && !!stateMachine.idle
    readonly property bool jobRunning: !!stateMachine && !!stateMachine.runningJob
    readonly property int planCount: Document.plans.count
    // Past its question, a job started from either window shows here with
    // its progress and stop.
    readonly property bool jobUnderway: jobRunning && (!!stateMachine.jobUnderway || !!stateMachine.changingTool)
    onJobUnderwayChanged: if (jobUnderway && currentIndex !== 2) showPage(2, "RUNNING JOB", true)
    readonly property bool fixtureAttached: Mill.millSetup.bracket.attached || Mill.millSetup.aaxis.attached
                                            || Mill.millSetup.lpv.attached

    signal paused()
    signal resumed()
    signal stopped()
    signal closeClicked()
    signal detach()
    signal attach()
    signal openFileRequested()
    signal materialProbingRequested()
    signal networkManagerRequested()
    signal softwareUpdateRequested()
    // Plans and their tools are set up in the main window only.
    signal mainWindowRequested()

    function pauseEntered() { runControls.pauseEntered() }
    // Shows a page under a title; remembered pages are where RETURN goes.
    function showPage(index, pageTitle, remember) {
        gotoPage(index)
        title = pageTitle
        if (!remember) return
        prevPage = index
        prevTitle = pageTitle
    }

    onSettingsClicked: showPage(3, "SETTINGS", false)
    footer: Item {}

    component Heading: OText {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        font: theme.openSans_20
    }
    component WarningBox: OMachineWarning {
        Layout.fillWidth: true
        disconnected: !page.stateMachine || !page.stateMachine.connected
        initializing: !!page.stateMachine && !!page.stateMachine.initializing
        windowOut: !!page.stateMachine && !!page.stateMachine.windowOut
        vfdOut: !!page.stateMachine && !!page.stateMachine.vfdOut
        vfdOut2: !!page.stateMachine && !!page.stateMachine.vfdOut2
        escRebooting: !!page.stateMachine && !!page.stateMachine.escRebooting
        estop: !!page.stateMachine && !!page.stateMachine.estop
        stateError: !!page.stateMachine && !!page.stateMachine.error
        unhomed: !page.stateMachine || !page.stateMachine.homed || !!page.stateMachine.unhomed
    }
    component ErrorBox: OMachineError { Layout.fillWidth: true }
    component BigButton: ODialogButton {
        Layout.fillWidth: true
        implicitHeight: 64
    }
    component JogButton: OJogButton {
        longMode: page.longJog
        sharedDisable: page.anyLongJogWait
        hardwareIsMk3: page.hardwareIsMk3
        implicitWidth: 72
        implicitHeight: 72
        font: theme.openSans_20_demi_bold
        palette.buttonText: "white"
    }
    // Follows its setting; a click inverts the setting, not the switch.
    component SettingSwitch: RowLayout {
        id: settingRow
        property alias label: switchLabel.text
        property bool value: false
        property alias switchObjectName: toggle.objectName
        signal toggled()
        Layout.fillWidth: true
        OText { id: switchLabel; Layout.fillWidth: true; font: theme.openSans_20 }
        OSwitch {
            id: toggle
            checked: settingRow.value
            onToggled: {
                settingRow.toggled()
                checked = Qt.binding(function() { return settingRow.value })
            }
        }
    }

    // Page 0: open a job.
    OWizardPage {
        objectName: "controlPage0"
        ColumnLayout {
            width: parent.width
            height: parent.height
            spacing: 24
            Item { Layout.fillHeight: true }
            Heading {
                objectName: "controlOpenPlansHeading"
                horizontalAlignment: Text.AlignHCenter
                text: page.planCount > 0 ? qsTr("Open plans:") : qsTr("Please open a file or project to run.")
            }
            Column {
                Layout.fillWidth: true
                visible: page.planCount > 0
                Repeater {
                    model: Document.plans
                    OText {
                        objectName: "controlOpenPlan_" + index
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideMiddle
                        font: theme.openSans_20
                        text: model.item ? model.item.name : ""
                    }
                }
            }
            ONextButton {
                objectName: "controlOpenFile"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 400
                implicitHeight: 72
                text: qsTr("OPEN FILE OR PROJECT")
                onClicked: {
                    page.openFileRequested()
                    page.showPage(1, "PROBE MATERIAL", true)
                }
            }
            ONextButton {
                objectName: "controlToProbing"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 400
                implicitHeight: 72
                visible: page.planCount > 0
                text: qsTr("CONTINUE WITH THESE PLANS")
                onClicked: page.showPage(1, "PROBE MATERIAL", true)
            }
            Item { Layout.fillHeight: true }
        }
    }

    // Page 1: probe the stock, locate the bracket, jog and install a tool.
    OWizardPage {
        objectName: "controlPage1"
        ColumnLayout {
            width: parent.width
            height: parent.height
            spacing: 10
            Heading {
                font: theme.openSans_16
                text: qsTr("You can use a probing routine to set exact stock position. Install a tool first if needed.")
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                BigButton {
                    objectName: "controlMaterialProbing"
                    text: qsTr("MATERIAL PROBING ROUTINES")
                    enabled: page.smIdle
                    onClicked: page.materialProbingRequested()
                }
                BigButton {
                    objectName: "controlLocateBracket"
                    text: qsTr("LOCATE L-BRACKET")
                    enabled: page.smIdle && !page.fixtureAttached
                    onClicked: page.stateMachine.setupFixturingCNC()
                }
            }
            WarningBox { objectName: "controlMachineWarning1" }
            ErrorBox { objectName: "controlMachineError1" }
            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 24
                // X and Y on a cross, Z (and A) in the columns beside it.
                GridLayout {
                    columnSpacing: 8
                    rowSpacing: 8
                    Layout.alignment: Qt.AlignVCenter
                    Item { Layout.row: 0; Layout.column: 0; width: 72; height: 72 }
                    Item { Layout.row: 0; Layout.column: 3; width: 8; height: 72 }
                    JogButton { id: jogForwardButton; objectName: "controlJogPlusY"; text: "+Y"; Layout.row: 0; Layout.column: 1; jogAction: page.actions ? page.actions.jogForward : null }
                    JogButton { id: jogLeftButton; objectName: "controlJogMinusX"; text: "-X"; Layout.row: 1; Layout.column: 0; jogAction: page.actions ? page.actions.jogLeft : null }
                    JogButton { id: jogRightButton; objectName: "controlJogPlusX"; text: "+X"; Layout.row: 1; Layout.column: 2; jogAction: page.actions ? page.actions.jogRight : null }
                    JogButton { id: jogBackwardButton; objectName: "controlJogMinusY"; text: "-Y"; Layout.row: 2; Layout.column: 1; jogAction: page.actions ? page.actions.jogBackward : null }
                    JogButton { id: jogUpButton; objectName: "controlJogPlusZ"; text: "+Z"; Layout.row: 0; Layout.column: 4; jogAction: page.actions ? page.actions.jogUp : null }
                    JogButton { id: jogDownButton; objectName: "controlJogMinusZ"; text: "-Z"; Layout.row: 2; Layout.column: 4; jogAction: page.actions ? page.actions.jogDown : null }
                    JogButton { objectName: "controlJogPlusA"; text: "+A"; visible: page.aaxison; Layout.row: 0; Layout.column: 5; jogAction: page.actions ? page.actions.jogCW : null }
                    JogButton { objectName: "controlJogMinusA"; text: "-A"; visible: page.aaxison; Layout.row: 2; Layout.column: 5; jogAction: page.actions ? page.actions.jogCCW : null }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 10
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        OText { text: qsTr("STEP"); font: theme.openSans_16_demi_bold }
                        OSwitch {
                            objectName: "controlJogMode"
                            checked: page.longJog
                            onToggled: page.longJog = checked
                        }
                        OText { text: qsTr("JOG"); font: theme.openSans_16_demi_bold }
                    }
                    ONextButton {
                        objectName: "controlHome"
                        Layout.fillWidth: true
                        implicitHeight: 56
                        text: page.actions ? page.actions.homeMachine.buttonText : qsTr("HOME")
                        enabled: !!page.actions && page.actions.homeMachine.enabled
                        onClicked: page.actions.homeMachine.trigger()
                    }
                    ODialogButton {
                        objectName: "controlLoading"
                        Layout.fillWidth: true
                        implicitHeight: 56
                        text: qsTr("LOADING")
                        enabled: !!page.actions && page.actions.rapidToLoading.enabled
                        onClicked: page.actions.rapidToLoading.trigger()
                    }
                    ODialogButton {
                        objectName: "controlInstallTool"
                        Layout.fillWidth: true
                        implicitHeight: 56
                        text: qsTr("INSTALL TOOL")
                        enabled: page.smIdle
                        onClicked: page.stateMachine.setupTool(null)
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                OBackLeftButton {
                    objectName: "controlBack"
                    implicitHeight: 56
                    onClicked: page.showPage(0, "KORVEX TOOLS CONTROL", true)
                }
                Item { Layout.fillWidth: true }
                ONextRightButton {
                    objectName: "controlContinue"
                    implicitHeight: 56
                    text: qsTr("CONTINUE TO MILLING")
                    onClicked: page.showPage(2, "RUNNING JOB", true)
                }
            }
        }
    }

    // Page 2: run and watch the job.
    OWizardPage {
        objectName: "controlPage2"
        ColumnLayout {
            width: parent.width
            height: parent.height
            spacing: 16
            ONextButton {
                objectName: "controlRunJob"
                Layout.fillWidth: true
                implicitHeight: 72
                text: qsTr("RUN MILLING JOB")
                enabled: !!page.actions && page.actions.cutAllVisible.enabled
                onClicked: page.actions.millAllVisible(true)
            }
            // Why the plans hold the job back, and where that is mended.
            OText {
                id: controlRunHeldBy
                objectName: "controlRunHeldBy"
                Layout.fillWidth: true
                text: page.setupHeldBy !== "" ? page.setupHeldBy : page.actions ? page.actions.cutAllHeldBy : ""
                visible: text !== ""
                enabledTextColor: theme.warningColor
                font: theme.openSans_16
                wrapMode: Text.WordWrap
            }
            ODialogButton {
                objectName: "controlShowMainWindow"
                Layout.fillWidth: true
                implicitHeight: 56
                text: qsTr("SET UP PLANS AND TOOLS IN THE MAIN WINDOW")
                visible: controlRunHeldBy.visible
                onClicked: page.mainWindowRequested()
            }
            OGenerateAllButton {
                objectName: "controlGenerateAll"
                Layout.fillWidth: true
                implicitHeight: 56
                action: page.actions ? page.actions.genAllPlans : null
                visible: page.someGeneratedPlans
            }
            OJobRunControls {
                id: runControls
                Layout.fillWidth: true
                namePrefix: "control"
                buttonHeight: 64
                stateMachine: page.stateMachine
                smallModel: page.smallModel
                stopOnlyInJob: true
                onPaused: page.paused()
                onResumed: page.resumed()
                onStopped: page.stopped()
            }
            WarningBox { objectName: "controlMachineWarning2" }
            ErrorBox { objectName: "controlMachineError2" }
            Item { Layout.fillHeight: true }
            ODialogButton {
                objectName: "controlReturnToProbe"
                Layout.fillWidth: true
                implicitHeight: 56
                text: qsTr("RETURN TO PROBE SCREEN FOR NEXT RUN")
                enabled: !page.jobRunning
                onClicked: page.showPage(1, "PROBE MATERIAL", true)
            }
        }
    }

    // Page 3: settings.
    OWizardPage {
        objectName: "controlPage3"
        ColumnLayout {
            width: parent.width
            height: parent.height
            spacing: 14
            RowLayout {
                spacing: 16
                OText { text: qsTr("Display Units:"); font: theme.openSans_20; Layout.preferredWidth: 300 }
                ORadioButton {
                    objectName: "controlUnitsInches"
                    text: qsTr("inches")
                    font: theme.openSans_20
                    checked: !Settings.unitsInMM
                    onClicked: {
                        Settings.unitsInMM = false
                        checked = Qt.binding(function() { return !Settings.unitsInMM })
                    }
                }
                ORadioButton {
                    objectName: "controlUnitsMM"
                    text: qsTr("mm")
                    font: theme.openSans_20
                    checked: Settings.unitsInMM
                    onClicked: {
                        Settings.unitsInMM = true
                        checked = Qt.binding(function() { return Settings.unitsInMM })
                    }
                }
            }
            // Only the machine's own panel computer turns its screen, with
            // the rotation scripts installed.
            RowLayout {
                spacing: 10
                OText {
                    objectName: "rotateScreenMountLabel"
                    text: qsTr("Rotate Screen Mount:"); font: theme.openSans_20; Layout.preferredWidth: 300
                }
                ODialogButton {
                    objectName: "controlRotateLeft"
                    text: qsTr("Left")
                    enabled: PanelComputer && Mill.canRotateLeftMount
                    onClicked: Mill.rotateLeftMount()
                }
                ODialogButton {
                    objectName: "controlRotateRight"
                    text: qsTr("Right")
                    enabled: PanelComputer && Mill.canRotateRightMount
                    onClicked: Mill.rotateRightMount()
                }
                ODialogButton {
                    objectName: "controlRotateTop"
                    text: qsTr("Top")
                    enabled: PanelComputer && Mill.canRotateTopMount
                    onClicked: Mill.rotateTopMount()
                }
            }
            SettingSwitch {
                label: qsTr("Post-Job Clean-up Reminder: ")
                switchObjectName: "controlPromptCleanup"
                value: Settings.promptCleanup
                onToggled: Settings.promptCleanup = !Settings.promptCleanup
            }
            SettingSwitch {
                label: qsTr("Periodic Maintenance Reminder: ")
                switchObjectName: "controlPromptMaintenance"
                value: Settings.promptMaintenance
                onToggled: Settings.promptMaintenance = !Settings.promptMaintenance
            }
            BigButton {
                objectName: "controlNetworkManager"
                text: qsTr("NETWORK MANAGER")
                onClicked: page.networkManagerRequested()
            }
            BigButton {
                objectName: "controlSoftwareUpdate"
                text: qsTr("SOFTWARE UPDATE")
                onClicked: page.softwareUpdateRequested()
            }
            Item { Layout.fillHeight: true }
            ONextButton {
                objectName: "controlReturn"
                Layout.fillWidth: true
                implicitHeight: 56
                text: qsTr("RETURN")
                onClicked: page.showPage(page.prevPage, page.prevTitle, false)
            }
        }
    }
}
