import QtQuick 2.11
import QtQuick.Controls 2.4
import OMillScene 1.0
import Zentraloq 1.0
import "Components"
import "ContentViewRules.js" as Rules

// The main content area: the 3D view with its overlays (milling time,
// planning progress, installed tool, camera and preview buttons, save and
// render switches, version line). The commands are the shared actions.
OMillScene {
    id: scene
    objectName: "millScene"
    skyColor: "#7F8791"
    groundColor: "#AA9C8B"
    document: Document
    renderCtx: ctx

    property real totalRuntime: 0.0
    property bool runtimeKnown: true
    property bool isRenderEnabled: true
    property bool plansInProgress: false
    property int planProgressPercent: 100
    readonly property int contentViewMargin: 30
    readonly property int contentViewSpacing: 16

    function plans() { return mainWindow.settledPlans() }

    Component.onCompleted: {
        mainWindow.millScene = scene
        ctx.renderEnabled = isRenderEnabled
        totalRuntime = Qt.binding(function() { return Rules.totalRuntime(scene.plans()) })
        runtimeKnown = Qt.binding(function() { return Rules.runtimeKnown(scene.plans()) })
        plansInProgress = Qt.binding(function() { return Rules.plansInProgress(scene.plans()) })
        planProgressPercent = Qt.binding(function() { return Rules.planProgressPercent(scene.plans()) })
    }

    // Hides the drawn scene, which keeps being rendered.
    Rectangle {
        objectName: "renderCover"
        x: 0
        y: 0
        width: 1920
        height: 1080
        color: "grey"
        visible: !scene.isRenderEnabled
    }

    // Shows the state of its action and triggers it; binding the action
    // itself would register its shortcut a second time, and two equal
    // shortcuts in one window cancel each other.
    component ViewButton: Button {
        property string iconSource
        property string tip
        property Action command: null
        width: 32
        height: 32
        checked: command ? command.checked : false
        onClicked: if (command) command.trigger()
        focusPolicy: Qt.NoFocus
        display: AbstractButton.IconOnly
        icon.source: iconSource
        icon.width: 20
        icon.height: 20
        icon.color: "transparent"
        ToolTip.visible: hovered
        ToolTip.text: tip
    }

    component ButtonBox: Rectangle {
        width: 38
        height: 108
        radius: 2
        color: "transparent"
        border.width: 1
        border.color: theme.dividerColor
        visible: scene.isRenderEnabled
        enabled: scene.isRenderEnabled
    }

    Row {
        id: timeRow
        objectName: "millingTimeRow"
        anchors.top: parent.top
        anchors.topMargin: 20
        anchors.left: parent.left
        anchors.leftMargin: scene.contentViewMargin
        spacing: scene.contentViewSpacing
        OText {
            text: qsTr("Estimated Milling Time:")
            lineHeight: 1.1
            anchors.verticalCenter: parent.verticalCenter
        }
        OMillTimeLabel {
            objectName: "millingTime"
            millTime: scene.totalRuntime * 1000
            known: scene.runtimeKnown
            anchors.verticalCenter: parent.verticalCenter
        }
        Item {
            width: busy.width + 12
            height: busy.height
            anchors.verticalCenter: parent.verticalCenter
            BusyIndicator {
                id: busy
                objectName: "planningBusy"
                x: 12
                width: 32
                height: 32
                // Also while models are read for the view, which tell no percentage.
                running: scene.plansInProgress || scene.loadingModels
            }
        }
        OText {
            objectName: "planningPercent"
            text: scene.planProgressPercent + "%"
            visible: scene.plansInProgress
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    // Readable over dense toolpaths.
    Rectangle {
        objectName: "installedToolBacking"
        anchors { fill: installedTool; margins: -4 }
        color: theme.overlayBackingColor
        radius: 4
    }
    OText {
        id: installedTool
        objectName: "installedTool"
        anchors.top: timeRow.bottom
        anchors.topMargin: 0
        anchors.left: parent.left
        anchors.leftMargin: scene.contentViewMargin
        text: qsTr("Installed Tool: ") + (ctx && ctx.tool ? ctx.tool.name : qsTr("Unknown"))
    }

    Button {
        id: saveButton
        objectName: "saveButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: scene.contentViewMargin
        width: 100
        height: 40
        text: qsTr("SAVE")
        icon.source: "../images/ContentView/Save.svg"
        visible: !PanelComputer
        onClicked: {
            fileDialog.selectExisting = false
            fileDialog.open()
        }
    }

    Button {
        objectName: "hideButton"
        anchors.fill: saveButton
        text: qsTr("HIDE")
        icon.source: "../images/ContentView/render-on.svg"
        visible: !saveButton.visible && SingleMonitorControl
        onClicked: {
            console.log("Hide button toggled")
            actions.launchZERIDemo.trigger()
        }
    }

    Rectangle {
        id: renderSwitch
        objectName: "renderSwitch"
        anchors.top: saveButton.bottom
        anchors.topMargin: scene.contentViewSpacing
        anchors.right: parent.right
        anchors.rightMargin: scene.contentViewMargin
        width: 38
        height: 38
        radius: 2
        visible: !SingleMonitorControl
        color: scene.isRenderEnabled ? theme.navigationColor : theme.primaryButtonEnabledColor
        ViewButton {
            objectName: "renderButton"
            anchors.centerIn: parent
            iconSource: "../images/ContentView/render-on.svg"
            checked: scene.isRenderEnabled
            onClicked: scene.isRenderEnabled = !scene.isRenderEnabled
        }
    }

    ButtonBox {
        id: previewBox
        objectName: "previewBox"
        anchors.top: renderSwitch.bottom
        anchors.topMargin: scene.contentViewSpacing
        anchors.right: parent.right
        anchors.rightMargin: scene.contentViewMargin
        Column {
            anchors.centerIn: parent
            spacing: 2
            ViewButton {
                objectName: "previewToolpathsOnlyButton"
                command: actions.showGCodePreviewOnly
                tip: qsTr("Show Toolpaths Only")
                iconSource: "../images/ContentView/Toolpath.svg"
            }
            ViewButton {
                objectName: "previewCutsOnlyButton"
                command: actions.showCutPreviewOnly
                tip: qsTr("Show Cut Preview Only")
                iconSource: "../images/ContentView/Preview.svg"
            }
            ViewButton {
                objectName: "previewCutsAndToolpathsButton"
                command: actions.showCutAndGCodePreview
                tip: qsTr("Show Cut Preview and Toolpaths")
                iconSource: "../images/ContentView/ToolpathPreview.svg"
            }
        }
    }

    ButtonBox {
        id: cameraBox
        objectName: "cameraBox"
        anchors.top: previewBox.bottom
        anchors.topMargin: scene.contentViewSpacing
        anchors.right: parent.right
        anchors.rightMargin: scene.contentViewMargin
        Column {
            anchors.centerIn: parent
            spacing: 2
            ViewButton {
                command: actions.camFrontView
                tip: qsTr("Front View")
                iconSource: "../images/ContentView/Front.svg"
            }
            ViewButton {
                command: actions.camTopView
                tip: qsTr("Top View")
                iconSource: "../images/ContentView/Top.svg"
            }
            ViewButton {
                command: actions.cam3DView
                tip: qsTr("Perspective View")
                iconSource: "../images/ContentView/3D.svg"
            }
        }
    }

    // Centred above the status line: the milling time row at the top stays readable.
    OViewBanners {
        z: 1
        anchors { left: parent.left; right: parent.right; bottom: statusLine.top; margins: 20 }
        coveredLeft: scene.coveredLeft
    }

    OText {
        id: statusLine
        objectName: "statusLine"
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.margins: 20
        font.pointSize: 10
        color: "white"
        text: Rules.statusLine(ZentraloqVersion, Mill.hardwareVersionString, Mill.firmwareVersionString)
    }
}
