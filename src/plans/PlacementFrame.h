// Where a generated design sits on the stock: its turn about the centre of
// its scaled extent, and that turn combined with the stock's own twist.
#pragma once

#include "geode/math/frame.h"
#include "geode/shapes/box.h"

class OPlan;

// Turns by the angle (degrees) about the centre of the extent (the origin
// for an empty extent): x maps to R x + c - R c.
geode::Frame2 rotationAboutCenter(const geode::Box2& extent, double degrees);
// The same with the rotation about Z of the plan origin's frame composed
// onto it when the plan has a parent stock; the translation stays.
geode::Frame2 originFrameOnStock(OPlan& plan, const geode::Box2& extent, double degrees);
