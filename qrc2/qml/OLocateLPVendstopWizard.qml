import QtQuick 2.11
import "Components"
import "ProbingRules.js" as ProbingRules

// Locating an end-stop of the installed low-profile vise.
OProbeWizard {
    id: wizard
    objectName: "locateLPVendstopWizard"
    readonly property var sm: stateMachine
    readonly property bool alongX: !sm || sm.installHorizontal
    readonly property bool firstStop: !sm || sm.firstStop
    title: qsTr("PROBE LOW-PROFILE VISE END-STOP")
    introExtra: Column {
        width: 460
        spacing: 16
        OSupportLinkText {
            objectName: "introLink"
            before: qsTr("This routine will locate an End-stop on the Korvex Tools Low-Profile Vise and set your material origin. ")
                    + qsTr("Your vise is currently installed in a ") + (wizard.alongX ? qsTr("X-Axis") : qsTr("Y-Axis"))
                    + qsTr(" Configuration (if this is incorrect, Remove and Relocate your vise before installing end-stops.) ")
            articlePath: "/hc/en-us/articles/4403558953107-Installing-Fixturing-with-the-Bench-CNC-Low-Profile-Vise"
            after: qsTr(" for more detailed instructions in our Support Center. ")
            linkColor: "#bbf"
        }
        OText {
            width: parent.width
            wrapMode: Text.WordWrap
            font: theme.descriptionText
            text: qsTr("Hit NEXT to move the bed forward for access to install your end-stop.")
                  + qsTr(" You will also need a piece of rectangular conductive stock to probe.")
        }
    }
    choiceContent: Column {
        width: 460
        spacing: 12
        OText {
            width: parent.width
            wrapMode: Text.WordWrap
            font: theme.descriptionText
            text: (wizard.alongX ? qsTr("Choose whether you are installing your end-stop toward the left or right end of your vise.")
                                 : qsTr("Choose whether you are installing your end-stop toward the front or back end of your vise."))
                  + qsTr(" Attach your end-stop to the vise, mount your conductive stock against the vise and end-stop, and then hit NEXT")
        }
        Row {
            spacing: 24
            ORadioButton {
                objectName: "firstStop"
                text: wizard.alongX ? qsTr("Left") : qsTr("Front")
                checked: wizard.firstStop
                onClicked: if (wizard.sm) wizard.sm.firstStop = true
            }
            ORadioButton {
                objectName: "secondStop"
                text: wizard.alongX ? qsTr("Right") : qsTr("Back")
                checked: !wizard.firstStop
                onClicked: if (wizard.sm) wizard.sm.firstStop = false
            }
        }
    }
    jogText: toolSentence + "\n\n"
             + qsTr("To begin, jog the probe next to your stock where it abuts the vise and end-stop as shown, using the jog menu on the right.")
    jogContent: OFixtureDiagram { kind: (wizard.firstStop ? "stopFirst" : "stopSecond") + (wizard.alongX ? "" : "Y") }
    probingText: qsTr("The mill is probing your stock. Hit the escape key or cancel if anything looks wrong.")
    touchoffFailedText: qsTr("The tool did not detect the stock when probing. Try again?")
    refusedHeading: qsTr("End-stop location refused!")
    confirmText: !sm ? "" : resultHeading + qsTr("\nYour vise's end-stop coordinate is ") + displayValue(sm.finalCoord)
        + (sm.canAccept ? qsTr("\nTo set your stock origin to the end-stop click ACCEPT, or click back to start over.")
                        : qsTr("\nThis coordinate is not a number, so it cannot be used: click back to start over."))
        + "\n\n" + ProbingRules.assumedToolSentence(ctx.tool ? ctx.tool.name : "", 2 * Math.abs(sm.toolRadius), unitsInMM)
}
