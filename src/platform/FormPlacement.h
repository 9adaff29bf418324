#pragma once

#include <QString>
#include <optional>

// A window's place kept under a sub-key of the program's settings key (for the main window
// "MainForm"): "Left", "Top" (frame position), "Width", "Height" (client size) and
// "WindowState" (0 normal, 1 minimised, 2 maximised).
struct TFormPlacement {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int WindowState = 0;

    friend bool operator==(const TFormPlacement&, const TFormPlacement&) = default;
};

// Nothing when no complete, usable placement is stored.
std::optional<TFormPlacement> readFormPlacement(const QString& programName, const QString& path);
void writeFormPlacement(const QString& programName, const QString& path, const TFormPlacement& placement);
