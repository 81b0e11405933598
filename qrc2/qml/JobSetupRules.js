.pragma library
// The decisions of the plan setup, material size and summary pages, as pure
// functions that the QML tests drive from tables.

// A length (mm) as the summaries show it: two decimals in millimetres, or
// three in inches; printed the same in every locale.
function displayValue(mm, unitsInMM) {
    return unitsInMM ? Number(mm).toFixed(2) : (mm / 25.4).toFixed(3)
}

// The unit after a summary's length.
function unitText(unitsInMM) { return unitsInMM ? " mm" : " in" }

function lengthText(mm, unitsInMM) { return displayValue(mm, unitsInMM) + unitText(unitsInMM) }

// The number a size field's text stands for in the locale, or NaN for an
// empty or malformed text.
function parsedLength(text, locale) {
    if (text === undefined || text === null || String(text).trim() === "") return NaN
    try {
        return Number.fromLocaleString(locale, String(text))
    } catch (e) {
        return NaN
    }
}

function allParse(texts, locale) {
    return texts.every(function(t) { return !isNaN(parsedLength(t, locale)) })
}

function allNonZero(texts, locale) {
    return texts.every(function(t) {
        var v = parsedLength(t, locale)
        return !isNaN(v) && v !== 0
    })
}

// "x 1 mm, y 2 mm, z 3 mm" from the three field texts and the unit word.
function axesText(texts, unitWord) {
    return "x " + texts[0] + " " + unitWord + ", y " + texts[1] + " " + unitWord + ", z " + texts[2] + " " + unitWord
}

// The plans that take a copied offset: the visible ones.
function offsetTargets(plans) {
    return plans.filter(function(p) { return p.visible })
}

// A plan's messages, most severe first, each priority in its own order.
function messagesInOrder(messages) {
    if (!messages) return []
    function list(l) { return l ? l : [] }
    return list(messages.failures).concat(list(messages.problems), list(messages.warnings), list(messages.tips))
}

// The heading of a plan's messages: a plan that cannot be milled says so
// instead of listing its refusals as warnings.
function messagesTitle(messages) {
    return messages && messages.failures && messages.failures.length > 0 ? "CANNOT BE MILLED" : "WARNINGS"
}

// The installed tool's name, or "Unknown" without one.
function toolName(tool) { return tool ? tool.name : "Unknown" }

// The place plan card's text: the stock corner the plan's offset is measured
// from, front left or, for a plan anchored right (a board's bottom side),
// front right; on the rotary axis the stock's free end.
function placePlanText(rotary, anchorRight) {
    if (rotary)
        return "Set the location of the plan relative to the material or part. On the 4th axis the plan is placed from "
               + "the free (right) end of your material, on the axis's centre line: the X offset moves it from that end "
               + "toward the chuck. Make sure the plan is inside the material."
    return "Set the location of the plan relative to the material or part. By default, the plan will align to the front "
           + (anchorRight ? "right" : "left") + " corner of your material. Make sure the plan is inside the material."
}

// The corner the plan setup's picture shows the origin at: "left" or
// "right" when every plan is measured from that one, "" when they differ
// or there are none.
function sharedPlanCorner(plans) {
    var corners = plans.map(function(p) { return p.placement && p.placement.anchorRight ? "right" : "left" })
    return corners.length > 0 && corners.every(function(c) { return c === corners[0] }) ? corners[0] : ""
}
