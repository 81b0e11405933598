import QtQuick 2.11
import QtTest 1.2
import "../qml_probing"
import "../qml_probing/ProbePath.js" as ProbePath

// Stock in the rotary axis, in a process of its own: attaching the axis
// changes the bed setup for the rest of the process.
ProbingTestCase {
    id: testCase
    name: "RotaryStockProbing"

    // Stock in the rotary axis: a rod of radius 20 on the axis, 80 long from
    // the jaws; the fixturing origin is then the rotary axis mount's.
    function test_rotary_stock_to_accept_data() {
        return [
            { tag: "length", request: function() { sm.probeMaterial4Alength() }, wizard: lengthWizard,
              start: { x: 100, y: 0, z: 0 },
              path: function(P, start, S) { return P.move("X", -38, 100, 3.16, S.mx(80) + s) },
              pages: [0, 1, 2, 4, 8],
              written: [["cylinder length", function() { return Document.cylindricalStock.size.y }, 80],
                        ["stock width", function() { return Document.stock.size.x }, 80],
                        ["stock offset X", function() { return Document.stock.placement.offset.x }, 0],
                        ["cylinder radius", function() { return Document.cylindricalStock.size.x }, 7]] },
            { tag: "diameter, concentric", request: function() { sm.probeMaterial4Aradius() }, wizard: radiusWizard,
              start: { x: 40, y: 10, z: 35 },
              path: function(P, start, S) {
                  var side = 20 + 12.7
                  return P.move("Y", -10, 2500).move("Z", -120, 100, 6.35, S.mz(20))
                      .move("Y", side, 2500).move("Z", -side, 400).move("Y", -side, 100, 6.35, S.my(20) + s)
                      .move("Z", side, 2500).move("Y", -(40 + 6.35 + 12.7), 2500).move("Z", -side, 400)
                      .move("Y", side, 100, 6.35, S.my(-20) - s)
                      .move("Z", side, 2500).to("Y", S.my(0) - s, 2500)
              },
              pages: [0, 1, 3, 2, 3, 2, 3, 2, 3, 4, 8],
              written: [["diameter", function() { return sm.probeMaterial4AradiusUI.stateMachine.diameterAvg }, 40],
                        ["cylinder radius", function() { return Document.cylindricalStock.size.x }, 20],
                        ["cylinder length", function() { return Document.cylindricalStock.size.y }, 50]] }
        ]
    }
    function test_rotary_stock_to_accept(data) {
        attachRotaryAxis()
        var cylinder = Document.cylindricalStock.size
        cylinder.x = 7
        cylinder.y = 50
        Document.cylindricalStock.size = cylinder
        prepare({ solids: [scene.rod(0, 80, 0, 0, 20)], noBed: true, start: data.start })
        var start = scene.machine(data.start)
        var from = Sim.mark()
        data.request()
        startThrough(data.wizard)
        tryCompare(data.wizard, "currentIndex", 4, 30000)
        compareMoves(from, data.path(new ProbePath.Path(start, Mill.posLimits), start, scene))
        click(data.wizard, "acceptButton")
        tryCompare(data.wizard, "opened", false)
        tryCompare(sm, "idle", true)
        data.written.forEach(function(w) { near(w[1](), w[2], w[0]) })
        compare(pages, data.pages)
    }

    function test_rotary_top_on_the_centre_line_fails_the_check() {
        attachRotaryAxis()
        var S = scene
        prepare({ solids: [S.rod(0, 80, 0, -10, 10)], noBed: true, start: { x: 40, y: 0, z: 35 } })
        var before = stockState()
        var start = S.machine({ x: 40, y: 0, z: 35 })
        var from = Sim.mark()
        sm.probeMaterial4Aradius()
        startThrough(radiusWizard)
        tryCompare(radiusWizard, "currentIndex", 7, 30000)
        var P = new ProbePath.Path(start, Mill.posLimits)
        compareMoves(from, P.move("Y", 0, 2500).move("Z", -120, 100, 6.35, S.mz(0)))
        var text = findChild(radiusWizard.contentItem, "thicknessFailedPage").children[0].text
        compare(text, "The tool did not find a material with sufficient diameter above the 4th Axis center. Try again?")
        click(radiusWizard, "nextButton")
        tryCompare(radiusWizard, "currentIndex", 1)
        click(radiusWizard, "cancelButton")
        tryCompare(sm, "idle", true)
        compare(stockState(), before)
    }
}
