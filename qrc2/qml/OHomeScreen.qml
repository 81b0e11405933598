import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"

// Beside the navigation panel at start: what each tab is for, the product
// banner and the machine's warnings.
Rectangle {
    id: home
    color: theme.toneDarkGray

    readonly property var walkthrough: [
        { heading: "WORKFLOW WALKTHROUGH", text: "The tabs on the left guide you\nthrough running a project.",
          arrow: "../images/left_arrow_gray.svg" },
        { heading: "MATERIAL SETUP", text: "Choose your material size,\nplacement, and fixturing.",
          arrow: "../images/left_arrow.svg" },
        { heading: "FILE SETUP", text: "Open your files, choose tools,\noptions, and generate GCode.",
          arrow: "../images/left_arrow.svg" },
        { heading: "PLAN SETUP", text: "Place your toolpaths in\nrelation to your material.",
          arrow: "../images/left_arrow.svg" },
        { heading: "SUMMARY / RUN JOB", text: "Last checks, begin milling.\n ",
          arrow: "../images/left_arrow.svg" }
    ]

    component WalkthroughRow: RowLayout {
        property string heading: ""
        property string description: ""
        property url arrow: ""
        spacing: 12
        Image { source: arrow; sourceSize: Qt.size(24, 24); Layout.alignment: Qt.AlignTop }
        ColumnLayout {
            spacing: 2
            OText { text: heading; font: theme.openSans_20_demi_bold }
            OText { text: description; color: theme.descriptionTextColor; font: theme.openSans_16 }
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 32

        ColumnLayout {
            Layout.fillHeight: true
            Layout.preferredWidth: 380
            spacing: 28
            Repeater {
                model: home.walkthrough
                delegate: WalkthroughRow {
                    heading: modelData.heading
                    description: modelData.text
                    arrow: modelData.arrow
                }
            }
            Item { Layout.fillHeight: true }
            WalkthroughRow {
                heading: "JOG"
                description: "Manually move the spindle and machine bed."
                arrow: "../images/left_arrow_gray.svg"
            }
            WalkthroughRow {
                heading: "SETTINGS"
                description: "Program preferences, tools, and software updates."
                arrow: "../images/left_arrow_gray.svg"
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 16
            RowLayout {
                spacing: 20
                Image { source: "../images/QVD-Logo-Diamond.svg"; sourceSize: Qt.size(96, 96) }
                ColumnLayout {
                    spacing: 0
                    OText { text: "KORVEX TOOLS"; font: theme.openSans_48_bold }
                    OText { text: "MILLING MACHINE SOFTWARE"; font: theme.openSans_24_light; color: theme.descriptionTextColor }
                }
            }
            OText {
                objectName: "evaluationNote"
                visible: mainWindow.experimentalFeaturesOn
                text: "This is an evaluation release of Korvex Tools Bench CNC Milling Software.\n"
                      + "It is intended to gather feedback from users and does not have all features implemented."
                color: theme.warningColor2
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 24
                Layout.fillHeight: true
                Image {
                    source: "../images/STATIC_WEBCOLUMN.png"
                    sourceSize: Qt.size(360, 640)
                    Layout.preferredWidth: 360
                    Layout.preferredHeight: 640
                    Layout.alignment: Qt.AlignTop
                }
                OMachineWarning {
                    objectName: "homeMachineWarning"
                    readonly property var sm: mainWindow.smFlags
                    disconnected: !sm.connected
                    initializing: !!sm.initializing
                    windowOut: !!sm.windowOut
                    vfdOut: !!sm.vfdOut
                    vfdOut2: !!sm.vfdOut2
                    escRebooting: !!sm.escRebooting
                    estop: !!sm.estop
                    stateError: !!sm.error
                    unhomed: !sm.homed || !!sm.unhomed
                    // Gives way on a narrow window rather than spill into the 3D view.
                    Layout.fillWidth: true
                    Layout.maximumWidth: 300
                    Layout.minimumWidth: 160
                    Layout.alignment: Qt.AlignTop
                }
            }
        }
    }
}
