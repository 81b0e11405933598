import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"
import "JobSetupRules.js" as Rules

// PLAN SETUP: every open plan with its placement on the stock.
OTabPanel {
    id: panel
    objectName: "millingJobSetupPanel"
    title: qsTr("PLAN SETUP")
    helpPage: "../help/MillingJobSetupHelpPage.html"
    comment: openFiles.count > 0
             ? qsTr("Now that you've set up the stock material, place the toolpath at your desired location. Use the preview to confirm the toolpath placement.")
             : qsTr("No plans have been loaded. Navigate to File Setup to open a file.")

    property var openFiles: Document.plans
    // Bumped when a card comes or goes, so that completeness is re-read.
    property int cardRevision: 0
    // Cards exist only while the page shows; without them every plan keeps
    // the offsets it holds, which are numbers.
    readonly property bool complete: {
        cardRevision
        if (!planCards.item) return openFiles.count > 0
        for (var i = 0; i < planCards.count; ++i) {
            var c = planCards.cardAt(i)
            if (c && c.isValid) return true
        }
        return false
    }

    ONextButton {
        objectName: "planSetupFileSetupButton"
        visible: panel.openFiles.count === 0
        text: qsTr("FILE SETUP")
        width: parent.width
        onClicked: navigation.setCurrentPage(navigation.estimatePage)
    }

    // The stock corner every plan's offset is measured from ("" when they
    // differ): a board's bottom side is measured from the front right.
    readonly property string planCorner: {
        var plans = []
        for (var i = 0; i < openFiles.count; ++i) plans.push(openFiles.get(i))
        return Rules.sharedPlanCorner(plans)
    }

    Image {
        objectName: "planOffsetIllustration"
        visible: panel.openFiles.count > 0 && !aaxison && panel.planCorner !== ""
        mirror: panel.planCorner === "right"
        source: "../images/PlanOffset_illustration.png"
        width: parent.width
        fillMode: Image.PreserveAspectFit
    }
    Row {
        visible: panel.openFiles.count > 0 && aaxison
        width: parent.width
        spacing: 8
        Image {
            source: "../images/4A_Plan_Origin.png"
            width: (parent.width - parent.spacing) / 2
            fillMode: Image.PreserveAspectFit
        }
        Image {
            source: "../images/4A_Plan_Offset.png"
            width: (parent.width - parent.spacing) / 2
            fillMode: Image.PreserveAspectFit
        }
    }

    ButtonGroup { id: planCardGroup; exclusive: true }
    OPlanCardList {
        id: planCards
        width: parent.width
        plans: panel.openFiles
        card: Component {
            OMillingJobSetupFile {
                objectName: "planSetupCard_" + index
                width: panel.width - 32
                plan: model.item
                ButtonGroup.group: planCardGroup
            }
        }
        onCardsChanged: panel.cardRevision++
    }

    RowLayout {
        width: parent.width
        OBackLeftButton { objectName: "planSetupBack"; onClicked: panel.backClicked() }
        Item { Layout.fillWidth: true }
        ONextRightButton {
            objectName: "planSetupNext"
            enabled: panel.complete
            onClicked: panel.nextClicked()
        }
    }
}
