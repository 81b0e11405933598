// Steps that the machine tests share, for a TestCase `test` driving the
// state machine `sm` over the simulator.

function isProgramStop(line) { return line === "M0" || line === "M00" }

// One-off programs end with a program pause that holds their completion
// mark. Pressing cycle start while the state machine is busy ends such a
// pause however late it comes (a press before it is held changes nothing).
function waitFor(test, sm, condition, timeout) {
    test.tryVerify(function() {
        if (!sm.idle && Mill.machineState.idle) Mill.resume()
        return condition()
    }, timeout || 30000)
}

// Connects, lets the controller finish its set-up and homes.
function startMachine(test, sm, options) {
    test.verify(Sim.start(options))
    test.tryCompare(sm, "unhomed", true, 30000)
    // These controllers get the second half of their set-up a moment after
    // the first; it must not land among a test's own lines.
    test.tryVerify(function() { return Sim.linesSince(0).indexOf("G10L20P1A0") >= 0 }, 30000)
    sm.home()
    waitFor(test, sm, function() { return sm.idle })
}

// The lines after `from` up to a fence sent now: whatever was sent before it
// has surely arrived once the fence has.
function linesUpToFence(test, from) {
    var fence = "{\"sr\":\"\"}"
    function fences() { return Sim.linesSince(from).filter(function(l) { return l === fence }).length }
    var before = fences()
    Mill.refreshStatus()
    test.tryVerify(function() { return fences() > before }, 10000)
    var lines = Sim.linesSince(from)
    return lines.slice(0, lines.lastIndexOf(fence))
}

function motionLines(lines) {
    return lines.filter(function(l) { return /^(G53|G38|\{"jog)/.test(l) })
}

// Sends a rapid in machine coordinates and waits until the machine is there.
function moveTo(test, x, y) {
    Mill.commandLog.sourceModel.requestSendLine("G53 G0 X" + x + " Y" + y)
    test.tryVerify(function() { return Math.abs(Mill.gcodeState.mpos.x - x) < 0.001
                                       && Math.abs(Mill.gcodeState.mpos.y - y) < 0.001 }, 10000)
}
