import QtQuick 2.11
import "Components"
import "ProbingRules.js" as ProbingRules

// The circuit-board pins: the raised spoilboard's edges give the pin
// origins and the board's angle on the bed.
OProbeWizard {
    id: wizard
    objectName: "locateDuvePCBWizard"
    readonly property var sm: stateMachine
    title: qsTr("PROBE SPOILBOARD FOR PCB")
    // The path is fixed: nothing to jog before Start.
    jogPageOpensControl: false
    introIsMarkup: true
    introText: qsTr("This routine lets you calibrate PCB alignment pins in the Korvex Tools Ardentyl™ CNC Milling Machine. ")
               + qsTr("You will be probing your Spoilboard for precise alignment of PCB front and back sides. ")
               + ProbingRules.fixturingArticleLink(Settings.supportArticleUrl(ProbingRules.kFixturingArticlePath))
               + qsTr(" for more detailed instructions in our Support Center.")
               + "<br><br>" + qsTr("Hit NEXT to move the bed forward for access to install the Spoilboard and PCB pins.")
    jogText: toolSentence.replace(/\. If you wish to probe with a different tool, please install that tool first\.$/,
                                  qsTr(". If you wish to probe with a different tool, please Cancel and install it now."))
             + "\n\n" + qsTr("Before pressing start, make sure the Spoilboard is installed properly.")
    probingText: qsTr("The mill is probing the spoilboard. Hit the escape key or cancel if anything looks wrong.")
    touchoffFailedText: qsTr("The tool did not detect the spoilboard when probing. Try again?")
    earlyContactText: qsTr("The tool unexpectedly ran into something while moving to the next position. Try again?")
    confirmText: !sm ? "" : resultHeading
        + qsTr("\nYour PCB anchor offsets are ") + displayValue(sm.finalX) + " , " + displayValue(sm.finalY)
        + qsTr(" on the left and ") + displayValue(sm.finalXright) + " , " + displayValue(sm.finalY)
        + qsTr(" on the right (for PCB back side alignment).")
        + qsTr("\n\nYour bed has an angle correction of ") + Number(sm.angle).toFixed(3) + qsTr(" degrees.")
        + qsTr("\nTo accept these values click ACCEPT, or click back to return the mill to the loading position and start over.")
}
