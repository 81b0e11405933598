import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"
import "JobSetupRules.js" as Rules

// MATERIAL SIZE: the document's stock, as a box or as a cylinder in the
// rotary axis. Sizes are positive; a text that is not one is refused and
// the stored size stays.
OCardView {
    id: card
    objectName: "estimateMaterial"
    title: qsTr("MATERIAL SIZE")
    // The stock as its own fields give it: a cylinder in the rotary axis.
    summary: qsTr("Size:") + " " + (cylindrical
        ? qsTr("diameter %1 %3, length %2 %3").arg(diameter.value).arg(cylinderLength.value).arg(diameter.unitText)
        : Rules.axesText([sizeX.value, sizeY.value, sizeZ.value], sizeX.unitText))

    readonly property var stock: Document.stock
    readonly property var cylinder: Document.cylindricalStock
    readonly property bool cylindrical: Mill.millSetup.isUsingCylindricalStock
    readonly property var shownFields: cylindrical ? [diameter, cylinderLength] : [sizeX, sizeY, sizeZ]
    readonly property bool sizesValid: Rules.allNonZero(shownFields.map(function(f) { return f.value }), Qt.locale())
    function isValid() { return sizesValid }
    // The box's three sizes, which the next step needs.
    readonly property bool nextEnabled: Rules.allNonZero([sizeX.value, sizeY.value, sizeZ.value], Qt.locale())

    OVectorComponent { id: stockX; owner: card.stock; vectorName: "size"; axis: "x" }
    OVectorComponent { id: stockY; owner: card.stock; vectorName: "size"; axis: "y" }
    OVectorComponent { id: cylinderRadius; owner: card.cylinder; vectorName: "size"; axis: "x" }
    OVectorComponent { id: cylinderY; owner: card.cylinder; vectorName: "size"; axis: "y" }

    // The box stock spans the cylinder's length from the chuck side.
    function takeCylinderLength() {
        if (!stock || !cylinder) return
        var size = stock.size
        size.x = cylinder.size.y
        stock.size = size
        var offset = stock.placement.offset
        offset.x = 0
        stock.placement.offset = offset
    }

    OText {
        text: qsTr("Enter the exact size of your material. Be sure to use calipers to get an accurate measurement.")
        font: theme.descriptionText
        color: theme.descriptionTextColor
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    ColumnLayout {
        visible: !card.cylindrical
        spacing: 8
        Layout.fillWidth: true
        OSizeField { id: sizeX; objectName: "stockSizeX"; title: qsTr("X"); target: stockX; propertyName: "length"; positiveOnly: true; hasError: !Rules.allNonZero([value], Qt.locale()) }
        OSizeField { id: sizeY; objectName: "stockSizeY"; title: qsTr("Y"); target: stockY; propertyName: "length"; positiveOnly: true; hasError: !Rules.allNonZero([value], Qt.locale()) }
        // A thickness typed here is the stock's own: a circuit-board sheet
        // given another becomes a block of material.
        OSizeField { id: sizeZ; objectName: "stockSizeZ"; title: qsTr("Z"); target: card.stock; propertyName: "thickness"; positiveOnly: true; hasError: !Rules.allNonZero([value], Qt.locale()) }
        OText {
            objectName: "stockLaminateNote"
            visible: !!card.stock && !!card.stock.laminate
            text: visible ? qsTr("The stock is a sheet of %1 at its own thickness. Another Z makes it a block of material of that thickness, without copper.").arg(card.stock.laminate.name) : ""
            font: theme.descriptionText
            color: theme.descriptionTextColor
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }
    ColumnLayout {
        visible: card.cylindrical
        spacing: 8
        Layout.fillWidth: true
        OSizeField {
            id: diameter
            objectName: "cylinderDiameter"
            title: qsTr("Diameter")
            target: cylinderRadius
            propertyName: "length"
            positiveOnly: true
            // The cylinder keeps its radius.
            extraDisplayMultiplier: 2
            hasError: !Rules.allNonZero([value], Qt.locale())
        }
        OSizeField {
            id: cylinderLength
            objectName: "cylinderLength"
            title: qsTr("Length")
            target: cylinderY
            propertyName: "length"
            positiveOnly: true
            hasError: !Rules.allNonZero([value], Qt.locale())
            onEditingFinished: card.takeCylinderLength()
        }
    }
    OText {
        objectName: "materialSizeError"
        visible: !card.sizesValid
        text: qsTr("Each size must be a number greater than zero; the last valid size is kept.")
        color: theme.warningColor
        font: theme.descriptionText
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    ODialogButton {
        objectName: "materialSizeProbingButton"
        visible: aaxison
        text: qsTr("MATERIAL SIZE PROBING ROUTINES")
        enabled: !!stateMachine && stateMachine.idle && card.cylindrical
        Layout.fillWidth: true
        onClicked: if (typeof materialPlacementDialog.open === "function") materialPlacementDialog.open()
    }
    ONextRightButton {
        objectName: "materialSizeNext"
        visible: !aaxison
        enabled: card.nextEnabled
        Layout.alignment: Qt.AlignRight
        onClicked: card.nextClicked()
    }
}
