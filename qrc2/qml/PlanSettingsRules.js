.pragma library

// Decisions of the generated-plan settings card, apart from its layout.

// The class name of a QML-visible object ("OSVGPlan(0x…)" → "OSVGPlan").
function className(obj) {
    if (!obj) return ""
    var text = String(obj)
    var open = text.indexOf("(")
    return open < 0 ? text : text.substring(0, open)
}

// "svg", "text", "pcb", "stl", "ccam" or "" (a G-code plan and the rest).
// A text plan is only a text plan, never also an SVG plan.
function planKind(name) {
    switch (name) {
    case "OSVGPlan": return "svg"
    case "OGeneratedTextPlan": return "text"
    case "OGerberPlan":
    case "OEaglePlan": return "pcb"
    case "OSTLPlan": return "stl"
    case "OConversationalCAMPlan": return "ccam"
    }
    return ""
}

// The label of a tool row, with the suffix of optional rows (none on STL
// plans); a row without display text (a generated plan's slot) is "Tool"
// and its number, counted from 1.
function toolRowLabel(display, optional, isSTL, optionalSuffix, row) {
    var text = display === undefined || display === null || String(display) === "" ? "Tool " + (row + 1)
                                                                                     : String(display)
    return text + (optional && !isSTL ? optionalSuffix : "")
}

// The tool changer slot a row label names ("T3" → 3), or -1 for any other
// label: generated plans label their rows with words.
function atcSlotOfLabel(label) {
    var match = /^T(\d+)$/.exec(String(label))
    return match ? parseInt(match[1], 10) : -1
}

function roundTo(v, places) {
    var scale = Math.pow(10, places)
    return Math.round(v * scale) / scale
}
// A stored fraction shown as a percentage, and a typed percentage stored.
function percentShown(fraction, places) { return roundTo(fraction * 100, places) }
function percentStored(shown) { return roundTo(shown, 2) / 100 }

// The line under the generate button: the sentence of a failed run in
// place of its progress, which then reads 100 %.
function generationStatusText(progress, failure) {
    return failure ? failure : "GCode Generating progress: " + progress + "%"
}

function depthExceedsStock(depth, thickness) { return depth > thickness }
// Deeper than the stock and its lift: the tool would reach the bed.
function depthReachesBed(depth, thickness, offsetZ) { return depth > thickness + offsetZ }
function smallStepDown(stepDown) { return stepDown !== 0 && stepDown < 0.1 }
function smallStepOver(stepOver) { return stepOver !== 0 && stepOver < 0.05 }
function holeTooSmall(holeRadius, toolRadius) { return holeRadius < toolRadius + 0.13 }

// Which title the dimensions section of conversational and text plans
// has: the conversational type 0 to 3, 4 for text, 5 otherwise.
function dimensionsTitleIndex(kind, camType) {
    if (kind === "text") return 4
    return camType >= 0 && camType <= 3 ? camType : 5
}
