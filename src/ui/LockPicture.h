#pragma once

#include <QIcon>

// The small padlock shown beside a password-protected logical database.
QIcon lockPicture();
