import QtQuick 2.11
import "Components"

// The length of the stock in the rotary axis.
OProbeWizard {
    id: wizard
    objectName: "probeMaterial4AlengthWizard"
    readonly property var sm: stateMachine
    title: "4TH AXIS STOCK LENGTH PROBING"
    introText: "This operation automatically measures the length of the cylindrical stock mounted on the 4th Axis by probing its free end. "
               + "Make sure your stock is mounted securely in the jaws and is also electrically conductive. "
               + "Aluminum, brass, copper, and most steels are conductive. " + "\n\n" + toolSentence
    jogText: "Use the jog arrows to move the probe to the right of the stock, "
             + " within " + suggested(1) + " of its end, with clear space to probe toward the right edge of the stock. "
             + "If the Tailstock is in the way, you may need to temporarily retract it. "
             + "When you're ready, click Start to begin the probing process."
    earlyContactText: ""
    thicknessFailedText: ""
    confirmText: !sm ? "" : "Probing finished."
        + "\nYour material length will be set to " + shown(sm.probedX)
        + "\nHit Accept to accept this value or Back to start over."
    confirmContent: OProbeResultFields { fields: [{ title: "Length", target: wizard.sm, name: "probedX" }] }
}
