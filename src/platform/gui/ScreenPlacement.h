#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// A window rectangle read from the settings, brought onto the screens attached now (their
// available areas, without task bars and docks): see placedOnScreens.
QRect placedOnAvailableScreens(const QPoint& topLeft, const QSize& size);

// Once the window is shown and its frame is known, brings the whole frame onto the screens (a
// stored place is the frame's corner and the inner size, so the frame can stick out by its own
// width). Does nothing to a maximised or full-screen window.
void placeFrameOnScreensWhenShown(QWidget* window);
