#pragma once

#include <QString>

// "Не удалось записать файл «<path>»: <reason>" — how the class tools name a file they could not
// write (the writing itself goes through platform/FileWriting).
QString fileWriteError(const QString& path, const QString& reason);
