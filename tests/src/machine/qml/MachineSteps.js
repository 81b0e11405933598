// Steps that the machine tests share, for a TestCase `test` driving the
// state machine `sm` over the simulator.

// How long a test waits for the simulated machine, as generous as the
// application's test driver: on a loaded machine a move at a real machine's
// speed may take far longer than its own time, and a wait ends as soon as
// its condition holds.
var waitLimit = 45000

function isProgramStop(line) { return line === "M0" || line === "M00" }

// One-off programs end with a program pause that holds their completion
// mark. Waits for the condition, pressing cycle start whenever the machine
// rests while the state machine is busy: that ends such a pause however late
// it comes (a press before it is held changes nothing). A job the user
// paused is never resumed.
function waitFor(test, sm, condition, timeout) {
    test.tryVerify(function() {
        if (!sm.idle && !sm.paused && Mill.machineState.idle) Mill.resume()
        return condition()
    }, timeout || 30000)
}

// The program pause may not be held yet when its line has arrived, so cycle
// start is pressed until the condition holds, never just once.
function resumeUntil(test, condition, timeout) {
    test.tryVerify(function() { if (!condition()) Mill.resume(); return condition() }, timeout || 30000)
}
function resumeUntilIdle(test, sm, timeout) {
    resumeUntil(test, function() { return sm.idle }, timeout)
}

// The single-channel controllers (type 5 and up) get the second half of
// their set-up a moment after the first; it must not land among a test's own
// lines.
function waitForSetUpEnd(test) {
    test.tryVerify(function() { return Sim.linesSince(0).indexOf("G10L20P1A0") >= 0 }, 30000)
}

// Connects, lets the controller finish its set-up and homes. Returns the
// simulator's mark from just before homing.
function startMachine(test, sm, options) {
    test.verify(Sim.start(options))
    test.tryCompare(sm, "unhomed", true, 30000)
    if (!(options && options.type < 5)) waitForSetUpEnd(test)
    var homing = Sim.mark()
    sm.home()
    resumeUntilIdle(test, sm)
    return homing
}

// The lines after `from` up to a fence sent now: whatever was sent before it
// has surely arrived once the fence has.
function linesUpToFence(test, from) {
    var fence = "{\"sr\":\"\"}"
    function fences() { return Sim.linesSince(from).filter(function(l) { return l === fence }).length }
    var before = fences()
    Mill.refreshStatus()
    test.tryVerify(function() { return fences() > before }, waitLimit)
    var lines = Sim.linesSince(from)
    return lines.slice(0, lines.lastIndexOf(fence))
}

function motionLines(lines) {
    return lines.filter(function(l) { return /^(G53|G38|\{"jog)/.test(l) })
}

function near(a, b) { return Math.abs(a - b) < 0.001 }

// Sends a rapid in machine coordinates and waits until the machine is there.
function moveTo(test, x, y) {
    Mill.commandLog.sourceModel.requestSendLine("G53 G0 X" + x + " Y" + y)
    test.tryVerify(function() { return near(Mill.gcodeState.mpos.x, x) && near(Mill.gcodeState.mpos.y, y) }, waitLimit)
}

// Sets the rotary axis position without moving it and waits until the
// machine reports it.
function setA(test, degrees) {
    Mill.commandLog.sourceModel.requestSendLine("G28.3 A" + degrees)
    test.tryVerify(function() { return near(Mill.gcodeState.mpos.a, degrees) }, waitLimit)
}

// Adds a wizard's page to `pages` unless it is the one shown last.
function recordPage(pages, page) {
    if (pages.length === 0 || pages[pages.length - 1] !== page) pages.push(page)
}
