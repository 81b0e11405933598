import QtQuick 2.11
import "Components"
import "MaterialRules.js" as Rules

// Sets the stock's placement and size (or the round stock's length and
// radius with the rotary axis) from the tool's position after jogging.
OLocationWizard {
    id: wizard
    objectName: controlScreen ? "controlSetMaterialOriginWizard" : "setMaterialOriginWizard"
    title: qsTr("MANUAL STOCK LOCATION")
    readonly property bool rotary: Mill.millSetup.aaxis.attached
    startingPageIndex: controlScreen ? 1 : 0

    // What the single-axis wizard changes.
    property string introText: rotary
        ? qsTr("This wizard allows you to set the dimensions of nonconductive cylindrical stock in the 4th axis ")
          + qsTr("by jogging the spindle to its edges.")
        : qsTr("This wizard allows you to jog the spindle to a desired position in order to set your material location offset or dimensions, ")
          + qsTr("which is helpful if you’re milling nonconductive material without using the included L-bracket fixture. ")
          + qsTr("If you are using the L-bracket while milling plastics or wood, we recommend probing the bracket instead by using the Locate command in the Fixturing menu.")
    property string setPageText: (controlScreen ? toolSentence.replace(/ If you wish.*$/, "") : toolSentence) + "\n\n"
        + (controlScreen ? qsTr("Jog the probe to contact the material and use the Set button for the appropriate edge.")
                         : qsTr("Carefully use the jog arrows to move the probe into position and then click the corresponding Set button for the dimension you’d like to change. ")
                           + qsTr("Use the radio buttons to define which side of the tool you’ve aligned to the stock."))
        + (rotary ? qsTr(" For Diameter, positing the probe tip on top of the center of the stock.") : "")
    property bool edgeChoicesVisible: true
    property Item probeContent: null
    property string setXText: rotary ? qsTr("Set Length") : qsTr("Set X Zero")
    property string setYText: qsTr("Set Y Zero")
    property bool setYEnabled: true
    property bool setYVisible: !rotary
    property var setXAction: function() { return wizard.setStockX(xChoice.side) }
    property var setYAction: function() { return wizard.setStockY(yChoice.side) }
    onProbeContentChanged: if (probeContent) probeContent.parent = probeSlot

    onAboutToShow: {
        xChoice.reset()
        yChoice.reset()
    }

    function stockInput(axis, side) {
        var at = probed(axis, side)
        if (at === false) return null
        var x = axis === "x"
        return { probed: at, rotary: rotary, anchored: x ? stock.placement.anchorRight : stock.placement.anchorBack,
                 span: x ? Mill.millSetup.leftRightFixturingSpan : Mill.millSetup.frontBackFixturingSpan,
                 offset: stock.placement.offset[axis], size: stock.size[axis] }
    }
    function setStockX(side) {
        var s = stockInput("x", side)
        if (!s) return false
        return applyStock(Rules.manualStock(s, "X"), rotary ? qsTr("Stock Length set to ") : qsTr("Stock X Origin set to "))
    }
    function setStockY(side) {
        var s = stockInput("y", side)
        if (!s) return false
        return applyStock(Rules.manualStock(s, "Y"), qsTr("Stock Y Origin set to "))
    }
    function setStockZ() {
        var z = tipHeight()
        if (z === false) return false
        return applyStock(Rules.stockZ(z, stock.placement.offset.z, rotary),
                          rotary ? qsTr("Stock Radius set to ") : qsTr("Stock Z Height set to "))
    }

    OWizardPage {
        objectName: "introPage"
        buttons: wizard.nextButton | wizard.cancelButton
        OLocationWizard.PageText { objectName: "introText"; text: wizard.introText }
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
            objectName: "setX"
            text: wizard.setXText
            onClicked: wizard.setXAction()
        }
        OEdgeChoice {
            id: xChoice
            namePrefix: "x"
            visible: wizard.edgeChoicesVisible
            options: [[qsTr("Left Edge"), -1], [qsTr("Center"), 0], [qsTr("Right Edge"), 1]]
            preselected: wizard.rotary ? -1 : 1
            edgesEnabled: wizard.toolKnown
        }
        ODialogButton {
            objectName: "setY"
            text: wizard.setYText
            visible: wizard.setYVisible
            enabled: wizard.setYEnabled
            onClicked: wizard.setYAction()
        }
        OEdgeChoice {
            id: yChoice
            namePrefix: "y"
            visible: wizard.edgeChoicesVisible && !wizard.rotary
            options: [[qsTr("Back Edge"), 1], [qsTr("Center"), 0], [qsTr("Front Edge"), -1]]
            preselected: 1
            edgesEnabled: wizard.toolKnown
        }
        ODialogButton {
            objectName: "setZ"
            text: wizard.rotary ? qsTr("Set Diameter") : qsTr("Set Z Height")
            enabled: wizard.toolOffsetValid
            onClicked: wizard.setZAction()
        }
        OLocationWizard.ResultLines {}
    }
    property var setZAction: function() { return wizard.setStockZ() }
}
