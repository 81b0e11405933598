import QtQuick 2.11
import "Components"
import "ProbingRules.js" as ProbingRules
import "MaterialRules.js" as Rules

// Places a plan (`wizplan`) from the tool's position after jogging by eye.
OLocationWizard {
    id: wizard
    objectName: "setOriginWizard"
    title: qsTr("MANUAL PLAN LOCATION")
    property var wizplan: null
    // What the single-axis wizard changes: its texts, the probe buttons in
    // place of the edge radios, and what each Set button does.
    property string introText: qsTr("This tool allows you to jog the spindle to a desired position in order to set your plan location offset, which is helpful if you’re milling nonconductive material. ")
                               + qsTr("If you’re milling conductive material (such as aluminum, brass, or copper), ")
                               + qsTr("we recommend using the single-axis probing routine or one of the other advanced probing routines.")
                               + "\n\n" + toolSentence
    // Shown under the first page's text.
    property Component introExtra: null
    property string setPageText: qsTr("Carefully use the jog arrows to move the probe into position and then click the corresponding Set Zero button for the axis you’d like to align to. ")
                                 + qsTr("Use the radio buttons to define which side of the currently installed tool you’re probing with.")
    property bool edgeChoicesVisible: true
    property Item probeContent: null
    property var setXAction: function() { return wizard.setPlanXY("x", xChoice.side) }
    property var setYAction: function() { return wizard.setPlanXY("y", yChoice.side) }
    property var setZAction: function() { return wizard.setPlanZ() }
    onProbeContentChanged: if (probeContent) probeContent.parent = probeSlot

    onAboutToShow: {
        xChoice.reset()
        yChoice.reset()
    }

    // The stock's left (front) edge relative to the fixturing origin.
    function materialOrigin(axis) {
        var p = stock.placement
        return axis === "x"
            ? ProbingRules.materialOrigin(p.offset.x, p.anchorRight, Mill.millSetup.leftRightFixturingSpan, stock.size.x)
            : ProbingRules.materialOrigin(p.offset.y, p.anchorBack, Mill.millSetup.frontBackFixturingSpan, stock.size.y)
    }
    function setPlanXY(axis, side) {
        if (!wizplan) return refuse(qsTr("No plan is chosen, so nothing was set."))
        var at = probed(axis, side)
        if (at === false) return false
        var value = at - materialOrigin(axis)
        if (!Rules.isNumber(value)) return refuse(qsTr("The stock placement is not a number, so nothing was set."))
        setComponent(wizplan.placement, "offset", axis, value)
        resultOffset = value
        report((axis === "x" ? qsTr("Plan X Offset set to ") : qsTr("Plan Y Offset set to ")) + shown(value))
        return true
    }
    function setPlanZ() {
        if (!wizplan) return refuse(qsTr("No plan is chosen, so nothing was set."))
        var z = tipHeight()
        if (z === false) return false
        var value = z - stock.size.z - stock.placement.offset.z
        setComponent(wizplan.placement, "offset", "z", value)
        resultOffset = value
        report(qsTr("Plan Z Offset set to ") + shown(value))
        return true
    }

    OWizardPage {
        objectName: "introPage"
        buttons: wizard.nextButton | wizard.cancelButton
        OLocationWizard.PageText { objectName: "introText"; text: wizard.introText }
        Loader { sourceComponent: wizard.introExtra; active: !!wizard.introExtra }
    }
    OWizardPage {
        objectName: "setPage"
        buttons: wizard.backButton | wizard.okButton
        OLocationWizard.PageText { objectName: "setPageText"; text: wizard.setPageText }
        Item {
            id: probeSlot
            width: parent ? parent.width : 0
            height: wizard.probeContent ? wizard.probeContent.implicitHeight : 0
        }
        ODialogButton {
            objectName: "setXZero"
            text: qsTr("Set X Zero")
            onClicked: wizard.setXAction()
        }
        OEdgeChoice {
            id: xChoice
            visible: wizard.edgeChoicesVisible
            namePrefix: "x"
            options: [[qsTr("Left Edge"), -1], [qsTr("Center"), 0], [qsTr("Right Edge"), 1]]
            edgesEnabled: wizard.toolKnown
        }
        ODialogButton {
            objectName: "setYZero"
            text: qsTr("Set Y Zero")
            onClicked: wizard.setYAction()
        }
        OEdgeChoice {
            id: yChoice
            visible: wizard.edgeChoicesVisible
            namePrefix: "y"
            options: [[qsTr("Back Edge"), 1], [qsTr("Center"), 0], [qsTr("Front Edge"), -1]]
            edgesEnabled: wizard.toolKnown
        }
        ODialogButton {
            objectName: "setZZero"
            text: qsTr("Set Z Zero")
            enabled: wizard.toolOffsetValid
            onClicked: wizard.setZAction()
        }
        OLocationWizard.ResultLines {}
    }
}
