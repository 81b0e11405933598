import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"
import "MaterialRules.js" as Rules

// BRACKETS AND ACCESSORIES: the bed plate, and locating, installing and
// removing the fixtures. Locating routines start through the machine state
// machine; every removal asks first.
OCardView {
    id: card
    objectName: "fixturingCard"
    title: qsTr("BRACKETS AND ACCESSORIES")

    property var stateMachine: null
    property bool aaxison: false
    property bool setupIsCNC: false
    property bool setupIsCompact: false
    property bool experimentalFeaturesOn: false
    // The L-bracket's state, kept by the main window.
    property bool cncBracketInUse: false
    property real cncBracketX: 0
    property real cncBracketY: 0
    property var stepChangeDialog: null

    signal bedSwapRequested(bool toFixturing, bool toPCB)
    // The L-bracket was removed: its state goes back to unused at 0, 0.
    signal lBracketRemoved()

    function isValid() { return true }

    readonly property var setup: Mill.millSetup
    readonly property var stock: Document.stock
    readonly property bool idle: !!stateMachine && !!stateMachine.idle
    readonly property bool homed: !!stateMachine && !!stateMachine.homed
    readonly property bool connected: !!stateMachine && !!stateMachine.connected
    // Any one of the three lets a fixture be removed.
    readonly property bool removable: idle || !homed || !connected
    readonly property bool pcbBracket: setup.bracket.attached
    readonly property bool rotary: aaxison
    readonly property bool vise: setup.lpv.attached
    readonly property bool pins: setup.minipcb.attached
    readonly property bool unitsInMM: Settings.unitsInMM
    function lengthText(mm) { return Rules.fixtureLengthText(mm, unitsInMM) }

    summary: Rules.fixturingSummary(Rules.fixturesOf(setup, { inUse: cncBracketInUse, x: cncBracketX, y: cncBracketY }),
                                    lengthText)

    // Locating measures the stock from the front-left fixturing origin.
    function anchorsOff() {
        stock.placement.anchorBack = false
        stock.placement.anchorRight = false
    }
    function setComponent(object, name, axis, value) {
        var v = object[name]
        v[axis] = value
        object[name] = v
    }
    function zeroStockOffsetXY() {
        setComponent(stock.placement, "offset", "x", 0)
        setComponent(stock.placement, "offset", "y", 0)
    }
    // The calibration pin, 2.0 in by 0.25 in.
    function loadCalibrationPin() {
        setComponent(Document.cylindricalStock, "size", "y", 50.8)
        setComponent(Document.cylindricalStock, "size", "x", 6.35)
        setComponent(stock, "size", "x", 50.8)
        setComponent(stock.placement, "offset", "x", 0)
    }
    function installRotary() {
        setup.aaxis.attached = true
        stock.placement.anchorCenterYZ = true
        anchorsOff()
        zeroStockOffsetXY()
        setup.isUsingCylindricalStock = true
        loadCalibrationPin()
        Settings.stockRelCoords = false
    }
    function removeRotary() {
        setup.aaxis.attached = false
        Mill.configuration.saveAAxisGeometry(setup.aaxis.geometry)
        setup.isUsingCylindricalStock = false
        stock.placement.anchorCenterYZ = false
    }

    function confirm(title, text, action) {
        confirmDialog.title = title
        confirmDialog.text = text
        confirmDialog.action = action
        confirmDialog.open()
    }
    OMessageDialog {
        id: confirmDialog
        objectName: "fixtureConfirmDialog"
        property var action: null
        parent: Overlay.overlay
        width: 600
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: {
            var act = action
            action = null
            if (act) act()
        }
        onRejected: action = null
    }

    component Heading: OText {
        font: theme.smallBold
        Layout.fillWidth: true
    }
    component Status: OText {
        font: theme.descriptionText
        color: theme.descriptionTextColor
        Layout.fillWidth: true
    }
    component Action: ODialogButton {
        Layout.preferredWidth: 130
    }

    // The bed plate.
    Item {
        objectName: "bedRow"
        visible: card.setupIsCNC || card.setupIsCompact
        Layout.fillWidth: true
        implicitHeight: bedButtons.implicitHeight
        RowLayout {
            id: bedButtons
            readonly property bool fixturingPlate: card.setup.fixturingPlateAttached
            readonly property bool pcbPallet: card.setup.thirdPalletAttached
            enabled: !card.pcbBracket && !card.rotary && !card.vise
            spacing: 8
            OText { text: qsTr("Bed: "); font: theme.descriptionText }
            Repeater {
                id: bedRepeater
                // [name, text, toFixturing, toPCB]
                model: [["bedTslot", qsTr("T-slot"), false, false], ["bedFixturing", qsTr("Fixturing"), true, false],
                        ["bedPCBPallet", qsTr("PCB Pallet"), false, true]]
                ORadioButton {
                    objectName: modelData[0]
                    text: modelData[1]
                    visible: !modelData[3] || card.setupIsCompact
                    function inForce() {
                        return bedButtons.fixturingPlate === modelData[2] && bedButtons.pcbPallet === modelData[3]
                    }
                    checked: inForce()
                    onClicked: {
                        var wanted = !inForce()
                        // A click checks the button: show the bed in force again.
                        for (var i = 0; i < bedRepeater.count; ++i) {
                            var radio = bedRepeater.itemAt(i)
                            radio.checked = Qt.binding(radio.inForce)
                        }
                        if (wanted) card.bedSwapRequested(modelData[2], modelData[3])
                    }
                }
            }
        }
        // Disabled controls take no hover: the row's own area tells why.
        MouseArea {
            id: bedHover
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
        }
        OToolTip {
            objectName: "bedToolTip"
            text: qsTr("Remove other fixturing to swap pallet")
            visible: bedHover.containsMouse && !bedButtons.enabled
            delay: 750
            timeout: 5000
        }
    }

    Heading { text: qsTr("L-BRACKET") }
    Status {
        objectName: "lBracketStatus"
        text: card.cncBracketInUse ? qsTr("Installed: ") + "x " + card.lengthText(card.cncBracketX) + ", y " + card.lengthText(card.cncBracketY)
                                   : qsTr("Not Installed")
    }
    RowLayout {
        Action {
            objectName: "lBracketLocate"
            text: qsTr("LOCATE")
            enabled: card.idle && !card.pcbBracket && !card.rotary && !card.vise
            onClicked: card.stateMachine.setupFixturingCNC()
        }
        Action {
            objectName: "lBracketRemove"
            text: qsTr("REMOVE")
            enabled: card.removable && card.cncBracketInUse
            onClicked: card.confirm(qsTr("Remove L-Bracket?"),
                                    qsTr("If the bracket is removed, it will need to be located before it can be used again."),
                                    function() { card.lBracketRemoved(); card.zeroStockOffsetXY() })
        }
    }

    Heading { text: qsTr("PCB BRACKET") }
    Status { objectName: "pcbBracketStatus"; text: card.pcbBracket ? qsTr("Installed") : qsTr("Not Installed") }
    RowLayout {
        Action {
            objectName: "pcbBracketLocate"
            text: qsTr("LOCATE")
            enabled: card.idle && !card.cncBracketInUse && !card.rotary && !card.vise
            onClicked: { card.anchorsOff(); card.stateMachine.setupFixturing() }
        }
        Action {
            objectName: "pcbBracketRemove"
            text: qsTr("REMOVE")
            enabled: (card.idle || !card.homed) && card.pcbBracket
            onClicked: card.confirm(qsTr("Remove PCB Bracket?"),
                                    qsTr("If the bracket is removed, it will need to be located before it can be used again."),
                                    function() {
                                        card.setup.bracket.attached = false
                                        Mill.configuration.saveBracketGeometry(card.setup.bracket.geometry)
                                    })
        }
    }

    Heading { text: qsTr("LOW PROFILE VISE") }
    Status { objectName: "viseStatus"; text: card.vise ? qsTr("Installed") : qsTr("Not Installed") }
    RowLayout {
        Action {
            objectName: "viseLocate"
            text: qsTr("LOCATE")
            enabled: card.idle && !card.cncBracketInUse && !card.pcbBracket && !card.rotary && !card.vise && !card.pins
            onClicked: { card.anchorsOff(); card.stateMachine.setupLPV() }
        }
        Action {
            objectName: "viseEndstop"
            text: qsTr("SET ENDSTOP")
            enabled: card.idle && card.vise
            onClicked: card.stateMachine.setupLPVendstop()
        }
        Action {
            objectName: "viseRemove"
            text: qsTr("REMOVE")
            enabled: card.removable && card.vise
            onClicked: card.confirm(qsTr("Remove Low Profile Vise?"),
                                    qsTr("If the low profile vise attachment is removed, it will need to be located before it can be used again."),
                                    function() {
                                        card.setup.lpv.attached = false
                                        card.anchorsOff()
                                        Mill.configuration.saveLPVGeometry(card.setup.lpv.geometry)
                                    })
        }
    }
    OViseSurface {
        objectName: "fixturingViseSurface"
        visible: card.vise
        title: qsTr("Surface: ")
        enabled: card.idle
        stepChangeDialog: card.stepChangeDialog
    }

    Heading { text: qsTr("PCB Pins (Ardentyl™)") }
    Status { objectName: "pinsStatus"; text: card.pins ? qsTr("Installed") : qsTr("Not Installed") }
    RowLayout {
        Action {
            objectName: "pinsLocate"
            text: qsTr("LOCATE")
            enabled: card.idle && card.setupIsCompact && !card.cncBracketInUse && !card.pcbBracket && !card.rotary && !card.vise
            onClicked: { card.anchorsOff(); card.stateMachine.setupDuvePCB() }
        }
        Action {
            objectName: "pinsRemove"
            text: qsTr("REMOVE")
            enabled: card.removable && card.pins
            onClicked: card.confirm(qsTr("Remove Ardentyl™ PCB Alignment Pins?"),
                                    qsTr("If pin alignment is removed, it will need to be located before it can be used again."),
                                    function() { card.setup.minipcb.attached = false; card.anchorsOff() })
        }
    }

    Heading { text: qsTr("4TH AXIS") }
    Status { objectName: "rotaryStatus"; text: card.rotary ? qsTr("Installed") : qsTr("Not Installed") }
    RowLayout {
        Action {
            objectName: "rotaryInstall"
            text: qsTr("INSTALL")
            enabled: card.setupIsCNC && !card.cncBracketInUse && !card.pcbBracket && !card.rotary && !card.vise
            onClicked: card.confirm(qsTr("Install 4th Axis?"),
                                    qsTr("After installing the 4th Axis attachment, it will need to be calibrated before use.")
                                    + qsTr(" This will also remove all currently loaded plan files and set the material to cylindrical."),
                                    function() { Document.clearWorkspace(); card.installRotary() })
        }
        Action {
            objectName: "rotaryCalibrate"
            text: qsTr("CALIBRATE")
            enabled: card.idle && card.rotary
            onClicked: { card.loadCalibrationPin(); card.stateMachine.setupAaxis() }
        }
        Action {
            objectName: "rotaryRemove"
            text: qsTr("REMOVE")
            enabled: card.rotary
            onClicked: card.confirm(qsTr("Remove 4th Axis?"),
                                    qsTr("If the 4th Axis attachment is removed, it will need to be located before it can be used again.")
                                    + qsTr(" This will also remove all currently loaded plan files and set the material to rectangular."),
                                    function() { Document.clearWorkspace(); card.removeRotary() })
        }
    }

    // Development builds: set fixtures up without locating them.
    GridLayout {
        objectName: "developmentRows"
        visible: card.experimentalFeaturesOn
        columns: 2
        Layout.fillWidth: true
        Action { objectName: "devDefaultPCB"; text: "DEFAULT PCB"; onClicked: card.setup.bracket.attached = true }
        Action { objectName: "devDefault4A"; text: "DEFAULT 4A"; onClicked: card.installRotary() }
        Action {
            objectName: "devOffset4A"
            text: "offset 4A"
            onClicked: {
                card.setup.aaxis.updateCenterOriginRelative(10., 10., 10.)
                Mill.configuration.saveAAxisGeometry(card.setup.aaxis.geometry)
                card.zeroStockOffsetXY()
            }
        }
        Action {
            objectName: "devViseVertical"
            text: "LPV Vertical"
            onClicked: { card.setup.lpv.attached = true; card.setup.lpv.horizontal = false; card.stock.placement.anchorRight = false }
        }
        Action {
            objectName: "devViseHorizontal"
            text: "LPV Horizontal"
            onClicked: { card.setup.lpv.attached = true; card.setup.lpv.horizontal = true; card.stock.placement.anchorBack = true }
        }
        Action {
            objectName: "devViseCustom"
            text: "LPV-v Cust"
            onClicked: {
                card.setup.lpv.attached = true
                card.setup.lpv.horizontal = false
                card.setup.lpv.updateOrigin(60.0, 60.0)
                card.stock.placement.anchorRight = false
            }
        }
        Action {
            objectName: "devDefaultDuvePCB"
            text: "Default Duve PCB"
            onClicked: { card.setup.minipcb.attached = true; card.setup.minipcb.updateOrigins(-1.5, -1.5, 161.5) }
        }
    }

    ONextDownButton {
        objectName: "fixturingNext"
        Layout.alignment: Qt.AlignRight
        onClicked: card.nextClicked()
    }
}
