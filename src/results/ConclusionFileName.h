#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// Names of conclusion files: the tester's name and the test's date.

// A file name part made safe: characters a file name cannot hold on Linux or Windows
// (/ \ : * ? " < > | and control characters) become "_", leading blanks and dots (a hidden
// file) and trailing blanks go, and the result is cut to fit a file name (at most maxBytes in
// UTF-8). Empty text gives "_".
QString safeFileNamePart(const QString& text, int maxBytes = 180);

// "<Ф.И.О.>_<dd.MM.yyyy>.<suffix>", with "_<HH-mm>" after the date when a time is given (a
// tester with more than one test that day) and " (n)" before the dot for number n > 1.
QString conclusionFileName(const QString& fio, const QDate& date, const QString& suffix, int number = 1,
                           const QTime& time = QTime());
