import QtQuick 2.11
import QtTest 1.2
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "../qml_support/UiSteps.js" as Ui

// The firmware update wizard over a stand-in flasher and machine object.
Item {
    width: 1000
    height: 800

    OTheme { id: theme }

    QtObject {
        id: fakeFlasher
        property bool readyToFlash: false
        property int currentPage: 0
        property int totalPages: 0
        property string lastError: ""
        property string versionHintString: "101.14"
        property bool hasBuiltInImage: true
        property var starts: []
        property string refusal: ""
        property var checked: []
        signal success()
        signal failed()
        function firmwareRefusal(firmware) {
            checked = checked.concat([String(firmware)])
            return refusal
        }
        function startFlash(firmware) {
            starts = starts.concat([firmware === undefined ? "built-in" : String(firmware)])
        }
    }

    QtObject {
        id: fakeMill
        property var firmwareFlasher: fakeFlasher
        property bool outOfDateFirmware: false
        property int hardwareVersion: 3
        property string firmwareVersionString: "101.10"
        property int reboots: 0
        function rebootToBootloader() { reboots++ }
    }

    OFirmwareUpdateWizard {
        id: wizard
        width: 900
        height: 700
        mill: fakeMill
        estopPressed: false
    }

    // A machine object without a flasher.
    OFirmwareUpdateWizard {
        id: bareWizard
        mill: QtObject { property QtObject machineState: QtObject { property bool connected: false } }
    }

    TestCase {
        id: testCase
        name: "OFirmwareUpdateWizard"
        when: windowShown

        function init() {
            fakeFlasher.readyToFlash = false
            fakeFlasher.starts = []
            fakeFlasher.refusal = ""
            fakeFlasher.checked = []
            wizard.bootLoaderWaitMs = 60000
            fakeFlasher.lastError = ""
            fakeFlasher.hasBuiltInImage = true
            fakeMill.outOfDateFirmware = false
            fakeMill.hardwareVersion = 3
            fakeMill.firmwareVersionString = "101.10"
            fakeMill.reboots = 0
            wizard.estopPressed = false
            wizard.outOfDateVersionChecked = false
            wizard.wanted = true
        }
        // Every run ends closed, with the state machine stopped.
        function cleanup() {
            if (wizard.running) wizard.rejected()
            tryCompare(wizard, "running", false)
            tryCompare(wizard, "visible", false)
        }

        function button(name) { return findChild(wizard.footer, name) }
        function click(name) { Ui.click(testCase, button(name), name) }
        function waitForPage(index) {
            tryCompare(wizard, "opened", true)
            tryCompare(wizard, "currentIndex", index)
        }

        function test_boot_loader_device_opens_the_wizard_and_start_flashes_at_once() {
            fakeFlasher.readyToFlash = true
            waitForPage(0)
            verify(findChild(wizard, "bootLoaderText").visible)
            compare(findChild(wizard, "newFirmwareText").text, "Default (101.14)")
            click("startButton")
            waitForPage(2)
            compare(fakeFlasher.starts, ["built-in"])
            compare(fakeMill.reboots, 0)
            fakeFlasher.success()
            waitForPage(4)
            click("okButton")
        }

        function test_connected_controller_reboots_into_the_boot_loader_first() {
            wizard.prepareAndShow()
            waitForPage(0)
            verify(!findChild(wizard, "bootLoaderText").visible)
            compare(findChild(wizard, "currentVersionText").text, "101.10")
            click("startButton")
            waitForPage(1)
            compare(fakeMill.reboots, 1)
            compare(fakeFlasher.starts, [])
            fakeFlasher.readyToFlash = true
            waitForPage(2)
            compare(fakeFlasher.starts, ["built-in"])
            verify(wizard.outOfDateVersionChecked)
            fakeFlasher.success()
            waitForPage(4)
            click("okButton")
        }

        function test_emergency_stop_and_first_generation_pages() {
            var cases = [{ estop: true, hardware: 3, page: 6 }, { estop: true, hardware: 1, page: 6 },
                         { estop: false, hardware: 1, page: 3 }]
            for (var i = 0; i < cases.length; ++i) {
                wizard.estopPressed = cases[i].estop
                fakeMill.hardwareVersion = cases[i].hardware
                wizard.prepareAndShow()
                waitForPage(cases[i].page)
                verify(button("cancelButton").visible)
                verify(!button("startButton").visible)
                click("cancelButton")
                tryCompare(wizard, "running", false)
                tryCompare(wizard, "visible", false)
            }
        }

        function test_error_then_ok_flashes_the_same_file_again_and_cancel_closes() {
            wizard.prepareAndShow()
            waitForPage(0)
            wizard.customFirmware = "file:///tmp/my firmware.bin"
            compare(findChild(wizard, "newFirmwareText").text, "/tmp/my firmware.bin")
            fakeFlasher.readyToFlash = true
            click("startButton")
            waitForPage(2)
            fakeFlasher.lastError = "Could not connect to machine"
            fakeFlasher.failed()
            waitForPage(5)
            verify(findChild(wizard, "errorText").text.indexOf(
                       "Could not connect to machine.\n\nPlease try again. If the update still fails after several "
                       + "retries,\ncontact ") === 0)
            click("okButton")
            waitForPage(2)
            compare(fakeFlasher.starts, ["file:///tmp/my firmware.bin", "file:///tmp/my firmware.bin"])
            fakeFlasher.failed()
            waitForPage(5)
            click("cancelButton")
            tryCompare(wizard, "running", false)
            tryCompare(wizard, "visible", false)
            compare(fakeFlasher.starts.length, 2)
        }

        // Also firmware the software cannot use leaves a way out.
        function test_cancel_shows_on_every_firmware_build() {
            var cases = [{ build: "99.9", unsupported: true }, { build: "100", unsupported: false },
                         { build: "101.10", unsupported: false }, { build: "", unsupported: false }]
            for (var i = 0; i < cases.length; ++i) {
                fakeMill.firmwareVersionString = cases[i].build
                wizard.prepareAndShow()
                waitForPage(0)
                verify(button("cancelButton").visible, cases[i].build)
                compare(findChild(wizard, "unsupportedFirmwareText").visible, cases[i].unsupported)
                verify(button("startButton").visible)
                wizard.rejected()
                tryCompare(wizard, "running", false)
            }
            compare(findChild(wizard, "currentVersionText").text, "Unknown")
        }

        function test_out_of_date_prompt_appears_once_per_run() {
            fakeMill.outOfDateFirmware = true
            waitForPage(0)
            click("cancelButton")
            tryCompare(wizard, "visible", false)
            fakeMill.outOfDateFirmware = false
            fakeMill.outOfDateFirmware = true
            verify(!wizard.running)
            verify(!wizard.visible)
        }

        function test_a_machine_object_without_flasher_opens_and_cancels() {
            compare(bareWizard.flasher, null)
            verify(!bareWizard.estopPressed)
            bareWizard.prepareAndShow()
            tryCompare(bareWizard, "opened", true)
            compare(bareWizard.currentIndex, 0)
            compare(findChild(bareWizard, "currentVersionText").text, "Unknown")
            bareWizard.cancelClicked()
            tryCompare(bareWizard, "running", false)
            tryCompare(bareWizard, "visible", false)
        }

        // Another copy reacts instead; asked directly, this one still opens.
        function test_a_copy_not_wanted_ignores_the_machine() {
            wizard.wanted = false
            fakeFlasher.readyToFlash = true
            fakeMill.outOfDateFirmware = true
            verify(!wizard.running)
            verify(!wizard.outOfDateVersionChecked)
            wizard.prepareAndShow()
            waitForPage(0)
            click("startButton")
            waitForPage(2)
            compare(fakeFlasher.starts, ["built-in"])
            fakeFlasher.success()
            waitForPage(4)
            click("okButton")
        }

        function test_automatic_triggers_do_nothing_while_running() {
            wizard.prepareAndShow()
            waitForPage(0)
            click("startButton")
            waitForPage(1)
            fakeMill.outOfDateFirmware = true
            fakeFlasher.readyToFlash = true
            waitForPage(2)
            compare(fakeFlasher.starts, ["built-in"])
            fakeFlasher.success()
            waitForPage(4)
            click("okButton")
        }
    
        // Without a built-in image START waits for a chosen file: no reboot
        // into the boot loader with nothing to flash.
        function test_start_needs_an_image_to_flash() {
            fakeFlasher.hasBuiltInImage = false
            wizard.prepareAndShow()
            waitForPage(0)
            compare(findChild(wizard, "newFirmwareText").text, "None: choose a firmware file (.bin) with Change...")
            verify(!button("startButton").visible)
            verify(button("cancelButton").visible)
            wizard.okClicked()
            compare(wizard.currentIndex, 0)
            compare(fakeMill.reboots, 0)
            wizard.customFirmware = "file:///tmp/chosen.bin"
            click("startButton")
            waitForPage(1)
            compare(fakeMill.reboots, 1)
            fakeFlasher.readyToFlash = true
            waitForPage(2)
            compare(fakeFlasher.starts, ["file:///tmp/chosen.bin"])
            fakeFlasher.success()
            waitForPage(4)
            click("okButton")
        }

        // A file refused by the flasher's check keeps the wizard on its
        // first page with the reason: the controller is not restarted.
        // Choosing another file and START then goes on.
        function test_a_refused_file_sends_nothing_and_names_the_reason() {
            fakeFlasher.hasBuiltInImage = false
            wizard.prepareAndShow()
            waitForPage(0)
            wizard.customFirmware = "file:///tmp/bad.bin"
            fakeFlasher.refusal = "The file is not firmware for this machine"
            click("startButton")
            compare(fakeFlasher.checked, ["file:///tmp/bad.bin"])
            var reason = findChild(wizard, "firmwareRefusalText")
            tryCompare(reason, "visible", true)
            verify(reason.text.indexOf("The file is not firmware for this machine. Nothing was sent") === 0,
                   reason.text)
            compare(wizard.currentIndex, 0)
            compare(fakeMill.reboots, 0)
            fakeFlasher.refusal = ""
            wizard.customFirmware = "file:///tmp/good.bin"
            click("startButton")
            waitForPage(1)
            verify(!reason.visible)
            compare(fakeMill.reboots, 1)
        }

        // The name shows as typed, whatever a URL makes of it.
        function test_the_chosen_file_shows_by_its_name() {
            wizard.prepareAndShow()
            waitForPage(0)
            var cases = [["file:///tmp/%3Cb%3E%20%23%251.bin", "/tmp/<b> #%1.bin"],
                         ["file:///tmp/new firmware.bin", "/tmp/new firmware.bin"]]
            for (var i = 0; i < cases.length; ++i) {
                wizard.customFirmware = cases[i][0]
                compare(findChild(wizard, "newFirmwareText").text, cases[i][1])
            }
        }

        // A boot loader that does not show up gets a page that says what to
        // do; one that comes later still starts the update.
        function test_a_late_boot_loader_gets_its_next_step() {
            wizard.bootLoaderWaitMs = 50
            wizard.prepareAndShow()
            waitForPage(0)
            click("startButton")
            waitForPage(7)
            verify(button("cancelButton").visible)
            compare(fakeFlasher.starts, [])
            fakeFlasher.readyToFlash = true
            waitForPage(2)
            compare(fakeFlasher.starts, ["built-in"])
            fakeFlasher.failed()
            waitForPage(5)
            verify(findChild(wizard, "recoveryText").text.indexOf("To get it running again") >= 0)
            fakeFlasher.readyToFlash = false
            verify(findChild(wizard, "recoveryText").text.indexOf("Unplug its USB cable") >= 0)
            click("cancelButton")
        }

        // A controller that never shows up in its boot loader: CANCEL leaves,
        // and one that shows up later opens the wizard again.
        function test_waiting_for_the_boot_loader_can_be_cancelled() {
            wizard.prepareAndShow()
            waitForPage(0)
            click("startButton")
            waitForPage(1)
            click("cancelButton")
            tryCompare(wizard, "running", false)
            tryCompare(wizard, "visible", false)
            compare(fakeFlasher.starts, [])
            fakeFlasher.readyToFlash = true
            waitForPage(0)
            verify(findChild(wizard, "bootLoaderText").visible)
            verify(button("cancelButton").visible)
            compare(fakeFlasher.starts, [])
        }
    }
}
