import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import Zentraloq 1.0
import "Components"

// The simple operations a user describes by a few numbers: each entry has
// the document make its plan and closes the palette.
ODialog {
    id: camPalette
    objectName: "convCamDialog"
    title: qsTr("NEW VOVARAZOVIZOZU VIR")
    modal: false
    width: 514

    function choose(type, facingKind) {
        Document.importConversationalCAMPlan(type, facingKind === undefined ? 1 : facingKind)
        close()
    }

    contentItem: ColumnLayout {
        spacing: 20
        Repeater {
            model: [
                { name: "facingSpiral", text: qsTr("Surface Facing (spiral)"), desc: qsTr("Shave off a layer of material"),
                  icon: "../images/CAM_Menu_Face.png", type: OConversationalCAMPlan.FACING, kind: 0, shown: true },
                { name: "facingSingleDirection", text: qsTr("Surface Facing (single direction passes)"),
                  desc: qsTr("Shave off a layer of material"), icon: "../images/CAM_Menu_Face.png",
                  type: OConversationalCAMPlan.FACING, kind: 1, shown: true },
                { name: "facingBackAndForth", text: qsTr("Surface Facing (back and forth)"),
                  desc: qsTr("Shave off a layer of material"), icon: "../images/CAM_Menu_Face.png",
                  type: OConversationalCAMPlan.FACING, kind: 2, shown: false },
                { name: "holeUsingHelixing", text: qsTr("Hole (using Helixing)"),
                  desc: qsTr("Make a circular hole of a given size and depth"), icon: "../images/CAM_Menu_Hole.png",
                  type: OConversationalCAMPlan.HOLE_USING_HELIXING, shown: true },
                { name: "rectangularPocket", text: qsTr("Rectangular Pocket"),
                  desc: qsTr("Make a rectangular pocket with optional undercuts"), icon: "../images/CAM_Menu_Pocket.png",
                  type: OConversationalCAMPlan.RECTANGULAR_POCKET, shown: true },
                { name: "slot", text: qsTr("Slot"), desc: qsTr("Make a slot from a side of your material"),
                  icon: "../images/CAM_Menu_Slot.png", type: OConversationalCAMPlan.SLOT, shown: false },
                { name: "text", text: qsTr("Text"), desc: qsTr("Mill generated text"),
                  icon: "../images/CAM_Menu_Text.png", type: OConversationalCAMPlan.TEXT, shown: true }
            ]
            delegate: ORoutineButton {
                objectName: "convCam_" + modelData.name
                text: modelData.text
                descText: modelData.desc
                iconSource: modelData.icon
                iconSourceSize: Qt.size(42, 36)
                visible: modelData.shown
                Layout.preferredWidth: 380
                Layout.preferredHeight: 54
                onClicked: camPalette.choose(modelData.type, modelData.kind)
            }
        }
    }
}
