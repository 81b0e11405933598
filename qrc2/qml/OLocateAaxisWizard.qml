import QtQuick 2.11
import "Components"
import "ProbingRules.js" as ProbingRules

// The rotary axis's installation and calibration with the gauge pin.
OProbeWizard {
    id: wizard
    objectName: "locateAaxisWizard"
    readonly property var sm: stateMachine
    title: qsTr("4TH AXIS INSTALLATION")
    statePages: ({ installationPosition2: ProbingRules.kJogPage, jogAaxisPrompt: ProbingRules.kThicknessPage })
    jogPages: [ProbingRules.kThicknessPage]
    introExtra: Column {
        width: 460
        spacing: 16
        OSupportLinkText {
            objectName: "introLink"
            before: qsTr("This routine lets you install and calibrate the Korvex Tools Bench CNC 4th Axis Accessory. ")
            articlePath: "/hc/en-us/articles/4417183670163-Installing-the-Korvex-Tools-Bench-CNC-4th-Axis-Accessory"
        }
        OText {
            width: parent.width
            wrapMode: Text.WordWrap
            font: theme.descriptionText
            text: qsTr("Hit Next to move the bed forward for better access to install the 4th axis.")
        }
    }
    jogText: ProbingRules.toolSentence(ctx.tool, unitsInMM, qsTr(". If you wish to probe with a different tool, please Cancel and install it now."))
             + "\n\n" + qsTr("Before pressing start, make sure the 4th axis is installed properly and ")
             + qsTr(" the included gauge pin is firmly clamped in the jaws.")
    jogContent: OFixtureDiagram { kind: "aaxis" }
    probingText: qsTr("The mill is probing the 4th axis hardware. Hit the escape key or cancel if anything looks wrong.")
    touchoffFailedText: qsTr("The tool did not detect the 4th axis hardware when probing. Check that the gauge pin is clamped "
                             + "in the jaws and conductive, then hit Next to return to the loading position and try again.")
    earlyContactText: qsTr("The tool unexpectedly ran into something while moving to the next position. Try again?")
    // Page 7 is the prompt to turn the jaws out of the way of the face probe.
    thicknessFailedText: qsTr("For the final part of this installation, we will probe the face of the 4th Axis. ")
                         + qsTr("Use the jog control to rotate the A axis so that the stepped jaws are not in the way ")
                         + qsTr("of the probe (see diagram) and then hit Next.")
    confirmText: !sm ? "" : qsTr("Probing finished!") + qsTr("\n\nThe 4th axis installation procedure has completed.")
        + qsTr("\nTo accept the calibrated 4th axis position, click Accept, or click back to return the mill to the loading position and start over.")
        + (sm.canAccept ? "" : "\n\n" + qsTr("These results cannot be used (a value is not a number or the pin radius is not positive). "
                                              + "Click back to try again."))
}
