import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"
import "ProbingRules.js" as ProbingRules

// The L-bracket: orientation, the jog prompt inside its corner, and the
// bracket's offsets that the stock is placed against.
OProbeWizard {
    id: wizard
    objectName: controlScreen ? "locateBracketCNCWizardControl" : "locateBracketCNCWizard"
    readonly property var sm: stateMachine
    readonly property bool installBack: !!sm && sm.installBack
    title: qsTr("PROBE L-BRACKET")
    introText: qsTr("Probing the L-bracket allows you to reliably locate your stock in the machine and configure the material placement offset. ")
               + qsTr("This is especially helpful for working with nonconductive stock materials.  ")
               + qsTr("To locate conductive material we recommend using our Automatic Stock Probing tool. ")
               + qsTr("Hit NEXT to move the bed forward for access to install your L-bracket.")
    choiceContent: Column {
        spacing: 12
        OText {
            width: wizard.availableWidth
            wrapMode: Text.WordWrap
            font: theme.descriptionText
            text: qsTr("Choose whether you are installing the L-Bracket in a front-left or back-right orientation.")
                  + qsTr(" Mount your bracket on the bed and then hit NEXT.")
        }
        Row {
            spacing: 24
            Repeater {
                model: [{ name: "Front", label: qsTr("Front"), back: false }, { name: "Back", label: qsTr("Back"), back: true }]
                Column {
                    spacing: 8
                    ORadioButton {
                        objectName: "orientation" + modelData.name
                        text: modelData.label
                        checked: wizard.installBack === modelData.back
                        onClicked: if (wizard.sm) wizard.sm.installBack = modelData.back
                    }
                    Loader {
                        active: !wizard.controlScreen
                        sourceComponent: picture
                        onLoaded: item.back = modelData.back
                    }
                }
            }
        }
    }
    // The control screen leaves out the advice to install another tool.
    jogText: (controlScreen ? toolSentence.replace(" If you wish to probe with a different tool, please install that tool first.", "")
                            : toolSentence)
             + "\n\n" + qsTr("To begin, jog the probe inside the inner corner of the bracket, below the top edge of the bracket, using the jog menu on the right.")
    jogContent: Loader {
        sourceComponent: picture
        onLoaded: item.back = Qt.binding(function() { return wizard.installBack })
    }
    probingText: qsTr("The mill is probing the bracket. Hit the escape key or cancel if anything looks wrong.")
    touchoffFailedText: qsTr("The tool did not detect the bracket when probing. Try again?")
    earlyContactText: qsTr("The tool unexpectedly ran into something while moving to the next position. Try again?")
    readonly property string base: Mill.millSetup.spoilboard.attached ? qsTr("spoilboard") : qsTr("bed")
    refusedHeading: qsTr("Bracket location refused!")
    confirmText: !sm ? "" : resultHeading
        + qsTr("\nYour bracket's X offset is ") + shown(sm.probedX)
        + qsTr("\nYour bracket's Y offset is ") + shown(sm.probedY)
        + (sm.canAccept
           ? qsTr("\n\nYour material origin will be aligned to these values")
             + (sm.installBack ? qsTr(" and be set to BACK/RIGHT alignment. ") : ". ")
             + qsTr("The bracket sits square within ") + sm.turnDegrees.toFixed(2) + qsTr(" degrees. ")
             + qsTr("To accept these values click ACCEPT, or click back to start over.")
           : qsTr("\n\nThese values cannot be used: ")
             + (!sm.cornerOnBed
                ? qsTr("the inside corner found lies outside the ") + base + " ("
                  + shown(sm.spoilboardSize.x) + qsTr(" by ") + shown(sm.spoilboardSize.y)
                  + qsTr("), where the bracket cannot sit. The probe likely touched something other than the bracket's walls. ")
                : qsTr("the bracket was found turned ") + sm.turnDegrees.toFixed(2) + qsTr(" degrees from square, more than ")
                  + sm.maxTurnDegrees.toFixed(2) + qsTr(" degrees: stock laid against it would lie turned. ")
                  + qsTr("Set the bracket square against the edge of the ") + base + qsTr(" and tighten it. "))
             + qsTr("Click back to start over."))
        + "\n\n" + ProbingRules.assumedToolSentence(ctx.tool ? ctx.tool.name : "", 2 * Math.abs(sm.toolRadius), unitsInMM)

    // The bed seen from above with the bracket in its corner.
    Component {
        id: picture
        Rectangle {
            property bool back: false
            width: 150
            height: 100
            color: theme.toneLighterGray
            Rectangle {
                x: parent.back ? parent.width - 60 : 6
                y: parent.back ? 6 : parent.height - 12
                width: 54; height: 6; color: theme.toneLightBlue
            }
            Rectangle {
                x: parent.back ? parent.width - 12 : 6
                y: parent.back ? 6 : parent.height - 60
                width: 6; height: 54; color: theme.toneLightBlue
            }
        }
    }
}
