.pragma library

// An edit under way: text the user is typing that is not yet in effect.
// The controls that hold such text tell it by an `editPending` property.

// Whether the focused item, or the first of its ancestors that has
// `editPending`, holds an edit under way; with `within`, only an edit
// inside that item counts.
function editUnderWay(focused, within) {
    var pending
    for (var item = focused; item; item = item.parent) {
        if (within && item === within) return pending === true
        if (pending === undefined && item.editPending !== undefined) pending = item.editPending
    }
    return !within && pending === true
}
