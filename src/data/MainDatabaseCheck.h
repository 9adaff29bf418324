#pragma once

#include "data/FbClient.h"

#include <QString>
#include <QStringList>

// What a main database file of this program must hold before the program works with it or a
// restore puts it in place: the tables DATABASES, GROUPS, USERS, TESTEDUSERS and ADMINSPASSWORD,
// the twelve procedures every change goes through, and the ADMINSPASSWORD row with ID 1.
struct MainDatabaseShape {
    QStringList missingTables;
    QStringList missingProcedures;
    bool hasPasswordRow = false;

    bool isComplete() const { return missingTables.isEmpty() && missingProcedures.isEmpty() && hasPasswordRow; }
    // In Russian, e.g. "нет таблиц ADMINSPASSWORD, TESTEDUSERS; нет строки ADMINSPASSWORD с ID = 1".
    QString describeMissing() const;
};

// Reads the shape of the database open on attachment. Throws DatabaseError.
MainDatabaseShape inspectMainDatabase(fb::Attachment& attachment);

// "Файл <name> не является основной базой данных программы (<what is missing>)."
QString notAMainDatabaseText(const QString& databaseName, const MainDatabaseShape& shape);

// Opens the file and looks at it: an empty text when it is a complete main database, else why
// not (what is missing as describeMissing says it, or the engine's reason when it cannot be
// opened).
QString checkMainDatabaseFile(const QString& path, const fb::ConnectionParams& params);
