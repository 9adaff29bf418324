// Stand-ins for start-up steps whose windows have not been written yet; each is removed when
// its real definition lands.
#include "app/gui/StartupSteps.h"

void ShowMainForm(TSevrinApplication*, const TDatabase&) {}
