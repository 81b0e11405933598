import QtQuick 2.11
import "Components"

// The pocket centerline: axis choice, distance, the plan offset on that axis.
OProbeWizard {
    id: wizard
    objectName: "probePocketWizard"
    readonly property var sm: stateMachine
    selectableResults: true
    readonly property string axisText: !sm || sm.useXaxis ? "X" : "Y"
    title: "POCKET CENTERLINE"
    introText: "This probing routine locates the X or Y centerline of a pocket feature. " + conductivityText + "\n\n" + toolSentence
    choiceContent: OProbeAxisChoice { routine: wizard.sm }
    jogText: "Using the jog arrows on the right, position the probe just below the top surface " + "at the rough centerpoint of the pocket you would like to probe. "
    jogContent: Column {
        spacing: 8
        function push() { return distance.push() }
        readonly property bool refused: distance.refused
        OText {
            objectName: "inputHint"
            width: 460
            wrapMode: Text.WordWrap
            font: theme.descriptionText
            text: "Enter the approximate distance from the probe to the edges, or use the default distance of " + wizard.suggested(1) + ". Click Start to begin probing!"
        }
        OProbeInputField { id: distance; title: "Distance"; target: wizard.sm; propertyName: "inputProbeDistance"
            sizeCheck: wizard.sm
        }
    }
    confirmText: !sm ? "" : "Probing finished.\nYour " + axisText
        + " centerline offset (relative to the material origin) is " + shown(sm.planOffset)
        + "\nHit Accept to use this value as your Plan origin for that axis, or Back to start over."
    confirmContent: OProbeResultFields {
        offsetColour: true
        fields: [{ title: wizard.axisText, target: wizard.sm, name: "planOffset" }]
    }
}
