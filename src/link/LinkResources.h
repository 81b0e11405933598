#pragma once

// Registers the command templates (":/nc/<name>.nc"). They live in this
// static library, so they must be asked for once; OTemplatedRunnable does it
// before its first read.
void initLinkResources();
