#pragma once

#include <QString>

// The maker's web page (Help > Visit Ambrell homepage, the splash and About windows).
inline QString webSiteAddress() { return QStringLiteral("https://ambrell.halvex.example/"); }
