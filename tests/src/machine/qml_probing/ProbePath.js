.pragma library

// The probe moves a routine should send, built step by step from its start
// position and where the scene makes each move touch, and the probe moves
// the controller received, in one form so that they compare.

var kLimitMargin = 0.1

function Path(start, limits) {
    this.pos = { X: start.x, Y: start.y, Z: start.z, A: start.a || 0 }
    this.limits = limits
    this.moves = []
}
Path.prototype.bounds = function(axis) {
    // The travel box holds X, Y and Z; the rotary axis turns freely.
    var key = axis.toLowerCase()
    if (this.limits.min[key] === undefined) return { low: -Infinity, high: Infinity }
    return { low: this.limits.min[key], high: this.limits.max[key] }
}
// A move by `distance` at `feed`; `contact` is the machine coordinate on the
// axis where it touches (undefined: it touches nothing); a retract backs off
// against the move, no further than the move came and stopping short of the
// travel limit. A contact where the move started backs off nowhere.
Path.prototype.move = function(axis, distance, feed, retract, contact) {
    var b = this.bounds(axis)
    var start = this.pos[axis]
    var target = Math.max(Math.min(start + distance, b.high), b.low)
    var move = { axis: axis, target: target, feed: feed }
    this.pos[axis] = contact === undefined ? target : contact
    var travel = Math.abs(this.pos[axis] - start)
    if (contact !== undefined && travel < 0.005) retract = 0
    retract = Math.min(retract || 0, travel)
    if (retract) {
        var r = distance < 0 ? retract : -retract
        var d = this.pos[axis]
        if (b.high - kLimitMargin < d + r) r = b.high - d - kLimitMargin
        else if (b.low + kLimitMargin > d + r) r = b.low - d + kLimitMargin
        move.retract = r
        this.pos[axis] += r
    }
    this.moves.push(move)
    return this
}
// A turn of the rotary axis by `degrees`: the tool rises to machine Z 0
// first (a plain rapid), and comes back down to where it was after.
Path.prototype.turn = function(degrees, feed) {
    var z = this.pos.Z
    this.pos.Z = 0
    return this.move("A", degrees, feed).move("Z", z, feed)
}
// A move to a machine coordinate.
Path.prototype.to = function(axis, position, feed) { return this.move(axis, position - this.pos[axis], feed) }

// The probe moves among received lines, with the back-off that followed each.
function sentMoves(lines) {
    var moves = []
    lines.forEach(function(line) {
        var m = /^G38\.[23]([XYZA])(-?[\d.]+)F(-?[\d.]+)$/.exec(line)
        if (m) {
            moves.push({ axis: m[1], target: Number(m[2]), feed: Number(m[3]) })
            return
        }
        m = /^G91G0([XYZA])(-?[\d.]+)$/.exec(line)
        if (m && moves.length > 0) moves[moves.length - 1].retract = Number(m[2])
    })
    return moves
}

function describe(moves) {
    return moves.map(function(m) {
        return m.axis + m.target.toFixed(3) + " F" + m.feed + (m.retract !== undefined ? " back " + m.retract.toFixed(3) : "")
    }).join("\n")
}

// Targets agree within `tolerance` (contacts come back rounded to 3 decimals).
function sameMoves(actual, expected, tolerance) {
    if (actual.length !== expected.length) return false
    for (var i = 0; i < actual.length; ++i) {
        var a = actual[i], e = expected[i]
        if (a.axis !== e.axis || a.feed !== e.feed || Math.abs(a.target - e.target) > tolerance) return false
        if ((a.retract === undefined) !== (e.retract === undefined)) return false
        if (a.retract !== undefined && Math.abs(a.retract - e.retract) > tolerance) return false
    }
    return true
}
