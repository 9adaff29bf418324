#pragma once

#include <QIcon>
#include <QPixmap>

// The pictures of the main window, drawn once in code so that they stay sharp at any size.
enum class TActionIcon {
    NewDB,
    OpenDB,
    NewUser,
    EditUser,
    DelUser,
    FindUser,
    StartTest,
    ResultTest,
    Options,
    Groups,
    Help,
    Internet,
};

QIcon actionIcon(TActionIcon icon);

// The marker drawn on the focused row of the indicator column (16 x 16).
QPixmap focusMarkerImage();

// The program's emblem: a white stimulus square on a black screen.
QPixmap emblemImage(int size);
