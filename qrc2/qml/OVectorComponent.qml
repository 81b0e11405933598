import QtQuick 2.11

// One component of an object's vector property (a plan's offset x, the
// stock's size y) as a plain length that a size field can edit: a written
// length goes back to the owner as the whole changed vector, the owner's
// own changes come through.
QtObject {
    id: adapter
    property var owner: null
    property string vectorName: ""
    property string axis: "x"

    readonly property real current: owner && owner[vectorName] ? owner[vectorName][axis] : 0
    property real length: current

    onCurrentChanged: length = current
    onLengthChanged: {
        if (!owner || length === current) return
        var vector = owner[vectorName]
        vector[axis] = length
        owner[vectorName] = vector
    }
}
