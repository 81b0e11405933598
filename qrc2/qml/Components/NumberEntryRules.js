.pragma library

// What a number field takes from the text typed into it: the number as
// typed, or why it refuses the text. It never makes another number of it.

function escaped(text) { return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&") }

// A number with the locale's decimal point.
function shownNumber(value, decimalPoint) { return String(value).replace(".", decimalPoint) }

// `entry` gives the locale's decimalPoint and negativeSign, the most
// decimals and the bounds; `positiveOnly` refuses zero and below.
// Returns { value } or { refusal }. Standard notation only: a sign,
// digits and at most one decimal point; "1e3" is no number here.
function parseTyped(text, entry) {
    var typed = String(text).trim()
    if (typed === "") return { refusal: qsTr("Enter a number.") }
    var sign = "(\\+|-|\u2212|" + escaped(entry.negativeSign) + ")?"
    var pattern = new RegExp("^" + sign + "(\\d*)(?:" + escaped(entry.decimalPoint) + "(\\d*))?$")
    var parts = pattern.exec(typed)
    if (!parts || (parts[2] === "" && (parts[3] === undefined || parts[3] === "")))
        return { refusal: qsTr("\"%1\" is not a number.").arg(typed) }
    var decimals = parts[3] === undefined ? "" : parts[3]
    if (decimals.length > entry.decimals)
        return { refusal: entry.decimals === 0 ? qsTr("Whole numbers only.")
                                               : qsTr("At most %1 decimals.").arg(entry.decimals) }
    var negative = parts[1] !== undefined && parts[1] !== "+"
    var value = Number((negative ? "-" : "") + (parts[2] === "" ? "0" : parts[2]) + "." + (decimals === "" ? "0" : decimals))
    if (entry.positiveOnly && !(value > 0)) return { refusal: qsTr("Must be greater than 0.") }
    if (value < entry.min || value > entry.max)
        return { refusal: qsTr("Must be from %1 to %2.").arg(shownNumber(entry.min, entry.decimalPoint))
                                                       .arg(shownNumber(entry.max, entry.decimalPoint)) }
    return { value: value }
}
