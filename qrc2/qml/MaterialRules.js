.pragma library
.import "MachineRules.js" as MachineRules

// Pure helpers of the material pages and the plan and stock location
// wizards: probe distances and texts, edge corrections and what a Set
// button writes. Lengths are millimetres.

var kMaxProbeDistance = 38
// Below this there is no room to probe.
var kNoRoom = 0.001

function isNumber(v) { return typeof v === "number" && isFinite(v) }

// The single-axis probe distance toward the travel limit: min(38, room),
// or null when the position or the limit is unknown or no room is left.
// Cut down to 0.0001 mm so that it never reaches past the limit.
function probeDistance(position, low, high, positive) {
    if (!isNumber(position) || !isNumber(positive ? high : low)) return null
    var room = positive ? high - position : position - low
    var d = Math.min(kMaxProbeDistance, room)
    if (!(d > kNoRoom)) return null
    return Math.floor(d * 10000 + 1e-6) / 10000
}

// The shortest fixed-notation text of a probe distance.
function distanceText(d) {
    var text = String(d)
    return /e/i.test(text) ? MachineRules.gcodeNumber(d, 4).replace(/\.?0+$/, "") : text
}

// The one-off program of a single-axis touch-off.
function probeProgram(axis, positive, d) {
    return "{prbin:5}\nG54 G91 G38.3 " + axis + (positive ? "" : "-") + distanceText(d) + " F100\n"
}
var kProbeZProgram = "{prbin:5}\nG54 G91 G38.3 Z-100 F100\n"

// The edge lies at the tool centre plus the shank radius on the side that
// touched: +1, -1 or 0 (the centre).
function corrected(centre, side, radius) { return centre + side * radius }

// The side of the last single-axis probe on an axis: X+ or Y+ touched with
// the tool's far side (+1), X- or Y- with its near side (-1), none 0.
function probeSide(flags, axis) {
    if (axis === "X") return flags.xplus ? 1 : flags.xminus ? -1 : 0
    return flags.yplus ? 1 : flags.yminus ? -1 : 0
}

// Validated writes: { writes: [{ what, value }], shown } or { error }.
// `what` names the value written: "offsetX", "offsetY", "width", "depth",
// "thickness", "length" (cylinder and stock width), "radius".
function sizeError(name, value) {
    return { error: "That would make the stock " + name + " " + value.toFixed(2)
                    + " mm, which is not a size; nothing was set." }
}
function result(writes, shown) {
    for (var i = 0; i < writes.length; ++i)
        if (!isNumber(writes[i].value)) return { error: "The result is not a number; nothing was set." }
    return { writes: writes, shown: shown }
}

// What a stock edge on an axis ("X" or "Y") writes: the offset of the
// stock's near side and its size.
function axisNames(axis) {
    return axis === "X" ? { offset: "offsetX", size: "width" } : { offset: "offsetY", size: "depth" }
}

// The near (left or front) edge at the probed position: its offset, or with
// the stock anchored at the far side the size that reaches it.
function nearEdge(s, axis) {
    var names = axisNames(axis)
    if (s.anchored) {
        var size = s.span - s.offset - s.probed
        if (!(size > 0)) return sizeError(names.size, size)
        return result([{ what: names.size, value: size }], s.probed)
    }
    return result([{ what: names.offset, value: s.probed }], s.probed)
}

// Manual stock wizard, "Set X Zero" / "Set Length" and "Set Y Zero". s: {
// probed, rotary, anchored, span, offset, size }.
function manualStock(s, axis) {
    if (axis === "X" && s.rotary) {
        if (!(s.probed > 0)) return sizeError("length", s.probed)
        return result([{ what: "length", value: s.probed }, { what: "offsetX", value: 0 }], s.probed)
    }
    return nearEdge(s, axis)
}

// Both stock wizards, "Set Z Height" / "Set Diameter": z is the tip's
// height (machine Z plus the tool offset).
function stockZ(z, zOffset, rotary) {
    var thickness = z - zOffset
    if (rotary && !(z > 0)) return sizeError("radius", z)
    if (!(thickness > 0)) return sizeError("thickness", thickness)
    var writes = [{ what: "thickness", value: thickness }]
    if (rotary) writes.unshift({ what: "radius", value: z })
    return result(writes, rotary ? z : thickness)
}

// Single-axis stock wizard, "Set X Edge" / "Set Length" and "Set Y Edge":
// the near (left or front) edge after a probe toward +, else the length
// (X on the rotary axis) or the far edge: its offset with the stock
// anchored there, else the size from the near side.
function singleAxisStock(s, axis, nearSide) {
    if (nearSide) return nearEdge(s, axis)
    if (axis === "X" && s.rotary) return manualStock(s, axis)
    var names = axisNames(axis)
    if (s.anchored) return result([{ what: names.offset, value: s.span - s.probed }], s.probed)
    var size = s.probed - s.offset
    if (!(size > 0)) return sizeError(names.size, size)
    return result([{ what: names.size, value: size }], s.probed)
}

// The bed swap texts.
function swapTarget(toFixturing, toPCB) {
    return toPCB ? "PCB Pallet" : toFixturing ? "Fixturing Pallet" : "T-slot Bed"
}
function screwCount(smallMachine) { return smallMachine ? "four" : "six" }
// The support site's article on the pallet; the host comes from the settings.
var kPalletArticlePath = "/hc/en-us/articles/4403387072403-Installing-the-Bench-CNC-Fixturing-Pallet"

// What holds the stock: the bed setup's fixtures and the L-bracket, which
// the main window keeps ({ inUse, x, y }).
function fixturesOf(setup, lBracket) {
    return { lBracket: lBracket.inUse, lBracketX: lBracket.x, lBracketY: lBracket.y, pcbBracket: setup.bracket.attached,
             rotary: setup.aaxis.attached, vise: setup.lpv.attached, pins: setup.minipcb.attached }
}

// The fixtures in use, as the fixtures card and the job summary show them:
// whether any is installed, then one line for each. f: as fixturesOf gives.
function fixturingLines(f, lengthText) {
    var installed = f.lBracket || f.pcbBracket || f.rotary || f.vise || f.pins
    var lines = ["Fixturing: " + (installed ? "Installed" : "Not Installed")]
    if (f.lBracket) lines.push("• L-bracket in use: x " + lengthText(f.lBracketX) + ", y " + lengthText(f.lBracketY))
    if (f.pcbBracket) lines.push("• PCB bracket in use")
    if (f.rotary) lines.push("• A-axis accessory in use")
    if (f.vise) lines.push("• Low-Profile Vise accessory in use")
    if (f.pins) lines.push("• Ardentyl™ PCB alignment pins in use")
    return lines
}

// The fixtures card's summary.
function fixturingSummary(f, lengthText) {
    return "Probe a fixturing bracket to set a material offset if it is not practical to probe the material directly, "
           + "or attach and align other accessories.\n" + fixturingLines(f, lengthText).join("\n")
}

// The corner the stock is aligned to, as the placement card and the job
// summary show it.
function alignmentText(placement) {
    // Round stock sits in the chuck on the axis; plans go from its free end.
    if (placement.anchorCenterYZ)
        return "Left end in the chuck, centred on the 4th axis; plans placed from the right end"
    return (placement.anchorRight ? "Right, " : "Left, ") + (placement.anchorBack ? "Back" : "Front")
}

// A length with its unit and no space: 2 decimals in millimetres, 3 in inches.
function fixtureLengthText(mm, unitsInMM) {
    return unitsInMM ? Number(mm).toFixed(2) + "mm" : (mm / 25.4).toFixed(3) + "in"
}
