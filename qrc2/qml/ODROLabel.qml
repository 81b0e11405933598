import QtQuick 2.11
import "MachineRules.js" as MachineRules

// One position readout: value, unit and label, in the user's unit unless
// noConversion (degrees).
Text {
    textFormat: Text.PlainText
    property real rawValue: NaN
    property string label: ""
    property string unitoverride: ""
    property bool noConversion: false
    text: MachineRules.droText(rawValue, label, unitoverride, noConversion, Settings.unitsInMM)
    color: "white"
}
