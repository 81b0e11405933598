.pragma library
// The 3D view page's readouts over the document's plans, as pure functions
// that the QML tests drive from tables.

// Estimated milling time in seconds: the visible plans only.
function totalRuntime(plans) {
    return plans.reduce(function(sum, p) { return p.visible ? sum + p.runningTime : sum }, 0)
}

// The time is known unless a visible plan failed to plan: its part of the
// job has no toolpaths, so a total would read as all well.
function runtimeKnown(plans) {
    return !plans.some(function(p) { return p.visible && !!p.planningFailure })
}

// Some plan is being planned: its progress is neither 0 nor 100.
function plansInProgress(plans) {
    return plans.some(function(p) { return p.progress !== 100 && p.progress !== 0 })
}

// The least progress among the unfinished plans; 100 when all are done.
function planProgressPercent(plans) {
    return plans.reduce(function(least, p) { return p.progress !== 100 ? Math.min(least, p.progress) : least }, 100)
}

// Version, then the hardware and the firmware build when known.
function statusLine(version, hardware, firmware) {
    var text = version
    if (hardware) text += " / " + hardware
    if (firmware) text += " / FW:" + firmware
    return text
}
