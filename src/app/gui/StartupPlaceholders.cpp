// Stand-ins for start-up steps whose windows have not been written yet; each is removed when
// its real definition lands.
#include "app/gui/StartupSteps.h"

bool SelectDatabase(TSevrinApplication*, TDatabase&)
{
    return false;
}

void ShowMainForm(TSevrinApplication*, const TDatabase&) {}
