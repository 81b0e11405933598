import QtQuick 2.11
import QtTest 1.2
import "../../../../qrc2/qml/ProbingRules.js" as ProbingRules

// The probing routines' formulas and the wizards' unit handling, by table.
TestCase {
    name: "ProbingRules"

    function test_clamped_distances_data() {
        return [
            { tag: "web overshoot at the default distance", f: ProbingRules.webOvershoot, input: 25.4, out: 6.35 },
            { tag: "web overshoot at 12.8", f: ProbingRules.webOvershoot, input: 12.8, out: 3.2 },
            { tag: "web overshoot below 12.8", f: ProbingRules.webOvershoot, input: 5, out: 3.2 },
            { tag: "web overshoot at 50.8", f: ProbingRules.webOvershoot, input: 50.8, out: 12.7 },
            { tag: "web overshoot above 50.8", f: ProbingRules.webOvershoot, input: 200, out: 12.7 },
            { tag: "boss overshoot at the default diameter", f: ProbingRules.bossOvershoot, input: 50.8, out: 6.35 },
            { tag: "boss overshoot at 25.6", f: ProbingRules.bossOvershoot, input: 25.6, out: 3.2 },
            { tag: "boss overshoot below 25.6", f: ProbingRules.bossOvershoot, input: 10, out: 3.2 },
            { tag: "boss overshoot at 101.6", f: ProbingRules.bossOvershoot, input: 101.6, out: 12.7 },
            { tag: "boss overshoot above 101.6", f: ProbingRules.bossOvershoot, input: 300, out: 12.7 },
            { tag: "bore retract at the default diameter", f: ProbingRules.boreRetract, input: 50.8, out: 3.175 },
            { tag: "bore retract at 12.8", f: ProbingRules.boreRetract, input: 12.8, out: 0.8 },
            { tag: "bore retract below 12.8", f: ProbingRules.boreRetract, input: 4, out: 0.8 },
            { tag: "bore retract at 51.2", f: ProbingRules.boreRetract, input: 51.2, out: 3.2 },
            { tag: "pocket retract at the default distance", f: ProbingRules.pocketRetract, input: 25.4, out: 3.175 },
            { tag: "pocket retract at 6.4", f: ProbingRules.pocketRetract, input: 6.4, out: 0.8 },
            { tag: "pocket retract at 25.6", f: ProbingRules.pocketRetract, input: 25.6, out: 3.2 },
            { tag: "pocket retract above 25.6", f: ProbingRules.pocketRetract, input: 80, out: 3.2 }
        ]
    }
    function test_clamped_distances(data) { fuzzyCompare(data.f(data.input), data.out, 1e-12) }

    function test_typed_lengths_data() {
        return [
            { tag: "1 in", text: "1", mm: false, value: 25.4 },
            { tag: "0.031 in rounds to 2 decimals", text: "0.031", mm: false, value: 0.79 },
            { tag: "millimetres unchanged", text: "12.5", mm: true, value: 12.5 },
            { tag: "bottom of the range", text: "0.001", mm: true, value: 0.001 },
            { tag: "top in millimetres", text: "999.99", mm: true, value: 999.99 },
            { tag: "top in inches", text: "99.999", mm: false, value: 2539.97 },
            { tag: "zero is refused", text: "0", mm: true, error: "from 0.001 to 999.99 mm" },
            { tag: "above the millimetre top", text: "1000", mm: true, error: "from 0.001 to 999.99 mm" },
            { tag: "above the inch top", text: "100", mm: false, error: "from 0.001 to 99.999 in" },
            { tag: "negative", text: "-2", mm: true, error: "from 0.001" },
            { tag: "not a number", text: "abc", mm: true, error: "is not a number" },
            { tag: "empty", text: "", mm: true, error: "is not a number" },
            { tag: "a comma is not a decimal point", text: "1,5", mm: true, error: "is not a number" }
        ]
    }
    function test_typed_lengths(data) {
        var parsed = ProbingRules.parseLength(data.text, data.mm)
        if (data.error) {
            compare(parsed.value, undefined)
            verify(parsed.error.indexOf(data.error) >= 0, parsed.error)
            verify(parsed.error.indexOf("previous value was kept") >= 0, parsed.error)
        } else {
            compare(parsed.error, undefined)
            fuzzyCompare(parsed.value, data.value, 1e-9)
        }
    }

    function test_display_data() {
        return [
            { tag: "millimetres, 2 decimals", mm: 12.3456, inMM: true, text: "12.35", unit: " mm" },
            { tag: "inches, 3 decimals", mm: 25.4, inMM: false, text: "1.000", unit: " in" },
            { tag: "negative inches", mm: -12.7, inMM: false, text: "-0.500", unit: " in" },
            // 3.175 is stored a hair below itself: a 1/8" tool is 3.18 mm.
            { tag: "a half rounds up", mm: 3.175, inMM: true, text: "3.18", unit: " mm" },
            { tag: "a negative half rounds away from zero", mm: -2.675, inMM: true, text: "-2.68", unit: " mm" },
            { tag: "a half in inches", mm: 0.0005 * 25.4, inMM: false, text: "0.001", unit: " in" },
            { tag: "no negative zero", mm: -0.001, inMM: true, text: "0.00", unit: " mm" }
        ]
    }
    function test_display(data) {
        compare(ProbingRules.displayValue(data.mm, data.inMM), data.text)
        compare(ProbingRules.unit(data.inMM), data.unit)
    }

    // The round lengths the pages suggest, in the user's unit.
    function test_suggested_lengths_data() {
        return [
            { tag: "1 in millimetres", inches: 1, inMM: true, text: "25.4 mm" },
            { tag: "2 in millimetres", inches: 2, inMM: true, text: "50.8 mm" },
            { tag: "1 in inches", inches: 1, inMM: false, text: "1\"" },
            { tag: "2 in inches", inches: 2, inMM: false, text: "2\"" }
        ]
    }
    function test_suggested_lengths(data) { compare(ProbingRules.suggestedLength(data.inches, data.inMM), data.text) }

    // The stock's near edge from its placement: anchored at the far side the
    // offset counts from the far end of the span.
    function test_material_origin_data() {
        return [
            { tag: "left anchored", offset: 12, far: false, span: 200, size: 80, origin: 12 },
            { tag: "right anchored", offset: 12, far: true, span: 200, size: 80, origin: 108 },
            { tag: "back anchored", offset: 0, far: true, span: 150, size: 150, origin: 0 }
        ]
    }
    function test_material_origin(data) {
        compare(ProbingRules.materialOrigin(data.offset, data.far, data.span, data.size), data.origin)
    }

    function test_rotary_diameter_counts_the_y_chord_twice() {
        compare(ProbingRules.diameterAvg(40, 40), 40)
        fuzzyCompare(ProbingRules.diameterAvg(39, 42), 40, 1e-12)
        fuzzyCompare(ProbingRules.diameterAvg(30, 60), 40, 1e-12)
    }

    function test_pages_of_states_data() {
        return [
            { tag: "conductivityPrompt", page: 0 }, { tag: "jogOverFrontLeftPrompt", page: 1 },
            { tag: "jogSetXPrompt", page: 1 }, { tag: "chooseCornerPrompt", page: 9 },
            { tag: "chooseAxisPrompt", page: 9 }, { tag: "inputDiameterPrompt", page: 9 },
            { tag: "probingZ", page: 2 }, { tag: "probing1", page: 2 }, { tag: "probingY2", page: 2 },
            { tag: "finishZmovetoX", page: 3 }, { tag: "finish1moveto2", page: 3 }, { tag: "movetoZ", page: 3 },
            { tag: "retractZandEnd", page: 4 }, { tag: "probeTouchoffFailed", page: 5 },
            { tag: "probeTouchedOffEarly", page: 6 }, { tag: "probeTouchedOffEarlyZ", page: 6 },
            { tag: "zCheckFailed", page: 7 }, { tag: "done", page: 8 }, { tag: "cancelled", page: 8 },
            { tag: "finishZcheck", page: -1 }, { tag: "moveBackX", page: -1 },
            { tag: "installationPosition2", page: 1 }, { tag: "chooseOrientationPrompt", page: 9 },
            { tag: "chooseOrientationPrompt2", page: -1 }, { tag: "movetoX2b", page: -1 }
        ]
    }
    function test_pages_of_states(data) { compare(ProbingRules.pageForState(data.tag), data.page) }

    function test_pin_board_angle_averages_both_edges_data() {
        return [
            { tag: "square", a1: 0, a2: 0, degrees: 0 },
            { tag: "left edge 0.3 over 30, front square", a1: Math.atan(0.3 / 30), a2: 0, degrees: 0.2864694 },
            { tag: "both turned alike", a1: Math.atan(0.01), a2: Math.atan(0.01), degrees: 0.5729387 }
        ]
    }
    function test_pin_board_angle_averages_both_edges(data) {
        fuzzyCompare(ProbingRules.pinBoardAngleDegrees(data.a1, data.a2), data.degrees, 1e-6)
    }

    function test_tool_sentence() {
        compare(ProbingRules.toolSentence(null, true),
                "This process relies on the shaft diameter of the currently installed tool (Unknown). "
                + "If you wish to probe with a different tool, please install that tool first.")
        compare(ProbingRules.toolSentence({ name: "1/8\" Probe", shankRadius: 1.5875 }, false),
                "This process relies on the shaft diameter of the currently installed tool (1/8\" Probe; diameter: 0.125 in). "
                + "If you wish to probe with a different tool, please install that tool first.")
    }

    // Inside a bore or pocket the back-off never reaches past the centre the
    // typed size gives; a size that leaves the probe less than 0.25 mm to
    // back off is refused with the size it needs.
    function test_inside_back_off_and_size_refusal_data() {
        return [
            { tag: "default bore, 1/8\" probe", retract: 3.175, half: 25.4, r: 1.5875, back: 3.175, refused: "" },
            { tag: "bore 4.68 typed right for 1.5 mm free", retract: 0.8, half: 2.34, r: 1.5875, back: 0.7525, refused: "" },
            { tag: "pocket 2 mm to each wall, 1/8\" probe", retract: 0.8, half: 2, r: 1.5875, back: 0.4125, refused: "" },
            { tag: "bore 3.6 for the 1/8\" probe", what: "A diameter", typed: 3.6, retract: 0.8, half: 1.8, r: 1.5875, back: 0.2125,
              refused: "A diameter of 3.60 mm leaves no room for this probe (3.18 mm across) to back off from a wall: it needs 3.68 mm or more. "
                       + "Enter the size the feature has, or install a thinner probe." },
            { tag: "pocket narrower than the 1/4\" probe", what: "A distance", typed: 3, retract: 0.8, half: 3, r: 3.175, back: -0.175,
              refused: "A distance of 3.00 mm leaves no room for this probe (6.35 mm across) to back off from a wall: it needs 3.43 mm or more. "
                       + "Enter the size the feature has, or install a thinner probe." }
        ]
    }
    function test_inside_back_off_and_size_refusal(data) {
        fuzzyCompare(ProbingRules.insideRetract(data.retract, data.half, data.r), data.back, 1e-12)
        compare(ProbingRules.insideSizeRefusal(data.what || "A diameter", data.typed || 2 * data.half, data.half, data.r, true),
                data.refused)
    }

    // One-sided touches cannot tell the tool: the figures name the diameter
    // they assume; a face's departure over its run is a turn.
    function test_assumed_tool_and_turn() {
        compare(ProbingRules.assumedToolSentence("1/4\" Diameter Probe", 6.35, true),
                "These figures assume a tool 6.35 mm across (1/4\" Diameter Probe) in the spindle: check that it is the tool there. "
                + "A tool of another size moves each face found by half the difference.")
        compare(ProbingRules.assumedToolSentence("", 3.175, false).indexOf("a tool 0.125 in across in the spindle"), 21)
        fuzzyCompare(ProbingRules.turnDegrees(1.571, 90), 1.0, 1e-3)
        fuzzyCompare(ProbingRules.turnDegrees(-0.05, 90), 0.0318, 1e-4)
    }
}
