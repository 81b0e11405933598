import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"
import "JobSetupRules.js" as Rules
import "MaterialRules.js" as MaterialRules

// MACHINE SUMMARY: the stock, where it sits and what holds it, told as the
// material setup tab tells them.
OCardView {
    id: card
    objectName: "summaryMachine"
    title: qsTr("MACHINE SUMMARY")
    expanded: true

    readonly property var stock: Document.stock
    readonly property var cylinder: Document.cylindricalStock
    readonly property var stockSize: stock ? stock.size : null
    readonly property var stockOffset: stock ? stock.placement.offset : null

    OText { text: qsTr("MATERIAL"); font: theme.sectionTitle }
    OText {
        objectName: "summaryMaterialText"
        font: theme.descriptionText
        text: Mill.millSetup.isUsingCylindricalStock
              ? (card.cylinder ? qsTr("Size:  Diameter ") + Rules.lengthText(2 * card.cylinder.size.x, Settings.unitsInMM)
                                 + qsTr(", Length ") + Rules.lengthText(card.cylinder.size.y, Settings.unitsInMM) : "")
              : (card.stockSize ? qsTr("Size:  W ") + Rules.lengthText(card.stockSize.x, Settings.unitsInMM)
                                  + qsTr(", H ") + Rules.lengthText(card.stockSize.y, Settings.unitsInMM)
                                  + qsTr(", T ") + Rules.lengthText(card.stockSize.z, Settings.unitsInMM) : "")
    }
    OText { text: qsTr("MATERIAL PLACEMENT"); font: theme.sectionTitle }
    OText {
        objectName: "summaryAlignmentText"
        font: theme.descriptionText
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
        text: card.stock ? qsTr("Alignment:  ") + MaterialRules.alignmentText(card.stock.placement) : ""
    }
    OText {
        objectName: "summaryOffsetText"
        font: theme.descriptionText
        text: card.stockOffset ? qsTr("Offset:  X ") + Rules.lengthText(card.stockOffset.x, Settings.unitsInMM)
                                 + qsTr(", Y ") + Rules.lengthText(card.stockOffset.y, Settings.unitsInMM)
                                 + qsTr(", Z ") + Rules.lengthText(card.stockOffset.z, Settings.unitsInMM) : ""
    }
    OText { text: qsTr("FIXTURING"); font: theme.sectionTitle }
    OText {
        objectName: "summaryFixturingText"
        font: theme.descriptionText
        text: MaterialRules.fixturingLines(
                  MaterialRules.fixturesOf(Mill.millSetup, { inUse: cncBracketInUse, x: cncBracketX, y: cncBracketY }),
                  function(mm) { return MaterialRules.fixtureLengthText(mm, Settings.unitsInMM) }).join("\n")
    }
}
