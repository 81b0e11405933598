import QtQuick 2.11

// The machine's state machine reduced to its flags and a record of calls.
QtObject {
    property bool idle: true
    property bool interlock: false
    property bool connected: false
    property bool homed: false
    property bool unhomed: false
    property bool error: false
    property bool runningJob: false
    property bool jobAtControl: false
    property bool jobUnderway: false
    property bool paused: false
    property bool jogging: false
    property bool cutting: false
    property bool changingTool: false
    property bool probingSomething: false
    property bool warmingUp: false
    property bool canJog: true
    property bool canRapidToHome: false
    property bool canRapidToLoading: false
    property var calls: []
    property var cutPlans: []
    function record(name) { calls = calls.concat([name]) }
    function cut(plans) { cutPlans = plans; record("cut") }
    function cutAtControl(plans) { cutPlans = plans; record("cutAtControl") }
    function pause() { record("pause"); cutting = false }
    function resume() { record("resume"); cutting = true }
    function cancel() { record("cancel"); jogging = false }
    function startJogging(action) {
        record("jog " + action.axis + (action.direction > 0 ? "+" : "-") + (action.incremental ? " step" : " hold"))
        jogging = !action.incremental
    }
    function setupFixturingCNC() { record("setupFixturingCNC") }
    function runCleanup() { record("runCleanup") }
    function home() { record("home") }
    function runWarmup() { record("runWarmup") }
    function setupTool(tool) { record("setupTool") }
}
