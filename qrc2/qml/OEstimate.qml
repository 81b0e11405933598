import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"
import "ShellRules.js" as Rules

// FILE SETUP: open designs, recent files and folders, one card per plan.
OTabPanel {
    id: panel
    objectName: "estimatePanel"
    title: "FILE SETUP"
    comment: "Load your file and get an estimate of how long it will take to mill. You can also install and configure a milling tool."
    icon: "../images/Estimate_Icon.svg"
    helpPage: "../help/InitialSetupPage.html"

    signal planSetupRequested()

    property var openFiles: Document.plans
    // Bumped when a plan or one of its tools changes, so that completeness
    // is re-read.
    property int toolRevision: 0
    // A plan counts as set up once one of its slots has a tool; read from
    // the plans, as their cards exist only while the page shows. Not while a
    // bundle opens: each plan it adds would have every plan read again.
    readonly property bool complete: { toolRevision; return !(Document.bundlePlansTotal > 0) && isComplete() }

    // Said over NEXT: each plan that cannot be milled as it is, and why,
    // also once another plan has its tool and NEXT is on.
    readonly property string nextHeldBy: {
        toolRevision
        return Document.bundlePlansTotal > 0 ? "" : Rules.fileSetupNextHeldBy(planSummaries())
    }

    function planSummaries() {
        var summaries = []
        for (var i = 0; i < planTools.count; ++i) {
            var watch = planTools.objectAt(i)
            if (!watch || !watch.plan) continue
            var failures = watch.plan.messages ? watch.plan.messages.failures : []
            var rows = watch.rows
            var hasTool = false
            for (var j = 0; rows && j < rows.count; ++j) hasTool = hasTool || !!(rows.objectAt(j) && rows.objectAt(j).tool)
            summaries.push({ name: watch.plan.name, tools: rows ? rows.count : 0, hasTool: hasTool,
                             failures: failures.map(function(f) { return f.message }) })
        }
        return summaries
    }

    function isComplete() {
        for (var i = 0; i < planTools.count; ++i) {
            var rows = planTools.objectAt(i) ? planTools.objectAt(i).rows : null
            for (var j = 0; rows && j < rows.count; ++j)
                if (rows.objectAt(j) && rows.objectAt(j).tool) return true
        }
        return false
    }

    // A recent entry: folders open the file dialog there, projects ask about
    // their stock, other files open directly; none is recorded again.
    function selected(fileUrl, path, isDir) {
        console.log("Recent entry chosen: " + path)
        if (isDir) {
            fileDialog.selectExisting = true
            fileDialog.folder = Dir.localPathToUrl(path)
            fileDialog.open()
        } else if (Rules.isProject(fileUrl)) {
            kxpQueryDialog.fileUrl = fileUrl
            kxpQueryDialog.open()
        } else {
            Document.importFile(fileUrl)
        }
    }

    RowLayout {
        width: parent.width
        spacing: 12
        ONextButton {
            objectName: "openFileButton"
            text: "OPEN FILE"
            iconSource: "../images/plus.svg"
            Layout.fillWidth: true
            onClicked: {
                fileDialog.selectExisting = true
                fileDialog.open()
            }
        }
        ONextButton {
            objectName: "newCamButton"
            text: "NEW CAM"
            buttonBackgroundColor: theme.elitePurple
            Layout.fillWidth: true
            onClicked: convCamDialog.open()
        }
    }

    OCardView {
        objectName: "recentFilesCard"
        width: parent.width
        title: "RECENT FILES"
        Repeater {
            model: Recents.files
            delegate: ORecentsDelegate {
                Layout.fillWidth: true
                objectName: "recentFile_" + index
                rowFileUrl: model.fileUrl
                rowFilePath: model.filePath
                rowFileName: model.fileName
                rowIsDir: model.isDir
                Component.onCompleted: selected.connect(panel.selected)
            }
        }
    }
    OCardView {
        objectName: "recentLocationsCard"
        width: parent.width
        title: "RECENT LOCATIONS"
        Repeater {
            model: Recents.locations
            delegate: ORecentsDelegate {
                Layout.fillWidth: true
                objectName: "recentLocation_" + index
                rowFileUrl: model.fileUrl
                rowFilePath: model.filePath
                rowFileName: model.fileName
                rowIsDir: model.isDir
                Component.onCompleted: selected.connect(panel.selected)
            }
        }
    }

    // The tools of every plan.
    Instantiator {
        id: planTools
        model: panel.openFiles
        delegate: QtObject {
            id: planWatch
            readonly property var plan: model.item
            readonly property Instantiator rows: Instantiator {
                model: planWatch.plan ? planWatch.plan.tools : null
                delegate: QtObject {
                    readonly property var tool: model.tool
                    onToolChanged: panel.toolRevision++
                }
                onObjectAdded: panel.toolRevision++
                onObjectRemoved: panel.toolRevision++
            }
        }
        onObjectAdded: panel.toolRevision++
        onObjectRemoved: panel.toolRevision++
    }

    ButtonGroup { id: planCardGroup; exclusive: true }
    OPlanCardList {
        width: parent.width
        plans: panel.openFiles
        card: Component {
            OEstimateFile {
                objectName: "planCard_" + index
                width: panel.width - 32
                plan: model.item
                ButtonGroup.group: planCardGroup
                onHelpRequested: panel.helpRequested(fileUrl)
                onPlanSetupRequested: panel.planSetupRequested()
            }
        }
    }

    OGenerateAllButton {
        objectName: "genAllPlansButton"
        width: parent.width
        action: actions.genAllPlans
        visible: mainWindow.somePlansAreGenType
    }

    // Over NEXT: why it is off.
    OText {
        objectName: "estimateNextHeldBy"
        width: parent.width
        text: panel.nextHeldBy
        visible: text !== ""
        enabledTextColor: theme.warningColor
        font: theme.descriptionText
        wrapMode: Text.WordWrap
    }
    RowLayout {
        width: parent.width
        OBackLeftButton { objectName: "estimateBack"; onClicked: panel.backClicked() }
        Item { Layout.fillWidth: true }
        ONextRightButton {
            objectName: "estimateNext"
            enabled: panel.complete
            onClicked: panel.nextClicked()
        }
    }
}
