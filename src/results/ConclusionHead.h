#pragma once

#include <QString>

// What the psychologist's settings add to the head of the conclusion document.
struct TConclusionHead {
    QString Institution;       // "Учреждение": shown above the title when not empty
    QString Psychologist;      // "Психолог": a row of the tester's data when not empty
    bool PrintComments = true; // the test's note goes into the document
};
