import QtQuick 2.11
import "Components"

// Automatic stock location (or thickness only).
OProbeWizard {
    id: wizard
    objectName: controlScreen ? "probeMaterialWizardControl" : "probeMaterialWizard"
    readonly property bool zOnly: !!stateMachine && stateMachine.show_z_only
    readonly property var sm: stateMachine
    title: zOnly ? "AUTOMATIC STOCK THICKNESS" : "AUTOMATIC STOCK LOCATION"
    introText: (zOnly ? "This operation automatically measures the thickness of your stock given its current offset. "
                      : "This operation automatically locates your stock in the milling machine and measures its thickness. ")
               + conductivityText + (zOnly ? "" : "\n\n" + toolSentence)
    introExtra: controlScreen ? null : animation
    jogText: "Use the jog arrows on the right to move the probe roughly " + suggested(1) + " above the stock"
             + (zOnly ? ". " : " and " + suggested(1) + " inset from the front left corner of the stock. ")
             + "Then click Start to begin the probing process."
    confirmText: !sm ? "" : "Probing finished."
        + (zOnly ? "" : "\nYour material X offset will be set to " + shown(sm.probedX)
                        + "\nYour material Y offset will be set to " + shown(sm.probedY))
        + "\nYour material thickness will be set to " + shown(sm.probedZ)
        + " (calculated from a touch-off point of " + shown(sm.bedRelativeCoordinate)
        + " minus your Z offset of " + shown(Document.stock.placement.offset.z) + ")"
        + "\nHit Accept to accept these values or Back to start over."
    confirmContent: controlScreen ? null : fields
    Component {
        id: fields
        OProbeResultFields {
            fields: wizard.zOnly ? [{ title: "Z thickness", target: wizard.sm, name: "probedZ" }]
                                 : [{ title: "X", target: wizard.sm, name: "probedX" },
                                    { title: "Y", target: wizard.sm, name: "probedY" },
                                    { title: "Z thickness", target: wizard.sm, name: "probedZ" }]
        }
    }
    Component {
        id: animation
        OProbeAnimation {}
    }
}
