import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"

// SUMMARY / RUN JOB: a last look at the machine and every plan before
// milling all of them.
OTabPanel {
    id: panel
    objectName: "summaryRunPanel"
    title: qsTr("SUMMARY / RUN JOB")
    comment: qsTr("Review a summary of your settings and start your job.")
    helpPage: "../help/SummaryRunHelpPage.html"

    property var openFiles: Document.plans
    OSummaryMachine { width: parent.width }

    ButtonGroup { id: summaryCardGroup; exclusive: true }
    OPlanCardList {
        width: parent.width
        plans: panel.openFiles
        card: Component {
            OSummaryRunFile {
                objectName: "summaryCard_" + index
                width: panel.width - 32
                plan: model.item
                ButtonGroup.group: summaryCardGroup
            }
        }
    }

    // Over MILL ALL: which selected plans keep it from being offered, and why.
    OText {
        objectName: "millAllHeldBy"
        width: parent.width
        text: actions.cutAllHeldBy
        visible: text !== ""
        enabledTextColor: theme.warningColor
        font: theme.descriptionText
        wrapMode: Text.WordWrap
    }
    RowLayout {
        width: parent.width
        OBackLeftButton { objectName: "summaryBack"; onClicked: panel.backClicked() }
        Item { Layout.fillWidth: true }
        ONextButton {
            objectName: "millAllButton"
            text: qsTr("MILL ALL")
            action: actions.cutAllVisible
        }
    }
}
