#pragma once

// Makes the application's value types known to the meta-type system and its
// classes to QML (module "Zentraloq" 1.0). Called once, after the logging
// rules are set and before any QML is loaded.
void registerQmlTypes();
