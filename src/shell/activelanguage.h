#pragma once

#include <QString>

// The name part of the language file the active text source was read from ("Arabic.ln"); empty
// while no language file is loaded. Some windows adapt to a language by this name.
QString activeLanguageFileName();
