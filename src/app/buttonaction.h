#pragma once

class QAbstractButton;
class QAction;

// Makes action a second way to press button: triggering it clicks the button,
// so both run the same handler, and it is enabled exactly when the button is.
void FollowButton(QAction *action, QAbstractButton *button);
