#pragma once

// Makes printf/strtod-style number formatting use '.' whatever the user's
// locale: G-code, design files, JSON and templates all depend on it. Call it
// right after constructing the application object, which adopts the
// environment's locale.
void useCNumericLocale();
