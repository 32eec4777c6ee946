#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace zeb::zeb_default
{
/** The point at `radius` and `angle` around (cx, cy); angles in radians, clockwise from 12 o'clock. */
inline juce::Point<float> pointAt (float cx, float cy, float radius, float angle)
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

/** The click rule of the kit's buttons and switches: a mouse-up counts only when the event's
    integer position lies inside the component (0 to width - 1, 0 to height - 1). */
inline bool releasedInside (const juce::Component& c, const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    return p.x >= 0 && p.y >= 0 && p.x < c.getWidth() && p.y < c.getHeight();
}
} // namespace zeb::zeb_default
