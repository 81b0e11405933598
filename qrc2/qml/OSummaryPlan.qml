import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"
import "JobSetupRules.js" as Rules

// PLAN SUMMARY: whether the plan is cut, with which tools, where, and a way
// to cut it alone.
OCardView {
    id: card
    objectName: "summaryPlan"
    property var plan: null
    readonly property var offset: plan && plan.placement ? plan.placement.offset : null
    // The tool rows that have a tool; re-read as tools are mapped.
    property int toolRevision: 0

    title: qsTr("PLAN SUMMARY")
    expanded: true

    // Asks first when a generated plan's G-code is older than its inputs.
    function millSingleFile() {
        if (!plan || !stateMachine) return
        if (planIsGeneratedfunc(plan) && plan.needsGCodeRegenerated) outOfDateQuestion.open()
        else stateMachine.cut([plan])
    }

    RowLayout {
        Layout.fillWidth: true
        OText { text: qsTr("Select For Milling:"); Layout.fillWidth: true }
        OSwitch {
            objectName: "selectForMilling"
            checked: !!card.plan && card.plan.visible
            onToggled: if (card.plan) card.plan.visible = !card.plan.visible
        }
    }
    OText { text: qsTr("Plan Milling Tools"); font: theme.sectionTitle }
    Repeater {
        objectName: "planMillingTools"
        model: card.plan ? card.plan.tools : null
        delegate: OText {
            readonly property var tool: model.tool
            objectName: "planMillingTool_" + index
            visible: !!tool
            text: tool ? tool.name : ""
            font: theme.descriptionText
            Layout.fillWidth: true
        }
    }
    OText { text: qsTr("Plan Placement"); font: theme.sectionTitle }
    OText {
        objectName: "planPlacementText"
        text: card.offset
              ? "x = " + Rules.lengthText(card.offset.x, Settings.unitsInMM) + ", y = " + Rules.lengthText(card.offset.y, Settings.unitsInMM)
                + ", z = " + Rules.lengthText(card.offset.z, Settings.unitsInMM)
              : ""
        font: theme.descriptionText
    }
    OText {
        objectName: "planOutOfDateText"
        visible: !!card.plan && planIsGeneratedfunc(card.plan) && card.plan.needsGCodeRegenerated
        text: qsTr("Out of date: the inputs of this plan changed since its GCode was generated. "
                   + "Generate it again on the FILE SETUP tab; the estimate is that of the GCode shown.")
        color: theme.warningColor2
        wrapMode: Text.WordWrap
        font: theme.descriptionText
        Layout.fillWidth: true
    }
    ONextButton {
        objectName: "millSingleFileButton"
        text: qsTr("MILL SINGLE FILE")
        enabled: !!stateMachine && stateMachine.idle && !stateMachine.interlock && !!card.plan && card.plan.readyToCut
        Layout.fillWidth: true
        onClicked: card.millSingleFile()
    }
    OMessageDialog {
        id: outOfDateQuestion
        objectName: "planOutOfDateQuestion"
        parent: Overlay.overlay
        title: qsTr("Warning: GCode out of date?")
        text: qsTr("There have been changes to the inputs for this plan since its GCode was last generated. ")
              + (millScene ? qsTr("Begin milling anyway with current GCode shown in the preview?")
                           : qsTr("Begin milling anyway with current GCode?"))
              + "\n" + qsTr("Click OK to start milling, or CANCEL and return to the FILE SETUP tab to re-generate Plan GCode.")
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: if (card.plan && stateMachine) stateMachine.cut([card.plan])
    }
}
