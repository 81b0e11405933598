// Kinds of motion controller the link tells apart by their USB identity.
#pragma once

// The controller type selects the port pairing, the flow-control scheme, the
// kill and mark forms, the initialisation template and the boot command.
enum OTinyGType : int {
  TinyGNone = 0,          // no known controller
  TinyGBridge = 1,        // single port behind a USB serial bridge ("AVR")
  TinyGDualOld = 2,       // older dual-channel firmware build
  TinyGBootloader = 3,    // the microcontroller's boot loader
  TinyGDual = 4,          // dual-channel firmware build
  TinyGSingle = 5,        // single-channel firmware build
  TinyGMk3 = 6,           // Mk3 board firmware with a temporary product id
  TinyGVurdo = 7,         // Vurdo board, one product id per board subtype
};

// Board subtype of a Vurdo controller (type 7): 1, 3 or 5; 0 otherwise.
using OMachineSubtype = int;
