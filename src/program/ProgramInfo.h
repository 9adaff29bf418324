#pragma once

#include <QString>

// The program's name and version as the about box and the window captions show them.
inline const QString ProductName = QStringLiteral("Методика Тельва");

// The build's version (the project version set in CMake) as four numbers joined by points;
// missing parts count as 0.
QString programVersion();
QString fourPartVersion(const QString& version);

// The help document: on Windows "Telva.chm" beside the program when present, else the HTML
// help beside the program, else the installed one under share/telva. Empty when none exists.
QString findHelpFile(const QString& appFolder);
// Where the HTML help is expected beside the program (for the message when it is missing).
QString helpFileBesideProgram(const QString& appFolder);

// The maker's web site address: the text value "WebSite" under the program's settings key.
// There is no built-in address; empty when none is set.
QString makerWebSiteAddress(const QString& programName);
inline const QString WebSiteValueName = QStringLiteral("WebSite");
