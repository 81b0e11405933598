.pragma library
// The machine pages' small decisions, as pure functions the tests drive
// from tables: program variables of homing and rapids, jog steps, readouts,
// captions, the status grid's texts and the banner's text.

function isNumber(value) { return typeof value === "number" && isFinite(value) }

// A finite number as G-code text: toFixed's digits, and fixed notation also
// from 1e21 on, where toFixed turns to exponent form ("1e+21"), which a
// controller reads as an E word.
function gcodeNumber(value, decimals) {
    if (Math.abs(value) < 1e21) return value.toFixed(decimals)
    var parts = String(Math.abs(value)).split("e+")  // shortest digits, "2.5e+22"
    var digits = parts[0].replace(".", "")
    while (digits.length <= Number(parts[1])) digits += "0"
    var fraction = decimals > 0 ? "." : ""
    while (fraction.length <= decimals && decimals > 0) fraction += "0"
    return (value < 0 ? "-" : "") + digits + fraction
}

// "X12.500"; empty for NaN (the axis is left alone). Fixed notation only.
function axisWord(letter, value) { return isNumber(value) ? letter + gcodeNumber(value, 3) : "" }

// The homing program's variables, 1 mm beyond the travel limits; null while
// a limit is not finite (an unknown model's empty box).
function homingVars(limits) {
    var xmax = limits.max.x + 1, ymax = limits.max.y + 1, zmin = limits.min.z - 1
    if (!isNumber(xmax) || !isNumber(ymax) || !isNumber(zmin)) return null
    return { xmax: gcodeNumber(xmax, 3), ymax: gcodeNumber(ymax, 3), zmin: gcodeNumber(zmin, 3) }
}

function isSameMpos(a, b) { return Math.abs(a - b) < 0.001 }

// A rapid is needed when a given axis is away from its target or Z is not
// at machine 0.
function rapidNeeded(target, mpos) {
    function away(axis) { return isNumber(target[axis]) && !isSameMpos(target[axis], mpos[axis]) }
    return away("x") || away("y") || away("a") || !isSameMpos(mpos.z, 0)
}

// The whole turn toward zero: 725 gives 720, -725 gives -720.
function aAxisHomeTarget(a) { return a - (a % 360) }

// The pallet's rearmost Y for the user to reach: the larger CNC models keep
// it further back from the user's hands.
function palletBackY(limits, isMk3, isCNC, isCompact) {
    return isCNC && !isMk3 && !isCompact ? limits.max.y - 42 : limits.max.y - 5
}

// Where the loading position lies for the connected model.
function loadingTarget(limits, mpos, isMk3, isCNC, isCompact) {
    return {
        x: isMk3 ? limits.max.x / 2 : mpos.x,
        y: palletBackY(limits, isMk3, isCNC, isCompact)
    }
}

// The step in millimetres (degrees for A, never converted); stepSize is
// 0 tiny, 1 medium, 2 large.
function jogStepMm(stepSize, unitsInMM, axis) {
    var step = [0.01, 0.1, 1.0][stepSize]
    return unitsInMM || axis === "a" ? step : step * 2.54
}

function droValueText(rawValue, unitsInMM, noConversion) {
    if (!isNumber(rawValue)) return "\u2013 \u2013 \u2013 "
    return unitsInMM || noConversion ? rawValue.toFixed(2) : (rawValue / 25.4).toFixed(3)
}

function droText(rawValue, label, unitoverride, noConversion, unitsInMM) {
    var unit = unitoverride !== "" ? unitoverride : (unitsInMM ? "mm" : "in")
    return droValueText(rawValue, unitsInMM, noConversion) + unit + " " + label
}

// The readouts' X, Y, Z: bed-relative (less the fixturing offset) or, with
// stock-relative readouts, from the stock's front-left corner. stock:
// { anchoredRight, anchoredBack, offset {x, y, z}, size {x, y, z} }.
function displayedPosition(mpos, fixturingOffset, stock, stockRel, spans, toolOffsetValid, toolOffset) {
    var x = mpos.x - fixturingOffset.x, y = mpos.y - fixturingOffset.y
    var z = toolOffsetValid ? mpos.z + toolOffset : NaN
    if (stockRel) {
        x -= stock.anchoredRight ? spans.leftRight - stock.offset.x - stock.size.x : stock.offset.x
        y -= stock.anchoredBack ? spans.frontBack - stock.offset.y - stock.size.y : stock.offset.y
        z -= stock.offset.z + stock.size.z
    }
    return { x: x, y: y, z: z }
}

function frameCaption(originName, stockRel, forPanel) {
    var caption = stockRel ? "stock-origin-relative" : originName + "-relative"
    if (caption === "spoilboard-relative") caption = "bed-relative"
    if (forPanel && (caption === "bed-relative" || caption === "stock-origin-relative")) return "(" + caption + ")"
    return caption
}

