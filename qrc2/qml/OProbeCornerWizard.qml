import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"

// The rectangular outer corner: corner choice, distance, plan offsets.
OProbeWizard {
    id: wizard
    objectName: "probeCornerWizard"
    readonly property var sm: stateMachine
    selectableResults: true
    title: "RECTANGULAR OUTER CORNER"
    introText: "The rectangular outer corner routine allows you to align your plan to one of four corners of your stock or part. "
               + "This is useful when your G-code coordinate system is configured to a location other than your front left corner."
               + "\n\n" + toolSentence
    choiceContent: Column {
        spacing: 12
        OText { text: "Pick the corner you would like to probe."; font: theme.descriptionText }
        Grid {
            columns: 2
            spacing: 16
            Repeater {
                model: [2, 3, 1, 4]
                ORadioButton {
                    objectName: "corner" + modelData
                    text: String(modelData)
                    checked: !!wizard.sm && wizard.sm.whichCorner === modelData
                    onClicked: if (wizard.sm) wizard.sm.whichCorner = modelData
                }
            }
        }
    }
    jogText: "Use the jog arrows on the right to move the probe into position. "
             + "It should be inset and above the corner you would like to probe. "
             + "The default position is " + suggested(1) + " inset from the edge, but you can adjust this distance as needed below."
             + "\n\n" + toolSentence
    jogContent: Column {
        spacing: 8
        function push() { return distance.push() }
        readonly property bool refused: distance.refused
        OText {
            objectName: "inputHint"
            width: 460
            wrapMode: Text.WordWrap
            font: theme.descriptionText
            text: "Enter the approximate distance from the probe to the edge, or use the default distance of " + wizard.suggested(1) + ". Click Start to begin probing!"
        }
        OProbeInputField { id: distance; title: "Distance"; target: wizard.sm; propertyName: "inputInsideDistance" }
    }
    confirmText: !sm ? "" : "Probing finished."
        + "\nYour plan X offset (relative to the material origin) will be set to " + shown(sm.planOffsetX)
        + "\nYour plan Y offset (relative to the material origin) will be set to " + shown(sm.planOffsetY)
        + "\nYour plan Z offset (relative to the material top surface) will be set to " + shown(sm.planOffsetZ)
        + "\nHit Accept to use these values or Back to start over."
    confirmContent: OProbeResultFields {
        offsetColour: true
        fields: [{ title: "X", target: wizard.sm, name: "planOffsetX" },
                 { title: "Y", target: wizard.sm, name: "planOffsetY" },
                 { title: "Z", target: wizard.sm, name: "planOffsetZ" }]
    }
}
