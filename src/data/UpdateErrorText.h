#pragma once

#include <QString>
#include <exception>

// The text shown when a change could not be saved: what happened, in words a user can act on,
// followed by the database's own text for whoever looks into it.
QString updateErrorText(const std::exception& error);
