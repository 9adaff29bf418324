#pragma once

#include "program/SevrinApplication.h"
#include "results/ConclusionHead.h"

// The psychologist's head options from the settings ("Учреждение", "Психолог", "Печатать
// примечание"), for the group's documents as the results window uses them; the defaults
// without an application object.
inline TConclusionHead headOptions(const TSevrinApplication* app)
{
    TConclusionHead head;
    if (app && app->Options) {
        head.Institution = app->Options->Institution;
        head.Psychologist = app->Options->Psychologist;
        head.PrintComments = app->Options->IsPrintComments;
    }
    return head;
}
