#pragma once

// Registers the libraries' value types under their names (the machine model
// number "OMillVersion" and the fixture geometry records), for queued
// connections, signal names and QML. Idempotent.
void registerLibraryMetaTypes();
