import QtQuick 2.11
import "Components"

// The diameter of the stock in the rotary axis.
OProbeWizard {
    id: wizard
    objectName: "probeMaterial4AradiusWizard"
    readonly property var sm: stateMachine
    title: "4TH AXIS STOCK DIAMETER PROBING"
    introText: "This operation automatically measures the diameter of your cylindrical stock mounted on the 4th Axis by probing its top, front, and back. "
               + "Make sure your stock is mounted securely in the jaws and is also electrically conductive. "
               + "Aluminum, brass, copper, and most steels are conductive. " + "\n\n" + toolSentence
    jogText: "Use the jog arrows to move the probe above the stock. "
             + "This routine will automatically move over the center of the 4th axis in Y, "
             + "but you can choose the position you want to probe in X; pick a spot where the stock "
             + "is cylindrical and free of other obstacles, not too near the jaws or tailstock. "
             + "\nWhen you're ready, click Start to begin the probing process."
    thicknessFailedText: "The tool did not find a material with sufficient diameter above the 4th Axis center. Try again?"
    confirmText: !sm ? "" : "Probing finished."
        + "\nYour measured stock diameter is " + shown(sm.diameterAvg)
        + "\nHit Accept to accept this value or Back to start over."
    confirmContent: OProbeResultFields { fields: [{ title: "Diameter", target: wizard.sm, name: "diameterAvg" }] }
}
