import QtQuick 2.11
import "Components"
import "ProbingRules.js" as ProbingRules

// Locating the low-profile vise's fixed clamp.
OProbeWizard {
    id: wizard
    objectName: "locateLPVWizard"
    readonly property var sm: stateMachine
    readonly property bool alongX: !sm || sm.installHorizontal
    readonly property string articlePath: "/hc/en-us/articles/4403558953107-Installing-Fixturing-with-the-Bench-CNC-Low-Profile-Vise"
    title: qsTr("PROBE LOW-PROFILE VISE")
    introExtra: Column {
        width: 460
        spacing: 16
        OSupportLinkText {
            objectName: "introLink"
            before: qsTr("This routine will let you install a Korvex Tools Low-Profile Vise and set your material origin. ")
                    + qsTr("You will be locating the Fixed side of the vise, which must be installed on the left or at the back of the machine. ")
            articlePath: wizard.articlePath
            after: qsTr(" for more detailed instructions in our Support Center.")
            linkColor: "#bbf"
        }
        OText {
            width: parent.width
            wrapMode: Text.WordWrap
            font: theme.descriptionText
            text: qsTr("Hit NEXT to move the bed forward for access to install your vise.")
        }
    }
    choiceContent: Column {
        width: 460
        spacing: 12
        OText {
            width: parent.width
            wrapMode: Text.WordWrap
            font: theme.descriptionText
            text: qsTr("Choose whether you're configuring the Bench CNC Low-Profile Vise in an X- or Y-axis configuration.")
                  + qsTr(" Only install the vise's fixed clamp onto the bed and click \"NEXT\".")
        }
        Row {
            spacing: 16
            Repeater {
                model: [{ name: "configurationX", text: qsTr("X-Axis Configuration"), horizontal: true, kind: "viseX" },
                        { name: "configurationY", text: qsTr("Y-Axis Configuration"), horizontal: false, kind: "viseY" }]
                Column {
                    spacing: 8
                    ORadioButton {
                        objectName: modelData.name
                        text: modelData.text
                        checked: !!wizard.sm && wizard.sm.installHorizontal === modelData.horizontal
                        onClicked: if (wizard.sm) wizard.sm.installHorizontal = modelData.horizontal
                    }
                    OFixtureDiagram { kind: modelData.kind; width: 200; height: 120 }
                }
            }
        }
    }
    jogText: toolSentence + "\n\n" + qsTr("Once your tool is installed, jog it to the ") + (alongX ? qsTr("left") : qsTr("front"))
             + qsTr(" side of the vise's fixed clamp so that it's just lower than the inner step.") + "\n\n"
             + qsTr("Before pressing start make sure no material is fixtured into the machine and the adjustable clamp is not installed onto the bed.")
    jogContent: OFixtureDiagram { kind: wizard.alongX ? "viseX" : "viseY" }
    probingText: qsTr("The mill is probing the vise. Hit the escape key or cancel if anything looks wrong.")
    touchoffFailedText: qsTr("The tool did not detect the vise when probing. Try again?")
    earlyContactText: qsTr("The tool unexpectedly ran into something while moving to the next position. Try again?")
    refusedHeading: qsTr("Vise location refused!")
    confirmText: !sm ? "" : resultHeading
        + qsTr("\nYour vise's anchor offset is ") + displayValue(sm.finalX) + " , " + displayValue(sm.finalY)
        + qsTr("\n\nYour vise's axis alignment has a variance of ") + displayValue(sm.frontVariance)
        + qsTr(" over a run of ") + displayValue(sm.frontRun)
        + (sm.canAccept
           ? qsTr("\nTo accept these values click ACCEPT, or click back to return the mill to the loading position and start over.")
           : qsTr("\n\nThese values cannot be used: the clamp's face was found turned ") + sm.turnDegrees.toFixed(2)
             + qsTr(" degrees from the axis, more than ") + sm.maxTurnDegrees.toFixed(2)
             + qsTr(" degrees: stock clamped against it would lie turned. Set the fixed clamp square to the axis and tighten it, ")
             + qsTr("then click back to return the mill to the loading position and start over."))
        + "\n\n" + ProbingRules.assumedToolSentence(ctx.tool ? ctx.tool.name : "", 2 * sm.toolRadius, unitsInMM)
}
