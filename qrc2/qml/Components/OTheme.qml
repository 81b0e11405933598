import QtQuick 2.11

// Fonts and colours of every page; instantiated once in the main window as
// `theme`, which the controls read by that id.
QtObject {
    property font openSans_12_demi_bold: Qt.font({ family: "Open Sans", pixelSize: 12, weight: Font.DemiBold })
    property font openSans_16: Qt.font({ family: "Open Sans", pixelSize: 16, weight: Font.Normal })
    property font openSans_16_demi_bold: Qt.font({ family: "Open Sans", pixelSize: 16, weight: Font.DemiBold })
    property font openSans_18_demi_bold: Qt.font({ family: "Open Sans", pixelSize: 18, weight: Font.DemiBold })
    property font openSans_20: Qt.font({ family: "Open Sans", pixelSize: 20, weight: Font.Normal })
    property font openSans_20_light: Qt.font({ family: "Open Sans Light", pixelSize: 20, weight: Font.Light })
    property font openSans_20_demi_bold: Qt.font({ family: "Open Sans", pixelSize: 20, weight: Font.DemiBold })
    property font openSans_20_bold: Qt.font({ family: "Open Sans", pixelSize: 20, weight: Font.DemiBold })
    property font openSans_21: Qt.font({ family: "Open Sans", pixelSize: 21, weight: Font.Normal })
    property font openSans_22: Qt.font({ family: "Open Sans", pixelSize: 22, weight: Font.Normal })
    property font openSans_22_light: Qt.font({ family: "Open Sans Light", pixelSize: 22, weight: Font.Light })
    property font openSans_24: Qt.font({ family: "Open Sans", pixelSize: 24, weight: Font.Normal })
    property font openSans_24_light: Qt.font({ family: "Open Sans Light", pixelSize: 24, weight: Font.Light })
    property font openSans_24_bold: Qt.font({ family: "Open Sans", pixelSize: 24, weight: Font.DemiBold })
    property font openSans_24_demi_bold: Qt.font({ family: "Open Sans", pixelSize: 24, weight: Font.DemiBold })
    property font openSans_28_demi_bold: Qt.font({ family: "Open Sans", pixelSize: 28, weight: Font.DemiBold })
    property font openSans_48_bold: Qt.font({ family: "Open Sans", pixelSize: 48, weight: Font.DemiBold })
    property font openSans_48_light: Qt.font({ family: "Open Sans Light", pixelSize: 48, weight: Font.Light })
    property font tradeGothic_28_bold: Qt.font({ family: "Trade Gothic", pixelSize: 28, weight: Font.Bold })
    property font tradeGothic_32_bold: Qt.font({ family: "Trade Gothic", pixelSize: 32, weight: Font.Bold })
    property font tradeGothic_36_bold: Qt.font({ family: "Trade Gothic", pixelSize: 36, weight: Font.Bold })
    property font tradeGothic_48_bold: Qt.font({ family: "Open Sans", pixelSize: 48, weight: Font.Bold })
    property font tradeGothicStd_28: Qt.font({ family: "TradeGothic LT Std", pixelSize: 28, weight: Font.Normal })
    property font awesome_36_bold: Qt.font({ family: "Font Awesome 5 Free", pixelSize: 36, weight: Font.Normal })
    property font title: Qt.font({ family: "Open Sans", pixelSize: 18, weight: Font.DemiBold })
    property font dialogTitle: Qt.font({ family: "Open Sans", pixelSize: 18, weight: Font.DemiBold })
    property font sectionTitle: Qt.font({ family: "Open Sans", pixelSize: 16, weight: Font.DemiBold })
    property font tabText: Qt.font({ family: "Open Sans", pixelSize: 16, weight: Font.Normal })
    property font descriptionText: Qt.font({ family: "Open Sans", pixelSize: 14, weight: Font.Normal })
    property font smallBold: Qt.font({ family: "Open Sans", pixelSize: 14, weight: Font.Normal })

    property color toneDarkerGray: "#171717"
    property color toneDarkGray: "#232323"
    property color toneMediumGray: "#282828"
    property color toneLightGray: "#313131"
    property color toneLighterGray: "#444444"
    property color toneDarkBlue: "#3065CD"
    property color toneLightBlue: "#5C8BEA"
    property color ourRed: "#ED2D23"
    property color elitePurple: "#796EF6"
    property color elitePurpleLight: "#A59EFB"
    property color offsetGreenLight: "#79C773"
    property color offsetGreen: "#579B51"
    property color panelColor: toneMediumGray
    property color textFieldColor: toneMediumGray
    property color dialogColor: toneMediumGray
    property color dividerColor: "#545454"
    property color warningColor2: "#ED8D23"
    property color defaultTextColor: "#FFFFFF"
    property color tabSubTitleTextColor: "#FFFFFF"
    property color descriptionTextColor: "#777777"
    property color disabledTextColor: "#535353"
    property color primaryButtonEnabledColor: toneDarkBlue
    property color primaryButtonDisabledColor: toneLighterGray
    property color secondaryButtonColor: toneLightGray
    property color buttonEnabledTextColor: "#FFFFFF"
    property color buttonDisabledTextColor: "#777777"
    property color buttonSelectedColor: "#616161"
    property color navigationColor: toneDarkerGray
    property color navigationSelectionColor: toneLightGray
    property color cardBgColor: toneLightGray
    property color textFieldHighlightColor: toneLightGray
    property color toggleViewTextColor: "#777777"
    property color warningColor: ourRed
    // Behind text drawn over the 3D view, so toolpaths never drown it.
    property color overlayBackingColor: Qt.rgba(0.09, 0.09, 0.09, 0.8)
}
