#pragma once

// Registers the built-in settings files (":/settings/..."). They live in this
// static library, so the program and the tests must ask for them once.
void initLibraryResources();
