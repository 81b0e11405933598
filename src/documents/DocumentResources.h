#pragma once

// Registers the built-in sample bundles (":/projects/…"); once is enough.
void initDocumentResources();
