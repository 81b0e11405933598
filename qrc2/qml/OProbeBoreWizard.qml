import QtQuick 2.11
import "Components"

// The bore centerpoint: diameter, then the centre and radius.
OProbeWizard {
    id: wizard
    objectName: "probeBoreWizard"
    readonly property var sm: stateMachine
    selectableResults: true
    title: "BORE CENTERPOINT"
    introText: "The bore routine locates the centerpoint of the inner diameter of a cylinder. " + conductivityText + "\n\n" + toolSentence
    choiceContent: Column {
        spacing: 8
        function push() { return diameter.push() }
        readonly property bool refused: diameter.refused
        OText {
            objectName: "inputHint"
            width: 460
            wrapMode: Text.WordWrap
            font: theme.descriptionText
            text: "Enter the approximate diameter of the bore you would like to probe, or use the default diameter of " + wizard.suggested(2) + ". "
        }
        OProbeInputField { id: diameter; title: "Diameter"; target: wizard.sm; propertyName: "inputBossDiameter"
            sizeCheck: wizard.sm
        }
    }
    jogText: "Using the jog arrows on the right, position the probe just below the top surface at the rough centerpoint in the bore you would like to probe. Then click Start."
    confirmText: !sm ? "" : "Probing finished."
        + "\nYour bore X center offset (relative to the material origin) is " + shown(sm.planOffsetX)
        + "\nYour bore Y center offset (relative to the material origin) is " + shown(sm.planOffsetY)
        + "\nYour bore radius is " + shown(sm.finalRadius)
        + "\nHit Accept to use the X and Y values as your Plan origin, or Back to start over."
    confirmContent: OProbeResultFields {
        offsetColour: true
        fields: [{ title: "X", target: wizard.sm, name: "planOffsetX" },
                 { title: "Y", target: wizard.sm, name: "planOffsetY" }]
    }
}
