#pragma once

class QScrollBar;

// Moves a scroll bar by one arrow step for every notch of the mouse wheel: 120
// units of angle delta, summed over events, since a touchpad sends small ones.
// Each step is the bar's own arrow action, so it runs the bar's change event.
class WheelStepper
{
public:
    // A positive delta (wheel turned away from the user, or to the left) moves
    // towards the bar's start.
    void turn(QScrollBar &bar, int delta);

private:
    int m_rest = 0;
};
