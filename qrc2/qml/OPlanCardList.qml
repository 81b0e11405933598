import QtQuick 2.11

// A card per plan of the list, made only while the list shows: a card costs
// megabytes, and three pages list every plan.
Loader {
    id: list
    property var plans: null
    property Component card: null
    readonly property int count: item ? item.cards.count : 0
    // A card comes or goes (every card goes when the list hides).
    signal cardsChanged()

    function cardAt(row) { return item ? item.cards.itemAt(row) : null }

    active: visible
    onItemChanged: cardsChanged()
    sourceComponent: Column {
        readonly property alias cards: repeater
        spacing: 12
        Repeater {
            id: repeater
            // By rows: a new plan adds its card, the others stay.
            model: list.plans
            delegate: list.card
            onItemAdded: list.cardsChanged()
            onItemRemoved: list.cardsChanged()
        }
    }
}
