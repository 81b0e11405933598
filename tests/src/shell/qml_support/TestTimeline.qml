import QtQuick 2.11

// The job timeline as the job pages read it: the lines of the job and the
// workplan being cut.
QtObject {
    property int totalLines: 0
    property int finishedWorkplanLines: 0
    property var currentWorkplan: null
    property real elapsedTime: 0
    // The job state machine's transition to its end listens for it.
    signal done()
}
