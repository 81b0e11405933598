import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"
import "JobSetupRules.js" as Rules

// PLACE PLAN: the plan's offset from its anchor corner of the stock, and the
// probing routines that measure it.
OCardView {
    id: card
    objectName: "placePlan"
    property var plan: null

    readonly property var fieldTexts: [offsetXField.value, offsetYField.value, offsetZField.value]
    readonly property bool isValid: Rules.allParse(fieldTexts, Qt.locale())
    // Copying offsets between plans waits while the machine works.
    readonly property bool machineBusy: !!stateMachine && stateMachine.homed && !stateMachine.idle

    title: qsTr("PLACE PLAN")
    summary: Rules.axesText(fieldTexts, offsetXField.unitText)

    // Every visible plan of the document takes this plan's offset.
    function applyToAll() {
        if (!plan || machineBusy) return
        var source = plan.placement.offset
        Rules.offsetTargets(mainWindow.documentPlans()).forEach(function(p) {
            var offset = p.placement.offset
            offset.x = source.x
            offset.y = source.y
            offset.z = source.z
            p.placement.offset = offset
        })
    }

    OVectorComponent { id: offsetX; owner: card.plan && card.plan.placement ? card.plan.placement : null; vectorName: "offset"; axis: "x" }
    OVectorComponent { id: offsetY; owner: card.plan && card.plan.placement ? card.plan.placement : null; vectorName: "offset"; axis: "y" }
    OVectorComponent { id: offsetZ; owner: card.plan && card.plan.placement ? card.plan.placement : null; vectorName: "offset"; axis: "z" }

    OText {
        objectName: "placePlanText"
        text: Rules.placePlanText(aaxison, !!card.plan && !!card.plan.placement && card.plan.placement.anchorRight)
        font: theme.descriptionText
        color: theme.descriptionTextColor
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    ColumnLayout {
        visible: !aaxison
        spacing: 8
        Layout.fillWidth: true
        OText { text: qsTr("PROBING"); font: theme.sectionTitle }
        OText {
            text: qsTr("If you need to, precisely configure your plan placement by probing the stock or part geometry.")
            font: theme.descriptionText
            color: theme.descriptionTextColor
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        ODialogButton {
            objectName: "planOffsetProbingButton"
            text: qsTr("PLAN OFFSET PROBING ROUTINES")
            enabled: !!stateMachine && stateMachine.idle
            Layout.fillWidth: true
            onClicked: {
                probingDialog.wizplan = card.plan
                probingDialog.open()
            }
        }
    }
    OText { text: qsTr("PLAN OFFSET"); font: theme.sectionTitle }
    OText {
        visible: !aaxison
        text: qsTr("Set the location of the plan relative to the stock material.")
        font: theme.descriptionText
        color: theme.descriptionTextColor
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    ColumnLayout {
        spacing: 8
        Layout.fillWidth: true
        OSizeField { id: offsetXField; objectName: "planOffsetX"; title: qsTr("X"); target: offsetX; propertyName: "length"; emptyIsZero: false; mainColor: theme.offsetGreenLight }
        OSizeField { id: offsetYField; objectName: "planOffsetY"; title: qsTr("Y"); target: offsetY; propertyName: "length"; emptyIsZero: false; mainColor: theme.offsetGreenLight }
        OSizeField { id: offsetZField; objectName: "planOffsetZ"; title: qsTr("Z"); target: offsetZ; propertyName: "length"; emptyIsZero: false; mainColor: theme.offsetGreenLight }
    }
    ODialogButton {
        objectName: "applyOffsetToAll"
        text: qsTr("Apply to All")
        enabled: Document.plans.count > 1 && !card.machineBusy
        Layout.fillWidth: true
        onClicked: applyQuestion.open()
    }
    OMessageDialog {
        id: applyQuestion
        objectName: "applyOffsetQuestion"
        parent: Overlay.overlay
        title: qsTr("Copy these offsets?")
        text: qsTr("Hit OK to copy the offsets of this plan file to all other visible plan files")
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: card.applyToAll()
    }
}
