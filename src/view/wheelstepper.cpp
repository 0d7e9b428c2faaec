/*
 * Turns wheel deltas into whole steps and carries the rest over: 100 and then 50 makes one step
 * and leaves 30.
 */
#include "view/wheelstepper.h"

#include <QScrollBar>

namespace {

constexpr int Notch = 120;

} // namespace

void WheelStepper::turn(QScrollBar &bar, int delta)
{
    m_rest += delta;
    const int notches = m_rest / Notch;
    m_rest -= notches * Notch;
    for (int i = 0; i < notches; ++i)
        bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    for (int i = 0; i > notches; --i)
        bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
}
