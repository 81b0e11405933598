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
    thicknessContent: OFixtureDiagram { kind: "aaxisFace" }
    // What the calibration found against where the mount holds the axis.
    function signedShown(mm) { return (mm >= 0 ? "+" : "") + shown(mm) }
    readonly property var nominal: Mill.millSetup.aaxis.nominalCenter
    readonly property var tolerance: Mill.millSetup.aaxis.centerTolerance
    readonly property string centreText: !sm || !sm.resultsUsable || !sm.pinIsGauge ? "" :
        qsTr("Axis centre found at X ") + shown(sm.foundCenter.x) + ", Y " + shown(sm.foundCenter.y) + ", Z " + shown(sm.foundCenter.z)
        + qsTr("; from where the mount holds it: X ") + signedShown(sm.foundCenter.x - nominal.x)
        + ", Y " + signedShown(sm.foundCenter.y - nominal.y) + ", Z " + signedShown(sm.foundCenter.z - nominal.z) + "."
    // Why the centre found cannot be the axis's, with the likely cause.
    function refusalText(axis) {
        var c = sm.foundCenter
        var shift = [c.x - nominal.x, c.y - nominal.y, c.z - nominal.z][axis]
        var allowed = qsTr(", more than the ") + shown([tolerance.x, tolerance.y, tolerance.z][axis]) + qsTr(" the mount allows. ")
        if (axis === 0)
            return qsTr("The face of the 4th axis lies ") + shown(Math.abs(shift)) + (shift < 0 ? qsTr(" to the left of") : qsTr(" to the right of"))
                   + qsTr(" where the mount holds it") + allowed
                   + qsTr("The probe likely touched a jaw rather than the face, or the mount is not in its place: turn the jaws clear of the probe and check the mount.")
        if (axis === 1)
            return qsTr("The axis centre line lies ") + shown(Math.abs(shift)) + (shift < 0 ? qsTr(" in front of") : qsTr(" behind"))
                   + qsTr(" where the mount holds it") + allowed
                   + qsTr("The mount is likely not fastened in its place, or the gauge pin is not clamped in the jaws.")
        return qsTr("The axis centre lies ") + shown(Math.abs(shift)) + (shift < 0 ? qsTr(" below") : qsTr(" above"))
               + qsTr(" where the mount holds it") + allowed
               + qsTr("The gauge pin is likely not seated in the jaws, or the tool's length is not the one measured: re-seat the pin and touch off the tool again.")
    }
    // A pin that did not measure as the gauge pin gives no centre to trust.
    function pinRefusalText() {
        return qsTr("The pin measured a radius of ") + shown(sm.pinRadius) + qsTr(", not the ") + shown(sm.gaugePinRadius)
               + qsTr(" of the included gauge pin, so its centre cannot be found from it. The tool likely is not the one chosen, ")
               + qsTr("or another pin is in the jaws: check both.")
    }
    refusedHeading: qsTr("4th axis calibration refused!")
    confirmText: !sm ? "" : resultHeading + (sm.canAccept ? qsTr("\n\nThe 4th axis installation procedure has completed.") : "")
        + (centreText !== "" ? "\n" + centreText : "")
        + (sm.canAccept ? qsTr("\nTo accept the calibrated 4th axis position, click Accept, or click back to return the mill to the loading position and start over.")
           : "\n\n" + (!sm.resultsUsable ? qsTr("These results cannot be used (a value is not a number or the pin radius is not positive). ")
                                          : !sm.pinIsGauge ? pinRefusalText() + " "
                                          : qsTr("This position cannot be used. ") + refusalText(sm.axisBeyondTolerance) + " ")
             + qsTr("Click back to return the mill to the loading position and try again."))
}
