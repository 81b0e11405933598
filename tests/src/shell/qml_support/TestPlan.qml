import QtQuick 2.11

// A plan with the flags the shell reads; className reads its string form.
QtObject {
    property string className: "OGCodePlan"
    property string name: "plan"
    property bool visible: true
    property bool readyToCut: true
    property bool needsGCodeRegenerated: false
    property var tools: null
    property int generateCount: 0
    function generateGcodeNow() { generateCount++ }
    function toString() { return className + "(0x0)" }
}
