#pragma once

// Registers the shader sources (":/shaders/..."). They live in this static
// library; the shader reader asks for them before its first read.
void initSceneResources();
