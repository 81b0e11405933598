import QtQuick 2.11
import "Components"

// The boss centerpoint: diameter, then the centre and radius.
OProbeWizard {
    id: wizard
    objectName: "probeBossWizard"
    readonly property var sm: stateMachine
    selectableResults: true
    title: "BOSS CENTERPOINT"
    introText: "The boss routine locates the centerpoint of a protruding cylindrical feature on your part. " + conductivityText + "\n\n" + toolSentence
    choiceContent: Column {
        spacing: 8
        function push() { return diameter.push() }
        readonly property bool refused: diameter.refused
        OText {
            objectName: "inputHint"
            width: 460
            wrapMode: Text.WordWrap
            font: theme.descriptionText
            text: "Enter the approximate diameter of the boss you would like to probe, or use the default diameter of " + wizard.suggested(2) + ". "
        }
        OProbeInputField { id: diameter; title: "Diameter"; target: wizard.sm; propertyName: "inputBossDiameter" }
    }
    jogText: "Using the jog arrows on the right, position the probe above and at the rough centerpoint of the boss you would like to probe. Then click Start."
    confirmText: !sm ? "" : "Probing finished."
        + "\nYour boss X center offset (relative to the material origin) is " + shown(sm.planOffsetX)
        + "\nYour boss Y center offset (relative to the material origin) is " + shown(sm.planOffsetY)
        + "\nYour boss radius is " + shown(sm.finalRadius)
        + "\nHit Accept to use the X and Y values as your Plan origin, or Back to start over."
    confirmContent: OProbeResultFields {
        offsetColour: true
        fields: [{ title: "X", target: wizard.sm, name: "planOffsetX" },
                 { title: "Y", target: wizard.sm, name: "planOffsetY" }]
    }
}
