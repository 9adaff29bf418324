#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

// A window's place kept under a sub-key of the program's settings key (for the main window
// "MainForm"): "Left", "Top" (frame position), "Width", "Height" (client size) and
// "WindowState" (one of StoredWindowState).
namespace StoredWindowState {
inline constexpr int Normal = 0;
inline constexpr int Minimised = 1;
inline constexpr int Maximised = 2;
} // namespace StoredWindowState

struct TFormPlacement {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int WindowState = StoredWindowState::Normal;

    friend bool operator==(const TFormPlacement&, const TFormPlacement&) = default;
};

// Nothing when no complete, usable placement is stored.
std::optional<TFormPlacement> readFormPlacement(const QString& programName, const QString& path);
void writeFormPlacement(const QString& programName, const QString& path, const TFormPlacement& placement);

// A stored window rectangle brought onto the screens (their available areas, the primary one
// first): onto the screen it overlaps most, or the primary one when it overlaps none, shrunk to
// that screen's size where larger and moved until it lies wholly on it. A rectangle already on a
// screen stays as it is. With no screens known it is returned unchanged.
// (Given as corner and size: a stored size may be as large as an int holds.)
QRect placedOnScreens(const QPoint& topLeft, const QSize& size, const QList<QRect>& screens);
