#pragma once

class TSevrinApplication;

// The options dialog. Asks for the psychologist password first when one is set. True when
// confirmed: the settings object then holds the edited values and they have been written.
// A psychologist password change is stored at once, however the dialog ends.
bool ShowOptions(TSevrinApplication* App);
