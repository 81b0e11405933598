.pragma library
// Web addresses open in the system's browser. Where none could be started
// the user is told so, with the address to open elsewhere.

function unopenedText(address) {
    return "No web browser could be opened. Open this address in one yourself:\n" + address
}

// "" once the browser was started, else the sentence for the user.
function open(address) {
    return Qt.openUrlExternally(address) ? "" : unopenedText(address)
}
