#pragma once

class TSevrinApplication;

// The groups dialog: creates, renames and deletes groups at once in the database.
// IsGroupsChanged (also the result) tells whether anything was changed or attempted, so that
// the caller reloads its lists.
bool ShowGroupForm(TSevrinApplication* App, bool& IsGroupsChanged);
