import QtQuick 2.11
import QtQuick.Window 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import Qt.labs.platform 1.1 as Platform
import QtQuick.VirtualKeyboard 2.15
import Zentraloq 1.0
import "Components"

ApplicationWindow {
    id: mainWindow
    title: ZentraloqDisplayName
    width: 1920
    height: 1080
    minimumWidth: 720
    minimumHeight: 720
    visible: true
    color: theme.toneDarkerGray

    OTheme { id: theme }

    // Shared state that many pages read.
    property var millScene: null
    property Item oContentView: null
    property bool wizardOpen: false
    property bool controlOpen: controlWindow.visible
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

    property string currentPage: "home"
    property bool stackCollapsed: false

    readonly property var stackPages: ["estimate", "materialSetup", "millingJobSetup", "summaryRun", "settings"]
    readonly property var stackTitles: ["File Setup", "Material Setup", "Plan Setup", "Summary", "Settings"]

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

    function placeOnScreen(window, index, dx, dy) {
        var screens = Qt.application.screens
        if (index < 0 || index >= screens.length) return
        window.screen = screens[index]
        window.x = screens[index].virtualX + dx
        window.y = screens[index].virtualY + dy
    }

    Component.onCompleted: {
        console.log("==got MainWindowIndex " + MainWindowIndex + " ControlWindowIndex " + ControlWindowIndex
                    + " NumScreens " + NumScreens)
        placeOnScreen(mainWindow, MainWindowIndex, 10, 55)
        currentPage = "home"
        versionBeforeConnect = Mill.millSetup.millVersionString
        // The machine's built-in panel computer drives its touch screen at once.
        if (PanelComputer) controlWindow.showFullScreen()
        if (SingleMonitorControl) {
            mainWindow.showFullScreen()
            navigation.visible = false
        }
    }

    Shortcut {
        sequence: StandardKey.FullScreen
        onActivated: mainWindow.visibility === Window.FullScreen ? mainWindow.showNormal() : mainWindow.showFullScreen()
    }

    // The 3D view fills the window behind everything.
    Rectangle {
        id: viewArea
        anchors.fill: parent
        anchors.leftMargin: SingleMonitorControl ? 0 : navigation.width + (workArea.visible ? workArea.width : 0)
        color: theme.toneDarkGray
        OText {
            anchors.centerIn: parent
            text: Settings.disableViz ? "" : "3D view"
            color: theme.descriptionTextColor
            font: theme.openSans_24_light
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Navigation panel.
        Rectangle {
            id: navigation
            color: theme.navigationColor
            Layout.fillHeight: true
            Layout.preferredWidth: 140
            ColumnLayout {
                anchors.fill: parent
                anchors.topMargin: 16
                spacing: 4
                Repeater {
                    model: [{ page: "home", label: "HOME" }].concat(mainWindow.stackPages.map(function(p, i) {
                        return { page: p, label: mainWindow.stackTitles[i].toUpperCase() }
                    }))
                    delegate: ODialogButton {
                        Layout.fillWidth: true
                        Layout.leftMargin: 8
                        Layout.rightMargin: 8
                        text: modelData.label
                        flat: true
                        buttonBorderWidth: 0
                        checked: mainWindow.currentPage === modelData.page
                        font: theme.openSans_12_demi_bold
                        onClicked: mainWindow.currentPage = modelData.page
                    }
                }
                Item { Layout.fillHeight: true }
                OText {
                    text: ZentraloqVersion
                    font: theme.openSans_12_demi_bold
                    color: theme.descriptionTextColor
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                    Layout.margins: 8
                }
            }
        }

        // Home screen.
        Rectangle {
            id: homeScreen
            visible: mainWindow.currentPage === "home"
            enabled: !SingleMonitorControl
            color: theme.panelColor
            Layout.fillHeight: true
            Layout.preferredWidth: 720
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 32
                spacing: 16
                OText {
                    text: ZentraloqDisplayName
                    font: theme.openSans_48_light
                }
                OText {
                    text: HomeStaticText.length > 0 ? HomeStaticText : "Open a design file or a project to begin."
                    textFormat: Text.RichText
                    color: theme.descriptionTextColor
                    font: theme.openSans_20
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
                ONextRightButton {
                    text: "OPEN FILE"
                    onClicked: {
                        fileDialog.selectExisting = true
                        fileDialog.open()
                    }
                }
                Item { Layout.fillHeight: true }
            }
        }

        // Stack of work panels with its collapse button.
        Item {
            id: workArea
            visible: mainWindow.currentPage !== "home"
            Layout.fillHeight: true
            Layout.preferredWidth: (mainWindow.stackCollapsed ? 20 : 498) + collapseButton.width
            StackLayout {
                id: stack
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                width: mainWindow.stackCollapsed ? 20 : 498
                currentIndex: Math.max(0, mainWindow.stackPages.indexOf(mainWindow.currentPage))
                Repeater {
                    model: mainWindow.stackTitles
                    delegate: Placeholder {
                        title: modelData
                        pageName: modelData
                        collapsed: mainWindow.stackCollapsed
                    }
                }
            }
            ODialogButton {
                id: collapseButton
                anchors { left: stack.right; verticalCenter: parent.verticalCenter }
                implicitWidth: 24
                implicitHeight: 64
                buttonBorderWidth: 0
                iconSource: "qrc:/qrc2/images/left_arrow.svg"
                iconRotation: mainWindow.stackCollapsed ? 180 : 0
                onClicked: mainWindow.stackCollapsed = !mainWindow.stackCollapsed
            }
        }
        Item { Layout.fillWidth: true; Layout.fillHeight: true }
    }

    Platform.FileDialog {
        id: fileDialog
        property bool selectExisting: true
        title: selectExisting ? "Open File" : "Save Workspace"
        fileMode: selectExisting ? Platform.FileDialog.OpenFile : Platform.FileDialog.SaveFile
        nameFilters: selectExisting
                     ? ["All Supported (*.brd *.gtl *.gbr *.cmp *.gcode *.nc *.tap *.svg *.kxm *.kxp *.stl)",
                        "G-Code Files (*.gcode *.nc *.tap)", "Korvex Plan Files (*.kxm *.kxp)"]
                     : ["Korvex Plan Files (*.kxp)"]
        defaultSuffix: selectExisting ? "" : "kxp"
        onAccepted: {
            if (selectExisting) Recents.addFile(file)
            folder = currentFolder
        }
    }

    OMessageDialog {
        id: relaunchForHWChange
        title: "Restart to change machine type"
        text: "The Korvex Milling Machine you just connected is a different model than the one "
              + "currently being displayed by the Korvex Tools software.\nTo load the proper visualization, "
              + "click OK to quit, then restart the Kovrex Tools application."
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: Qt.quit()
    }
    Connections {
        target: Mill
        function onHardwareVersionChanged() {
            var name = Mill.hardwareVersionString
            if (name !== "" && name.indexOf("Mk2") < 0 && name !== mainWindow.versionBeforeConnect)
                relaunchForHWChange.open()
        }
    }

    // The touch-sized control screen and its companion windows.
    Window {
        id: controlWindow
        title: "Korvex Tools Control"
        width: 720
        height: 720
        minimumWidth: 720
        maximumWidth: 720
        minimumHeight: 720
        maximumHeight: 720
        visible: false
        color: theme.toneDarkerGray
        Component.onCompleted: mainWindow.placeOnScreen(controlWindow, ControlWindowIndex, 0, 0)
        Shortcut { sequence: "Ctrl+I"; onActivated: controlWindow.hide() }
        OText {
            anchors.centerIn: parent
            text: "Machine control is not available in this build."
            color: theme.descriptionTextColor
        }
    }
    Window {
        id: networkManagerWindow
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
    }
    Window {
        id: downloadManagerWindow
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
    }
}
