import QtQuick 2.11

// Fills the automatic tool changer's slots 1 to 8 one after the other: the
// one-tool change in its slot mode (always the main window's wizard).
OToolChangeStateMachine {
    changerSlots: true
}
