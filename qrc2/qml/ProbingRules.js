.pragma library
.import "Components/Markup.js" as Markup

// Pure helpers of the probing routines and their wizards: page choice,
// unit conversion of typed inputs and the formulas the routines share.

// Standard page indices of the probing wizards.
var kIntroPage = 0, kJogPage = 1, kProbingPage = 2, kMovingPage = 3, kConfirmPage = 4,
    kTouchoffFailedPage = 5, kEarlyContactPage = 6, kThicknessPage = 7, kDonePage = 8, kChoicePage = 9

// The page a routine state selects on entry, or -1 to keep the page showing.
function pageForState(name) {
    if (name === "conductivityPrompt") return kIntroPage
    if (/^(choose|input).*Prompt$/.test(name)) return kChoicePage
    if (/^jog.*Prompt$/.test(name) || name === "installationPosition2") return kJogPage
    if (/^probing/.test(name)) return kProbingPage
    if (/^finish.*moveto/.test(name) || name === "movetoZ") return kMovingPage
    if (name === "retractZandEnd") return kConfirmPage
    if (name === "probeTouchoffFailed") return kTouchoffFailedPage
    if (name === "probeTouchedOffEarly" || name === "probeTouchedOffEarlyZ") return kEarlyContactPage
    if (name === "zCheckFailed") return kThicknessPage
    if (name === "done" || name === "cancelled") return kDonePage
    return -1
}

function unit(unitsInMM) { return unitsInMM ? " mm" : " in" }

// Millimetres shown with 2 decimals, or inches with 3, rounded half away
// from zero as the decimal reads (toFixed alone shows 3.175 as "3.17").
function displayValue(mm, unitsInMM) {
    var value = unitsInMM ? Number(mm) : mm / 25.4
    var decimals = unitsInMM ? 2 : 3
    var scale = Math.pow(10, decimals)
    var rounded = Math.round(Number((Math.abs(value) * scale).toPrecision(12))) / scale
    return (value < 0 && rounded !== 0 ? -rounded : rounded).toFixed(decimals)
}

// A round length the pages suggest, given in inches, in the user's unit:
// with the inch mark, or in millimetres (1" as "25.4 mm").
function suggestedLength(inches, unitsInMM) {
    return unitsInMM ? Number(displayValue(inches * 25.4, true)) + " mm" : inches + "\""
}

// A typed number in the user's unit to millimetres (inches rounded to 2 decimals).
function rawConverter(input, unitsInMM) {
    return unitsInMM ? input : Math.round(input * 25.4 * 100) / 100
}

// The accepted range of a typed length in the user's unit.
function inputBottom() { return 0.001 }
function inputTop(unitsInMM) { return unitsInMM ? 999.99 : 99.999 }

// A typed length: { value: millimetres } or { error: sentence }. Text that
// is not a number, or lies outside the range, leaves the value as it was.
function parseLength(text, unitsInMM) {
    var trimmed = String(text).trim()
    var number = /^[+-]?(\d+\.?\d*|\.\d+)$/.test(trimmed) ? Number(trimmed) : NaN
    if (!isFinite(number))
        return { error: "\"" + trimmed + "\" is not a number; the previous value was kept." }
    if (number < inputBottom() || number > inputTop(unitsInMM))
        return { error: "Enter a value from " + inputBottom() + " to " + inputTop(unitsInMM) + unit(unitsInMM)
                        + "; the previous value was kept." }
    return { value: rawConverter(number, unitsInMM) }
}

function clamp(value, low, high) { return Math.max(Math.min(value, high), low) }
// Overshoot beyond a web's edges for the distance from the start to each edge.
function webOvershoot(insideDistance) { return clamp(insideDistance / 4, 3.2, 12.7) }
// Overshoot outside a boss of the given diameter.
function bossOvershoot(diameter) { return clamp(diameter / 8, 3.2, 12.7) }
// Back-off inside a bore of the given diameter.
function boreRetract(diameter) { return clamp(diameter / 16, 0.8, 3.2) }
// Back-off inside a pocket for the distance from the start to each wall.
function pocketRetract(distance) { return clamp(distance / 8, 0.8, 3.2) }

