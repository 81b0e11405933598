import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"

// The card of one plan on the file setup panel, with the plan's tool slots.
OFileView {
    id: card
    property var plan: null
    signal helpRequested(url fileUrl)

    // The tool card of the design plans brings the tool choice; until then a
    // plan counts as set up once one of its slots has a tool.
    property int slotRevision: 0
    readonly property bool valid: {
        slotRevision
        for (var i = 0; i < toolSlots.count; ++i) {
            var slot = toolSlots.itemAt(i)
            if (slot && slot.tool) return true
        }
        return false
    }
    function isValid() { return valid }

    ColumnLayout {
        objectName: "estimateMillingTools"
        Layout.fillWidth: true
        Layout.margins: 12
        spacing: 4
        Repeater {
            id: toolSlots
            model: card.plan ? card.plan.tools : null
            onItemAdded: card.slotRevision++
            onItemRemoved: card.slotRevision++
            delegate: OText {
                readonly property var tool: model.tool
                onToolChanged: card.slotRevision++
                text: (model.display !== undefined ? model.display + ": " : "")
                      + (tool ? tool.name : "No tool chosen")
                color: tool ? theme.defaultTextColor : theme.warningColor2
                font: theme.descriptionText
            }
        }
    }
}
