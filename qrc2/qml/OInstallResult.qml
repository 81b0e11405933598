import QtQuick 2.11
import "Components"
import "UpdateRules.js" as UpdateRules

// Starts the install of a new application image on the panel computer and
// shows how it went, with the next step, where the user started it.
OText {
    id: result
    property var updater: null
    property var network: null
    property var settings: null

    property bool requested: false
    property bool succeeded: false
    property string message: ""

    function start() {
        // Before the call: a refusal is reported during it.
        result.requested = true
        result.message = ""
        UpdateRules.startDownload(result.updater, result.network, result.settings)
    }

    Connections {
        target: result.network
        ignoreUnknownSignals: true
        function onCommandFinished(ok, message) {
            if (!result.requested) return
            result.requested = false
            result.succeeded = ok
            result.message = message
        }
    }

    visible: text !== ""
    text: result.requested && result.network && result.network.busy ? "Installing the new version\u2026" : result.message
    color: result.succeeded || result.requested ? theme.defaultTextColor : theme.warningColor
    wrapMode: Text.Wrap
}
