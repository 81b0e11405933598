.pragma library
.import "MachineRules.js" as MachineRules
// The small decisions of the main window and its pages, as pure functions
// that the QML tests drive from tables.

// Seconds as hours:minutes:seconds, each field cut to a whole number and
// padded on the left with zeros (hours to hourDigits, the others to 2); a
// longer field is not cut.
function durationText(seconds, hourDigits) {
    function pad(n, width) {
        var text = String(n)
        while (text.length < width) text = "0" + text
        return text
    }
    var t = Math.max(0, seconds)
    return pad(Math.floor(t / 3600), hourDigits) + ":" + pad(Math.floor(t / 60) % 60, 2)
           + ":" + pad(Math.floor(t) % 60, 2)
}

// The About dialog's readout: none recorded reads as such.
function recordedTimeText(seconds) {
    return seconds < 0 || isNaN(seconds) ? "None recorded" : durationText(seconds, 4)
}

// The rotary axis back to a whole turn (the remainder keeps the sign of the
// position), then zeroed in both work systems. Empty for an unknown position.
function aAxisResetLines(aDegrees) {
    if (aDegrees === undefined || aDegrees === null || isNaN(aDegrees)) return []
    var target = aDegrees - (aDegrees % 360)
    if (target === 0) target = 0  // no "-0"
    return ["G0 A" + MachineRules.gcodeNumber(target, 0), "G28.3 A0", "G10 L20 P2 A0", "G10 L20 P1 A0", "{\"g55\":n}"]
}

var maintenanceIntervalSeconds = 20 * 60 * 60

function maintenanceDue(totalSeconds, lastMaintenanceSeconds, promptEnabled) {
    return promptEnabled && lastMaintenanceSeconds >= 0
           && totalSeconds - lastMaintenanceSeconds > maintenanceIntervalSeconds
}

// A connected machine of another model than the one shown at start asks for
// a restart; the oldest boards ("Mk2") never do.
function restartNeeded(hardwareName, nameAtStart) {
    return hardwareName !== "" && hardwareName.indexOf("Mk2") < 0 && hardwareName !== nameAtStart
}

// The Failure every plan has until its tools are chosen; FILE SETUP asks
// for the tools instead.
var toolsNotSelected = "Milling tool(s) not selected"

// Of a plan's Failure texts the one to tell: a refusal before the missing
// tool, which would not make the plan millable; empty without failures.
function mainFailure(failures) {
    var refusal = (failures || []).filter(function(f) { return f !== toolsNotSelected })[0]
    return refusal || (failures || [])[0] || ""
}

// Plans as a list of { name, visible, readyToCut, failures }, failures the
// plan's Failure texts: why MILL ALL is not offered, as the page says beside
// it, a line per selected plan that cannot be milled; empty while the plans
// let it be offered.
function cutAllHeldBy(plans) {
    var shown = plans.filter(function(p) { return p.visible })
    if (plans.length > 0 && shown.length === 0) return "No plan is selected for milling."
    return shown.filter(function(p) { return !p.readyToCut }).map(function(p) {
        var failure = mainFailure(p.failures)
        return "\u201c" + p.name + "\u201d " + (failure ? "cannot be milled: " + failure : "is not ready yet.")
    }).join("\n")
}

// What FILE SETUP says over NEXT, from plans as a list of { name, tools,
// hasTool, failures }: tools the count of the plan's tool slots, hasTool
// whether one has a tool, failures its Failure texts. A line per plan that
// cannot be milled as it is: a refusal says so and why, a plan without a
// tool that one is to be chosen (to go on while no plan has one, NEXT being
// off, else to mill it). Empty while every plan has what it needs.
function fileSetupNextHeldBy(plans) {
    var nextOn = plans.some(function(p) { return !!p.hasTool })
    return plans.map(function(p) {
        var failure = mainFailure(p.failures)
        if (failure && failure !== toolsNotSelected) return "\u201c" + p.name + "\u201d cannot be milled: " + failure
        if (!(p.tools > 0)) return "\u201c" + p.name + "\u201d has nothing to mill."
        if (p.hasTool && failure === "") return ""
        return "Choose a milling tool for \u201c" + p.name + "\u201d " + (nextOn ? "to mill it." : "to go on.")
    }).filter(function(line) { return line !== "" }).join("\n")
}

// Plans as a list of { visible, readyToCut }.
function canCutAll(plans) {
    var anyVisible = false
    for (var i = 0; i < plans.length; ++i) {
        if (!plans[i].visible) continue
        if (!plans[i].readyToCut) return false
        anyVisible = true
    }
    return anyVisible
}

// Plans as a list of { name, visible, outOfDate, failure }: why the visible
// plans whose last run failed did so, a line each by the plan's name, while
// the plan is not out of date again (then its card no longer shows the
// failure either); empty while none failed.
function planningFailures(plans) {
    return plans.filter(function(p) { return p.visible && !p.outOfDate && !!p.failure })
                .map(function(p) { return "\u201c" + p.name + "\u201d: " + p.failure }).join("\n")
}

// At a travel limit in the jog direction: within margin of it.
function atLimit(position, minimum, maximum, direction, margin) {
    return direction > 0 ? position >= maximum - margin : position <= minimum + margin
}

// The labels of the three jog steps, tiny to large.
function stepLabel(step, unitsInMM) {
    var mm = ["0.01mm", "0.1mm", "1mm"]
    var inch = ["0.001in", "0.01in", "0.1in"]
    return unitsInMM ? mm[step] : inch[step]
}

// A project bundle by its name's exact-case ending.
function isProject(url) {
    var text = String(url)
    return text.length >= 3 && text.substring(text.length - 3) === "kxp"
}

// The command history after sending text: newest first, at most limit long.
function pushHistory(history, text, limit) {
    if (text === "") return history
    var next = [text].concat(history)
    return next.length > limit ? next.slice(0, limit) : next
}

// The folder a file URL names, with its trailing slash; empty without one.
function folderOf(url) {
    var text = String(url)
    var slash = text.lastIndexOf("/")
    return slash < 0 ? "" : text.substring(0, slash + 1)
}

// Where the first window goes on its screen (virtualX, virtualY, width,
// height): at the offset when it fits there whole; otherwise at the
// screen's corner and maximized, so that a window manager fits it, frame
// and all, to the screen's free area.
function windowPlacement(screen, width, height, dx, dy) {
    var fits = dx + width <= screen.width && dy + height <= screen.height
    return { x: screen.virtualX + (fits ? dx : 0), y: screen.virtualY + (fits ? dy : 0), maximized: !fits }
}

// Where a panel detached into a window of its own opens: where it stood in
// the main window (at: x, y on the desktop), moved onto the screen, and never
// left of `leftmost`, the right edge of the navigation tabs it must not cover.
function detachedWindowPlacement(at, leftmost, screen, width, height) {
    var right = screen.virtualX + screen.width - width
    var bottom = screen.virtualY + screen.height - height
    return { x: Math.max(leftmost, Math.min(at.x, right)), y: Math.max(screen.virtualY, Math.min(at.y, bottom)) }
}
