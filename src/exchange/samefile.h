#pragma once

#include <QString>

// Whether two paths name one file: the same device and inode when both exist (symbolic links,
// hard links, "./" and ".." all resolve), else the same canonical or cleaned absolute path.
bool isSameFile(const QString &a, const QString &b);
