import QtQuick 2.11

// The changer slots' wizard: the tool installation pages with the slot field
// and the page between slots.
OToolInstallWizard {
    changerSlots: true
}