// The status grid. units: 0 inches, else millimetres; feedrateMode:
// 0 inverse time, 1 per minute, 2 per revolution.
function feedrateText(feed, override, feedrateMode, unitsInMM) {
    var inverse = feedrateMode === 0
    var unit = inverse ? "min" : (unitsInMM ? "mm" : "in") + (feedrateMode === 2 ? "/rev" : "/min")
    return (inverse ? "1/" : "") + feed + (override !== 1.0 ? "*" + override : "") + unit + "  (Fn)"
}
function spindleSpeedText(speed, override) {
    return speed + (override !== 1.0 ? "*" + override : "") + "rpm  (Sn)"
}
// mode: 0 off, 1 counter-clockwise, 2 clockwise (the mirror's numbering).
function spindleModeText(mode) { return ["spindle-off  (M5)", "spindle-ccw  (M4)", "spindle-cw  (M3)"][mode] }
function workOffsetText(coordSystem) { return "(G" + (coordSystem + 54) + ")" }
function distanceModeText(incremental) { return incremental ? "inc (G91)" : "abs (G90)" }
function feedrateModeText(mode) { return ["inv-time (G93)", "units/min (G94)", "units/rev (G95)"][mode] }
function planeText(plane) { return ["xy (G17)", "xz (G18)", "yz (G19)"][plane] }
function pathModeText(mode) { return ["stop (G61)", "exact (G61.1)", "continuous (G64)"][mode] }
function unitsText(unitsInMM) { return unitsInMM ? "mm (G21)" : "inch (G20)" }
function lineNumberText(line) { return "#" + line + "  (Nn)" }
function bracketRotationText(attached, degrees) { return attached ? degrees.toFixed(3) + "\u00ba" : "n/a" }

// What the job page says of a hold the controller made, from the machine
// flags when it began (c: vfdOut, vfdOut2, windowOut, escRebooting).
function controllerHoldText(c) {
    var cause = c.vfdOut && c.windowOut ? "the safety cover was opened and the spindle drive timed out"
        : c.vfdOut ? "the spindle drive stopped answering"
        : c.vfdOut2 ? "the spindle drive reported a fault"
        : c.windowOut ? "the safety cover was opened"
        : c.escRebooting ? "the spindle controller restarted"
        : "the machine's feed hold was pressed"
    return "The machine holds the job: " + cause + ". It goes on when you resume it."
}
// Why RESUME did not resume: the tool would cut without turning.
function spindleStoppedText() {
    return "The job cannot resume: the spindle has stopped, and the program runs it here, "
        + "so the tool would cut without turning. Stop the job, then run it again."
}

// The condition banner's text: the first matching line, or the previous
// text when nothing holds (it stays readable while the banner fades).
function warningText(c, previous) {
    if (c.stateError) return "Oops! Korvex Tools made a mistake. Recovering..."
    if (c.disconnected) return "Machine Disconnected"
    if (c.initializing) return "Initializing..."
    if (c.estop) return "Emergency Stop Button Pressed"
    if (c.vfdOut && c.windowOut) return "VFD Timeout due to Safety Cover Open"
    if (c.vfdOut) return "VFD Modbus Comms Timeout"
    if (c.vfdOut2) return "Spindle Drive Fault"
    if (c.windowOut) return "Safety Cover is Open"
    if (c.escRebooting) return "Spindle Rebooting"
    if (c.unhomed) return "Machine Unhomed"
    if (c.jobPaused) return "Job Paused"
    return previous
}

// The touch-off's stops in machine Z: slow at the lowest Z; medium at the
// longest tool the collet holds firmly (32 mm on the circuit-board and small
// models, else 50) plus 2 mm; fast 12.7 (else 50) mm above that. Null while
// the limits or the collet offset are unknown.
function touchOffStops(minZ, colletOffset, shortToolModel) {
    var medium = colletOffset + (shortToolModel ? 32 : 50) + 2
    var fast = medium + (shortToolModel ? 12.7 : 50)
    if (!isNumber(minZ) || !isNumber(medium) || !isNumber(fast)) return null
    return { slow: minZ, medium: medium, fast: fast }
}

// What the touch-off hands the machine as the tool's length: the contact
// height less the height of the surface touched.
function touchOffMpos(contactZ, fixturingZ, spoilboardZ) { return contactZ + fixturingZ - spoilboardZ }

// What stops a job before anything is sent, as a sentence for the user;
// empty when it can run. plans: { name, workplanCount, tools: [{ label,
// optional, tool, inLibrary }], failures: [text] } with tool null when
// unmapped and label the row's name in the tool list. As in the tool list,
// only a slot that is not optional needs a tool.
function jobProblem(plans) {
    if (!plans || plans.length === 0) return "There is nothing to cut: no plan was chosen."
    var workplans = 0
    for (var i = 0; i < plans.length; ++i) {
        var plan = plans[i]
        workplans += plan.workplanCount
        for (var j = 0; j < plan.tools.length; ++j) {
            var row = plan.tools[j]
            if (!row.tool && row.optional) continue
            if (!row.tool)
                return "The plan \u201c" + plan.name + "\u201d has no tool chosen for " + row.label
                       + ". Choose one in its tool list, then start again."
            if (!row.inLibrary)
                return "The plan \u201c" + plan.name + "\u201d needs the tool \u201c" + row.tool.name
                       + "\u201d, which is not in the tool library. Choose another tool, then start again."
        }
    }
    if (workplans === 0) return "There is nothing to cut: the chosen plans hold no toolpaths."
    // A failure keeps a plan from being cut (a program naming several work offsets).
    for (var k = 0; k < plans.length; ++k) {
        if (plans[k].failures && plans[k].failures.length > 0)
            return "The plan \u201c" + plans[k].name + "\u201d cannot be cut. " + plans[k].failures[0]
    }
    return ""
}

// The job status dialog's progress: the line reached over all, 0 ... 1.
function jobProgress(jobLine, totalLines) {
    if (!(totalLines > 0)) return 0
    return Math.max(0, Math.min(1, jobLine / totalLines))
}

// The override commands for a slider value: the feed rate also sets the
// traverse rate, but never above 100 %.
function feedOverrideLines(value) {
    var v = value.toFixed(3)
    return ["{\"fro\":" + v + "}", value > 1.0 ? "{\"tro\":1.0}" : "{\"tro\":" + v + "}"]
}
function spindleOverrideLines(value) { return ["{\"spo\":" + value.toFixed(3) + "}"] }
