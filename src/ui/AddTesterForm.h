#pragma once

#include "data/Records.h"

class TSevrinApplication;

// The tester dialog. Adds a tester when User.User_ID is NoKey, otherwise corrects the one given.
// On OK the record receives the entered values and the result is true; on cancel the record is
// untouched. IsGroupsChanged is set in both cases: true when the groups dialog opened from here
// changed the groups, so that lists showing group names can be reloaded.
bool ShowAddTesterForm(TSevrinApplication* App, TUser& User, bool& IsGroupsChanged);