// The least back-off from a wall inside a bore or pocket that still frees
// the probe for its move back.
var kSmallestInsideBackOff = 0.25
// The back-off from a wall inside a bore or pocket: the routine's own, but no
// further than the room between the wall and the feature's centre, `half`
// (half the bore's diameter, or the pocket's distance to each wall) less the
// probe's radius. (The probe cycle also keeps it to the way the probe came.)
function insideRetract(retract, half, probeRadius) { return Math.min(retract, half - probeRadius) }
// Why a bore or pocket whose centre lies `half` from its walls cannot be
// probed with a probe of that radius, or "" when it can: the probe and its
// smallest back-off must fit. `what` names the size typed ("A diameter",
// "A distance").
function insideSizeRefusal(what, typed, half, probeRadius, unitsInMM) {
    if (!(half - probeRadius < kSmallestInsideBackOff)) return ""
    var u = unit(unitsInMM)
    return what + " of " + displayValue(typed, unitsInMM) + u + " leaves no room for this probe ("
           + displayValue(2 * probeRadius, unitsInMM) + u + " across) to back off from a wall: it needs "
           + displayValue(typed * (probeRadius + kSmallestInsideBackOff) / half, unitsInMM) + u
           + " or more. Enter the size the feature has, or install a thinner probe."
}

// The stock's left (or front) edge relative to the fixturing origin, for a
// placement offset on that axis, its anchor at the far side, the fixturing
// span and the stock's size on the axis.
function materialOrigin(offset, anchoredFar, span, size) {
    return anchoredFar ? span - offset - size : offset
}

// The rotary stock's diameter: the Y chord counts twice.
function diameterAvg(diameterFromY, diameterFromZ) { return (2 * diameterFromY + diameterFromZ) / 3 }

function allFinite(values) {
    return values.every(function(v) { return typeof v === "number" && isFinite(v) })
}

// The tool sentence of the introductions and jog pages; `ending` replaces
// its usual last sentence.
function toolSentence(tool, unitsInMM, ending) {
    var name = tool ? tool.name : "Unknown"
    var diameter = tool ? "; diameter: " + displayValue(2 * tool.shankRadius, unitsInMM) + unit(unitsInMM) : ""
    return "This process relies on the shaft diameter of the currently installed tool " + "(" + name + diameter + ")"
           + (ending !== undefined ? ending : ". If you wish to probe with a different tool, please install that tool first.")
}

// For result pages whose figures come from one-sided touches, which cannot
// tell the tool's size: the tool diameter they assume and what to check.
function assumedToolSentence(toolName, diameterMm, unitsInMM) {
    return "These figures assume a tool " + displayValue(diameterMm, unitsInMM) + unit(unitsInMM) + " across"
           + (toolName ? " (" + toolName + ")" : "") + " in the spindle: check that it is the tool there. "
           + "A tool of another size moves each face found by half the difference."
}

// A face's turn in degrees from the run along it over which it departs by
// `variance`.
function turnDegrees(variance, run) { return Math.atan2(Math.abs(variance), run) * 180 / Math.PI }

// The pin board's angle on the bed in degrees: the mean of the left and
// front edges' angles (radians), with pi taken as 3.1415926.
function pinBoardAngleDegrees(a1, a2) { return (a1 + a2) / 2 * 180 / 3.1415926 }

// The support centre's article on installing fixturing (the host comes from
// the settings), and a "Click here" link for rich text to an address (the
// intro page colours links).
var kFixturingArticlePath = "/hc/en-us/articles/4403558953107-Installing-Fixturing-with-the-Bench-CNC-Low-Profile-Vise"
function fixturingArticleLink(url) {
    return Markup.link(url, "Click here")
}
